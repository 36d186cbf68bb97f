#include <gtest/gtest.h>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"

namespace sky {
namespace {

struct LevelData {
  int price = 0;
  float value = 0;
  std::vector<int> steps;
};

class Gauge : public Component {
  SKY_COMPONENT(Gauge)
 public:
  float speed = 2.5f;
  int hits = 0;
  std::string label = "x";
  Ref<Transform> needle;
  Ref<SceneObject> target;
  Ref<Component> any;
  std::vector<LevelData> levels;
  Binding onDone;
  float lastArg = 0;
  void hit() { ++hits; }
  void setSpeed(float s) { lastArg = s; }
  static void registerType(TypeRegistry& r) {
    r.component<Gauge>()
        .field("speed", &Gauge::speed)
        .field("label", &Gauge::label)
        .field("needle", &Gauge::needle)
        .field("target", &Gauge::target)
        .field("any", &Gauge::any)
        .field("levels", &Gauge::levels)
        .field("onDone", &Gauge::onDone)
        .method("hit", &Gauge::hit)
        .method("setSpeed", &Gauge::setSpeed);
    r.record<LevelData>("TestLevelData").field("price", &LevelData::price).field("value", &LevelData::value)
        .field("steps", &LevelData::steps);
  }
};

TEST(TypeRegistry, CreatesByNameAndCallsMethods) {
  Runtime rt;
  Gauge::registerType(types());
  auto c = types().create("Gauge");
  ASSERT_EQ(std::string(c->typeName()), "Gauge");
  SceneObject& o = rt.createObject("o");
  Component& g = o.addComponent(std::move(c));
  callMethod(g, "hit");
  callMethod(g, "setSpeed", 3);
  EXPECT_EQ(static_cast<Gauge&>(g).hits, 1);
  EXPECT_FLOAT_EQ(static_cast<Gauge&>(g).lastArg, 3.0f);
  try {
    callMethod(g, "nope");
    FAIL();
  } catch (const MissingKeyError& e) {
    EXPECT_NE(std::string(e.what()).find("Gauge"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
  }
}

}  // namespace
}  // namespace sky

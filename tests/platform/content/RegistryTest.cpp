/*
 * Tests the type registry directly, without scene files: creating a component by name, calling its
 * methods by name, turning records into JSON and back, and copying fields between components.
 * Gauge and the two record types exist for these tests alone. Each test registers what it needs
 * through types() first, because the registry knows a type only by what was registered.
 */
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
  // Stores the argument in lastArg and leaves speed alone, so a test can see exactly what the call
  // delivered.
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
    // LevelData is registered along with Gauge because the levels field is made of it. The Shelf
    // test calls Gauge::registerType for this record too.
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
  // Ownership passes to the object here, so from now on the component is reached through the
  // returned reference and not through c.
  Component& g = o.addComponent(std::move(c));
  callMethod(g, "hit");
  // The integer 3 has to be converted to the method's float parameter.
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

namespace sky {
namespace {

struct Shelf {
  std::vector<LevelData> Items;
};

TEST(TypeRegistry, RecordsRoundTripThroughJsonOnTheirOwn) {
  Gauge::registerType(types());
  types().record<Shelf>("TestShelf").field("Items", &Shelf::Items);
  Shelf s;
  s.Items = {{1, 0.5f, {1, 2}}, {30, 2.25f, {}}};
  const std::string text = types().toJson(s);
  // The exact text depends on the order of the field calls: price, value, steps. The numbers 0.5
  // and 2.25 are exact in binary, so they print without rounding digits.
  EXPECT_EQ(text, R"({"Items":[{"price":1,"value":0.5,"steps":[1,2]},{"price":30,"value":2.25,"steps":[]}]})");
  Shelf back = types().fromJson<Shelf>(text);
  ASSERT_EQ(back.Items.size(), 2u);
  EXPECT_EQ(back.Items[1].price, 30);
  EXPECT_FLOAT_EQ(back.Items[1].value, 2.25f);
  EXPECT_EQ(back.Items[0].steps, (std::vector<int>{1, 2}));
  // A list can be the top-level value, and fields may be left out of an element.
  EXPECT_EQ(types().fromJson<std::vector<LevelData>>(R"([{"price": 4}])")[0].price, 4);
  // A misspelled key is an error, not something to skip.
  EXPECT_THROW(types().fromJson<Shelf>(R"({"Items": [{"prize": 1}]})"), ContentError);
  EXPECT_THROW(types().fromJson<Shelf>("{not json"), ContentError);
}

TEST(TypeRegistry, CopiesEveryRegisteredField) {
  Runtime rt;
  Gauge::registerType(types());
  SceneObject& o = rt.createObject("o");
  auto& a = o.addComponent<Gauge>();
  a.speed = 7;
  a.label = "seven";
  a.needle = &o.transform();
  a.levels = {{3, 1.0f, {4}}};
  a.onDone = Binding{Ref<Component>(a), "hit", {}};
  auto& b = o.addComponent<Gauge>();
  // The source comes first. References are copied as they are, so b's binding still targets a, and
  // invoking it below raises a's hit count.
  types().copyFields(a, b);
  EXPECT_FLOAT_EQ(b.speed, 7);
  EXPECT_EQ(b.label, "seven");
  EXPECT_EQ(b.needle.get(), &o.transform());
  EXPECT_EQ(b.levels[0].steps, std::vector<int>{4});
  b.onDone.invoke();
  EXPECT_EQ(a.hits, 1);
}

}  // namespace
}  // namespace sky

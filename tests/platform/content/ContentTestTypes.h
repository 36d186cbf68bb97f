// Component, record and asset types the content and scene tests author in their fixtures.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"

namespace sky::test {

// A plain record without a file of its own: content gives it as an element of Spinner::steps or
// Catalogue::steps.
struct Step {
  int price = 0;
  float value = 0;
  std::vector<std::string> notes;
};

struct Catalogue {
  int version = 0;
  std::vector<Step> steps;
};

// The load error test expects a refused number such as 99 to be answered with the list "0, 1, 2",
// so adding or renumbering a value changes that message.
enum class Mode : uint8_t { Idle = 0, Swing = 1, Stop = 2 };

/// A component with a field of every kind.
class Spinner : public Component {
  SKY_COMPONENT(Spinner)
 public:
  bool flag = false;
  int count = 3;
  int64_t big = 0;
  float speed = 1.5f;
  double precise = 0;
  std::string label = "spin";
  Vector2 size;
  Vector3 offset;
  Quaternion turn;
  Color tint;
  Mode mode = Mode::Idle;
  Ref<Transform> needle;
  Ref<SceneObject> target;
  Ref<Spinner> peer;
  Ref<Component> any;
  std::vector<Ref<SceneObject>> targets;
  std::vector<Step> steps;
  std::shared_ptr<Catalogue> catalogue;
  Binding onTap;

  // spins and lastLabel are not registered below, so scene files cannot set them. They record that
  // a registered method ran and what it was given.
  int spins = 0;
  std::string lastLabel;
  void spin() { ++spins; }
  void add(int n) { count += n; }
  void setLabel(const std::string& s) { lastLabel = s; }

  static void registerType(TypeRegistry& r) {
    // These strings are the keys that scene files use, and a key not listed, such as "sped", is an
    // unknown field error. A new member needs its own line here before content can set it.
    r.component<Spinner>()
        .field("flag", &Spinner::flag)
        .field("count", &Spinner::count)
        .field("big", &Spinner::big)
        .field("speed", &Spinner::speed)
        .field("precise", &Spinner::precise)
        .field("label", &Spinner::label)
        .field("size", &Spinner::size)
        .field("offset", &Spinner::offset)
        .field("turn", &Spinner::turn)
        .field("tint", &Spinner::tint)
        .field("mode", &Spinner::mode)
        .field("needle", &Spinner::needle)
        .field("target", &Spinner::target)
        .field("peer", &Spinner::peer)
        .field("any", &Spinner::any)
        .field("targets", &Spinner::targets)
        .field("steps", &Spinner::steps)
        .field("catalogue", &Spinner::catalogue)
        .field("onTap", &Spinner::onTap)
        .method("spin", &Spinner::spin)
        .method("add", &Spinner::add)
        .method("setLabel", &Spinner::setLabel);
  }
};

/// Writes its hooks to a shared journal.
class HookLog : public Component {
  SKY_COMPONENT(HookLog)
 public:
  // The list is one per process and outlives each test, so a test that reads it clears it first.
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  void onCreated() override { journal().push_back("created " + object().name()); }
  void onFirstFrame() override { journal().push_back("first " + object().name()); }
  static void registerType(TypeRegistry& r) { r.component<HookLog>(); }
};

/// A persistent singleton: the first survives scene loads, a later duplicate removes itself.
class Keeper : public Component {
  SKY_COMPONENT(Keeper)
 public:
  static inline Keeper* instance = nullptr;
  static inline int duplicatesSeen = 0;
  int loads = 0;
  void onCreated() override {
    if (instance && instance->alive()) {
      ++duplicatesSeen;
      ++instance->loads;
      // The duplicate takes its whole object with it, and the return keeps it from replacing the
      // survivor in instance. With two Keepers created in turn, the second leaves duplicatesSeen
      // at 1 and the first one's loads at 1.
      destroyNow(object());
      return;
    }
    instance = this;
    keepAcrossSceneLoads(object());
  }
  static void registerType(TypeRegistry& r) { r.component<Keeper>(); }
};

// Scene fixtures name their types by string, so this must run before they are loaded. Tests call
// it repeatedly in one process, so registering a type again has to be harmless.
inline void registerTestTypes() {
  TypeRegistry& r = types();
  r.record<Step>("Step").field("price", &Step::price).field("value", &Step::value).field("notes", &Step::notes);
  r.asset<Catalogue>("Catalogue").field("version", &Catalogue::version).field("steps", &Catalogue::steps);
  Spinner::registerType(r);
  HookLog::registerType(r);
  Keeper::registerType(r);
}

}  // namespace sky::test

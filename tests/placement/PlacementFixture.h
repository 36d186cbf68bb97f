// A game host (authoring or playing) with a scene from JSON text, for the placement tool tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneManager.h"
#include "support/TempDir.h"

namespace placement_test {

using sky::Quaternion;
using sky::Vector3;

// Turns short text pieces into a scene and runs it on a fresh headless host. The text helpers
// nest: objects and numbered children are built as JSON strings, joined into one scene and handed
// to the host fixture, which loads it and then finds objects and components by name. Points are
// compared by distance, so the tolerance bounds the whole offset, not each axis on its own.
inline ::testing::AssertionResult near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  if (Vector3::distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol
                                       << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

/// One object of a fixture scene: "id" is also its name; `extra` is more JSON members ("parent", "active"...).
inline std::string object(const std::string& id, const std::string& components = "",
                          const std::string& extra = "") {
  // The pieces are pasted in as they are, without escaping, so ids must contain no quotes and the
  // extra members must already be valid JSON.
  std::string j = R"({"id": ")" + id + R"(", "name": ")" + id + R"(")";
  if (!extra.empty()) j += ", " + extra;
  if (!components.empty()) j += R"(, "components": [)" + components + "]";
  return j + "}";
}

inline std::string scene(const std::vector<std::string>& objects) {
  std::string j = R"({"name": "fixture", "objects": [)";
  for (size_t k = 0; k < objects.size(); ++k) j += (k ? ", " : "") + objects[k];
  return j + "]}";
}

/// `n` children of `parent` named C0, C1, ... placed at `at`.
inline std::vector<std::string> children(const std::string& parent, int n, const std::string& at = "[9, 9, 9]") {
  std::vector<std::string> out;
  for (int k = 0; k < n; ++k)
    out.push_back(object("C" + std::to_string(k), "",
                         R"("parent": ")" + parent + R"(", "transform": {"position": )" + at + "}"));
  return out;
}

/// The object `name` with a volume and a positioning tool (each a type and its fields as JSON), and `n`
/// children of it, as a scene.
inline std::string toolScene(const std::string& name, const std::string& volume, const std::string& volumeFields,
                             const std::string& tool, const std::string& toolFields, int n) {
  std::vector<std::string> objs{object(name, R"({"type": ")" + volume + R"(", "fields": )" + volumeFields +
                                                 R"(}, {"type": ")" + tool + R"(", "fields": )" + toolFields + "}")};
  for (auto& ch : children(name, n)) objs.push_back(ch);
  return scene(objs);
}

struct PlacementHost : ::testing::Test {
  TempDir data;
  std::unique_ptr<sky::HeadlessHost> host;

  void open(bool authoring, const std::string& json, uint64_t seed = 7) {
    sky::HostOptions o;
    o.authoring = authoring;
    o.dataDir = data.str();
    o.contentDir = SKYTOSS_SOURCE_CONTENT;
    o.seed = seed;
    // The old host goes away before the new one is made, so the two never overlap. References
    // obtained from the earlier scene are invalid from here on.
    host.reset();
    host = skytoss::makeHeadlessGameHost(o);
    // Must precede the load, since the scene manager is reached through the current runtime.
    host->runtime().makeCurrent();
    sky::SceneManager::current().loadSceneFromText(json, "fixture");
  }
  sky::Runtime& rt() { return host->runtime(); }
  /// Any object by name, active or not.
  sky::SceneObject& named(const std::string& name) {
    // Searches depth first from each root and returns the first match, so names used in a lookup
    // should be unique within a scene.
    for (sky::SceneObject* root : rt().rootObjects())
      if (sky::SceneObject* o = below(*root, name)) return *o;
    throw sky::MissingKeyError("no object " + name);
  }
  static sky::SceneObject* below(sky::SceneObject& o, const std::string& name) {
    // Objects marked destroyed are passed over, which lets a test expect the missing-key error for
    // something just removed.
    if (o.name() == name && !o.destroyed()) return &o;
    for (sky::Transform* c : o.transform().children())
      if (sky::SceneObject* f = below(c->object(), name)) return f;
    return nullptr;
  }
  template <class T>
  T& on(const std::string& name) {
    return named(name).expectComponent<T>();
  }
  std::vector<Vector3> childPositions(const std::string& parent) {
    std::vector<Vector3> out;
    for (sky::Transform* c : named(parent).transform().children())
      if (!c->object().destroyed()) out.push_back(c->localPosition());
    return out;
  }
};

}  // namespace placement_test

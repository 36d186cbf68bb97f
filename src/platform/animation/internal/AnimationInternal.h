// Shared inside the animation module: applying curve values, and the strict JSON reader of clips and controllers.
#pragma once
#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationClip.h"
#include "JsonParseInternal.h"
#include "platform/core/Errors.h"

namespace sky {

class BlendShapeTarget;
class SceneObject;

/// Writes one curve value to its bound transform or blend-shape target.
void applyCurveValue(const ClipCurve& c, Transform* t, BlendShapeTarget* blend, const Vector3& v);
/// The first component of the object with blend shapes, or nullptr.
BlendShapeTarget* findBlendShapeTarget(SceneObject& obj);

namespace animjson {

using nlohmann::json;

/// The text of `path`; errors name it `shown` (the path as the content names it) when given.
inline std::string readFile(const std::string& path, const std::string& shown = {}) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError((shown.empty() ? path : shown) + ": cannot be read.");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline json parse(std::string_view text, const std::string& source) { return content::parseJson<json>(text, source); }

/// Runs a reader over parsed JSON; a lookup or conversion nlohmann refuses becomes a ContentError.
template <class F>
auto guarded(const std::string& source, F&& read) {
  try {
    return read();
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(source + ": " + e.what() + ".");
  }
}

/// Reads fields with errors that name the file and the field.
struct Reader {
  std::string source;

  [[noreturn]] void fail(const std::string& field, const std::string& what) const {
    throw ContentError(source + ": " + field + " " + what + ".");
  }
  static std::string join(const std::string& at, const char* key) { return at.empty() ? key : at + "." + key; }

  const json& object(const json& j, const std::string& at) const {
    if (!j.is_object()) fail(at.empty() ? "the file" : at, "must be an object");
    return j;
  }
  void onlyKeys(const json& j, const std::string& at, std::initializer_list<const char*> keys) const {
    object(j, at);
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) fail(join(at, it.key().c_str()), "is not a known field");
    }
  }
  const json& array(const json& j, const char* key, const std::string& at) const {
    const json& v = j.at(key);
    if (!v.is_array()) fail(join(at, key), "must be a list");
    return v;
  }
  std::string string(const json& j, const char* key, const std::string& at, std::string fallback) const {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_string()) fail(join(at, key), "must be a string");
    return v.get<std::string>();
  }
  float number(const json& j, const char* key, const std::string& at, float fallback) const {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_number()) fail(join(at, key), "must be a number");
    return v.get<float>();
  }
  bool boolean(const json& j, const char* key, const std::string& at, bool fallback) const {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_boolean()) fail(join(at, key), "must be true or false");
    return v.get<bool>();
  }
  /// An enum by name.
  template <class E, size_t N>
  E enumeration(const json& j, const char* key, const std::string& at,
                const std::array<std::pair<E, const char*>, N>& names, E fallback) const {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (v.is_string())
      for (auto& [e, n] : names)
        if (v.get<std::string>() == n) return e;
    std::string allowed;
    for (auto& [e, n] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(n);
    fail(join(at, key), "must be one of " + allowed);
  }
  /// [x, y, z], {"x":..,"y":..,"z":..}, or a single number (x).
  Vector3 vector(const json& v, const std::string& at) const {
    if (v.is_number()) return {v.get<float>(), 0, 0};
    if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
      return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    if (v.is_object() && v.size() == 3 && v.contains("x") && v.contains("y") && v.contains("z") &&
        v["x"].is_number() && v["y"].is_number() && v["z"].is_number())
      return {v["x"].get<float>(), v["y"].get<float>(), v["z"].get<float>()};
    fail(at, "must be a number or three numbers");
  }
  BindingArgument argument(const json& v, const std::string& at) const {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return v.get<float>();
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return std::monostate{};
    fail(at, "must be an int, float, bool or string");
  }
};

}  // namespace animjson
}  // namespace sky

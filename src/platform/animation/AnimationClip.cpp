/*
 * Evaluates keyframed curves, writes the values onto transforms and blend shapes, and converts
 * clips to and from JSON. Sampling finds each curve's target by path, evaluates the curve and lets
 * applyCurveValue pick the setter. Reading goes from fromJson into readClip, which sorts the keys,
 * because evaluate and duration both rely on time order.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AnimationInternal.h"
#include "platform/core/MeshSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace sky {
namespace {

// These strings are the file format, used by readClip and toJson alike. A new enumerator needs a
// row here: without one, nameOf would write it under the first row's name.
constexpr std::array<std::pair<WrapMode, const char*>, 4> WrapNames{
    {{WrapMode::Once, "Once"}, {WrapMode::Loop, "Loop"}, {WrapMode::PingPong, "PingPong"}, {WrapMode::Clamp, "Clamp"}}};
constexpr std::array<std::pair<ClipProperty, const char*>, 4> PropertyNames{{{ClipProperty::Position, "Position"},
                                                                              {ClipProperty::Rotation, "Rotation"},
                                                                              {ClipProperty::Scale, "Scale"},
                                                                              {ClipProperty::BlendShape, "BlendShape"}}};
constexpr std::array<std::pair<Interpolation, const char*>, 2> InterpolationNames{
    {{Interpolation::Linear, "Linear"}, {Interpolation::Smooth, "Smooth"}}};

template <class E, size_t N>
const char* nameOf(const std::array<std::pair<E, const char*>, N>& names, E v) {
  for (auto& [e, n] : names)
    if (e == v) return n;
  return names[0].second;
}

// Slope at key i from its neighbours; flat at the ends so a clip eases in and out of its first and last pose.
Vector3 slope(const std::vector<Keyframe>& k, size_t i) {
  if (i == 0 || i + 1 >= k.size()) return Vector3::zero();
  // Central difference in value per second: keys at times 0, 1 and 3 with x values 0, 2 and 6 give
  // (6 - 0) / (3 - 0) = 2 at the middle key. Neighbours at the same time give a zero slope, not a
  // division by zero.
  float dt = k[i + 1].time - k[i - 1].time;
  return dt > 0 ? (k[i + 1].value - k[i - 1].value) / dt : Vector3::zero();
}

}  // namespace

const char* wrapModeName(WrapMode w) { return nameOf(WrapNames, w); }

std::optional<WrapMode> wrapModeFromName(std::string_view name) {
  for (auto& [e, n] : WrapNames)
    if (name == n) return e;
  return std::nullopt;
}

Vector3 ClipCurve::evaluate(float time) const {
  if (keys.empty()) return Vector3::zero();
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The returns above leave a time strictly between the first and last key, so with sorted keys i1
  // is at least 1 and in range. Of inner keys sharing a time, the last becomes a, which makes a
  // jump: the new value holds from exactly that time.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  size_t i1 = static_cast<size_t>(it - keys.begin());
  size_t i0 = i1 - 1;
  const Keyframe& a = keys[i0];
  const Keyframe& b = keys[i1];
  float h = b.time - a.time;
  if (h <= 0) return b.value;
  float s = (time - a.time) / h;
  if (interpolation == Interpolation::Linear) return a.value * (1 - s) + b.value * s;
  float s2 = s * s, s3 = s2 * s;
  // Cubic Hermite weights: h00 and h01 blend the values, h10 and h11 the slopes. At s = 0.5 they
  // are 0.5, 0.125, 0.5 and -0.125 in the order declared. Slopes are per second while s runs from
  // 0 to 1, hence the factor h below.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return a.value * h00 + slope(keys, i0) * (h10 * h) + b.value * h01 + slope(keys, i1) * (h11 * h);
}

float AnimationClip::duration() const {
  if (length > 0) return length;
  float end = 0;
  for (const ClipCurve& c : curves)
    if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
  for (const ClipEvent& e : events) end = std::max(end, e.time);
  return end;
}

void applyCurveValue(const ClipCurve& c, Transform* t, BlendShapeTarget* blend, const Vector3& v) {
  switch (c.property) {
    case ClipProperty::Position:
      if (t) t->setLocalPosition(v);
      break;
    case ClipProperty::Rotation:
      if (t) t->setLocalRotation(Quaternion::euler(v));
      break;
    case ClipProperty::Scale:
      if (t) t->setLocalScale(v);
      break;
    case ClipProperty::BlendShape:
      // The index is checked against the target here because readClip can only reject negative
      // ones: it does not know which mesh the clip will play on.
      if (blend && c.blendShape >= 0 && c.blendShape < blend->blendShapeCount())
        blend->setBlendShapeWeight(c.blendShape, v.x);
      break;
  }
}

// Returns the first component, in component order, that implements BlendShapeTarget, or null. The
// object keeps ownership.
BlendShapeTarget* findBlendShapeTarget(SceneObject& obj) {
  for (auto& c : obj.allComponents())
    if (auto* b = dynamic_cast<BlendShapeTarget*>(c.get())) return b;
  return nullptr;
}

// Looks targets up again on each call and skips a missing path without a message, where
// ClipPlayback binds once and warns. The time is not wrapped, so past the end each curve holds its
// last key.
void AnimationClip::sample(Transform& root, float time) const {
  for (const ClipCurve& c : curves) {
    Transform* t = c.path.empty() ? &root : root.find(c.path);
    if (!t) continue;
    BlendShapeTarget* blend = c.property == ClipProperty::BlendShape ? findBlendShapeTarget(t->object()) : nullptr;
    applyCurveValue(c, t, blend, c.evaluate(time));
  }
}

// ---- JSON ----

using nlohmann::json;

namespace {
std::shared_ptr<AnimationClip> readClip(std::string_view text, const std::string& source);
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(std::string_view text, const std::string& source) {
  return animjson::guarded(source, [&] { return readClip(text, source); });
}

namespace {
std::shared_ptr<AnimationClip> readClip(std::string_view text, const std::string& source) {
  json j = animjson::parse(text, source);
  animjson::Reader r{source};
  auto clip = std::make_shared<AnimationClip>();
  // A new clip field needs its key in this list as well as in toJson, since reading and writing
  // each spell the keys out.
  r.onlyKeys(j, "", {"name", "length", "wrap", "curves", "events"});
  clip->name = r.string(j, "name", "", "");
  clip->length = r.number(j, "length", "", 0.0f);
  if (clip->length < 0) r.fail("length", "must not be negative");
  clip->wrap = r.enumeration(j, "wrap", "", WrapNames, WrapMode::Once);
  if (j.contains("curves")) {
    const json& cs = r.array(j, "curves", "");
    for (size_t i = 0; i < cs.size(); ++i) {
      std::string at = "curves[" + std::to_string(i) + "]";
      const json& cj = r.object(cs[i], at);
      r.onlyKeys(cj, at, {"path", "property", "blendShape", "interpolation", "keys"});
      ClipCurve c;
      c.path = r.string(cj, "path", at, "");
      c.property = r.enumeration(cj, "property", at, PropertyNames, ClipProperty::Position);
      c.blendShape = static_cast<int>(r.number(cj, "blendShape", at, 0.0f));
      if (c.blendShape < 0) r.fail(at + ".blendShape", "must not be negative");
      c.interpolation = r.enumeration(cj, "interpolation", at, InterpolationNames, Interpolation::Linear);
      if (!cj.contains("keys")) r.fail(at + ".keys", "is missing");
      const json& ks = r.array(cj, "keys", at);
      for (size_t k = 0; k < ks.size(); ++k) {
        std::string kat = at + ".keys[" + std::to_string(k) + "]";
        const json& kj = r.object(ks[k], kat);
        r.onlyKeys(kj, kat, {"time", "value"});
        Keyframe key;
        key.time = r.number(kj, "time", kat, 0.0f);
        if (!kj.contains("value")) r.fail(kat + ".value", "is missing");
        key.value = r.vector(kj.at("value"), kat + ".value");
        c.keys.push_back(key);
      }
      // Files may list keys in any order, but evaluate's binary search needs them sorted. A stable
      // sort keeps keys of equal time in file order, so the author decides which side of a jump
      // comes first.
      std::stable_sort(c.keys.begin(), c.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
      clip->curves.push_back(std::move(c));
    }
  }
  if (j.contains("events")) {
    const json& es = r.array(j, "events", "");
    for (size_t i = 0; i < es.size(); ++i) {
      std::string at = "events[" + std::to_string(i) + "]";
      const json& ej = r.object(es[i], at);
      r.onlyKeys(ej, at, {"time", "call"});
      ClipEvent e;
      e.time = r.number(ej, "time", at, 0.0f);
      if (e.time < 0) r.fail(at + ".time", "must not be negative");
      if (!ej.contains("call")) r.fail(at + ".call", "is missing");
      const json& call = r.object(ej.at("call"), at + ".call");
      r.onlyKeys(call, at + ".call", {"method", "argument"});
      e.call.method = r.string(call, "method", at + ".call", "");
      if (e.call.method.empty()) r.fail(at + ".call.method", "is missing");
      if (call.contains("argument")) e.call.argument = r.argument(call.at("argument"), at + ".call.argument");
      clip->events.push_back(std::move(e));
    }
  }
  return clip;
}
}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& path) {
  return fromJson(animjson::readFile(path), path);
}

std::string AnimationClip::toJson() const {
  json j;
  j["name"] = name;
  j["length"] = length;
  j["wrap"] = wrapModeName(wrap);
  json cs = json::array();
  for (const ClipCurve& c : curves) {
    json cj;
    cj["path"] = c.path;
    cj["property"] = nameOf(PropertyNames, c.property);
    if (c.property == ClipProperty::BlendShape) cj["blendShape"] = c.blendShape;
    cj["interpolation"] = nameOf(InterpolationNames, c.interpolation);
    json ks = json::array();
    for (const Keyframe& k : c.keys) {
      // A blend-shape weight lives in x alone, so it is written as one number instead of an array
      // of three.
      if (c.property == ClipProperty::BlendShape) ks.push_back({{"time", k.time}, {"value", k.value.x}});
      else ks.push_back({{"time", k.time}, {"value", {k.value.x, k.value.y, k.value.z}}});
    }
    cj["keys"] = ks;
    cs.push_back(cj);
  }
  j["curves"] = cs;
  json es = json::array();
  for (const ClipEvent& e : events) {
    json call{{"method", e.call.method}};
    // A monostate argument means the call has none, so the key is left out rather than written as
    // null.
    std::visit(
        [&](const auto& v) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) call["argument"] = v;
        },
        e.call.argument);
    es.push_back({{"time", e.time}, {"call", call}});
  }
  j["events"] = es;
  return j.dump(2);
}

}  // namespace sky

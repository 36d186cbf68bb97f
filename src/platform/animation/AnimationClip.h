// AnimationClip: keyframed curves of transforms and blend-shape weights, with events; a content asset.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/ClipEvent.h"
#include "platform/math/Vector3.h"

namespace sky {

class Transform;

/// What a clip does when its time runs past its length.
enum class WrapMode {
  Once,      ///< stops at the end, holding the last pose
  Loop,      ///< starts over
  PingPong,  ///< plays backwards, then forwards again
  Clamp,     ///< holds the last pose and keeps playing
};

/// How a curve goes between keys.
enum class Interpolation {
  Linear,
  Smooth,  ///< cubic through the keys, flat at the first and last key
};

/// What a curve drives.
enum class ClipProperty {
  Position,    ///< local position
  Rotation,    ///< local rotation, as Euler angles in degrees
  Scale,       ///< local scale
  BlendShape,  ///< one blend-shape weight (0..100), in the key's x
};

/// A value at a time.
struct Keyframe {
  float time = 0;
  Vector3 value;
};

/// One animated property of the clip's object, or of a descendant given by a path "a/b".
struct ClipCurve {
  std::string path;  ///< empty: the player's own object
  ClipProperty property = ClipProperty::Position;
  int blendShape = 0;  ///< index, for BlendShape curves
  Interpolation interpolation = Interpolation::Linear;
  std::vector<Keyframe> keys;  ///< in time order

  /// The value at `time`, holding the first and last key outside them.
  Vector3 evaluate(float time) const;
};

/// A clip: curves, events and how it wraps.
class AnimationClip {
 public:
  std::string name;
  float length = 0;  ///< seconds; 0 means the time of the last key or event
  WrapMode wrap = WrapMode::Once;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;  ///< in any order

  /// The length to play: `length`, or the time of the last key or event when it is 0.
  float duration() const;
  /// Puts the pose at `time` (seconds into the clip) onto `root` and its descendants.
  void sample(Transform& root, float time) const;

  /// Reads a clip from JSON text; `source` names the file in errors (ContentError).
  static std::shared_ptr<AnimationClip> fromJson(std::string_view text, const std::string& source);
  /// Reads a clip file.
  static std::shared_ptr<AnimationClip> load(const std::string& path);
  /// The clip as JSON text, readable by fromJson.
  std::string toJson() const;
};

const char* wrapModeName(WrapMode w);
std::optional<WrapMode> wrapModeFromName(std::string_view name);

}  // namespace sky

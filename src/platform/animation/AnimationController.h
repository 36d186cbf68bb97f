// AnimationController: the states a state-machine player moves through; a content asset.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace sky {

/// A named state: a clip, its speed, whether it loops, and where to go when its clip ends.
struct AnimationState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1.0f;
  bool loop = false;
  std::string next;  ///< state entered when a non-looping clip ends; empty: hold the last pose
};

/// The states of a state-machine player.
class AnimationController {
 public:
  std::string name;
  std::vector<AnimationState> states;
  std::string initialState;  ///< entered when the player starts; empty: the first state

  /// The state with that name, or nullptr.
  const AnimationState* find(const std::string& state) const;

  /// Finds a clip named in a controller file.
  using ClipResolver = std::function<std::shared_ptr<AnimationClip>(const std::string& clipPath)>;
  /// Reads a controller from JSON text; clips are named by path and found through `resolve`.
  static std::shared_ptr<AnimationController> fromJson(std::string_view text, const std::string& source,
                                                       const ClipResolver& resolve);
  /// Reads a controller file; clip paths are relative to `contentRoot` (default: the file's folder) and may not
  /// leave it.
  static std::shared_ptr<AnimationController> load(const std::string& path, const std::string& contentRoot = {});
};

}  // namespace sky

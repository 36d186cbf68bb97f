/*
 * Makes the animation classes known to the content system: their fields with editing hints, the
 * methods callable by name, and the loader for clip files. The strings are the names content
 * refers to, so renaming one breaks content that uses it, even if the C++ member keeps its name.
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/AnimationPlayers.h"
#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"

namespace sky {

void registerAnimationTypes(TypeRegistry& r) {
  // The loader goes into AssetStore itself, not into the registry passed in.
  AssetStore::addLoader(".clip", [](const std::string& file) { return AnimationClip::load(file); });
  r.record<AnimationState>("AnimationState")
      .field("name", &AnimationState::name)
      .hint("The state's name, used to enter it from code and from other states.")
      .field("clip", &AnimationState::clip)
      .hint("The clip this state plays.")
      .field("speed", &AnimationState::speed)
      .hint("Clip seconds played per second (1: as authored).")
      .field("loop", &AnimationState::loop)
      .hint("Play the clip over and over; off: play it once.")
      .field("next", &AnimationState::next)
      .hint("State entered when a clip that does not loop ends; empty: hold the last pose.");
  // AnimationState is registered above, before the controller whose list holds it; ClipSlot
  // likewise precedes ClipPlayer.
  r.asset<AnimationController>("AnimationController")
      .field("name", &AnimationController::name)
      .hint("The controller's name.")
      .field("initialState", &AnimationController::initialState)
      .hint("The state played first.")
      .field("states", &AnimationController::states)
      .hint("The states this controller can play.");
  r.record<ClipSlot>("ClipSlot")
      .field("name", &ClipSlot::name)
      .hint("The name the clip is played by.")
      .field("clip", &ClipSlot::clip)
      .hint("The clip.")
      .field("speed", &ClipSlot::speed)
      .hint("Clip seconds played per second (1: as authored).");
  // Registering play and stop lets a clip event call them by name on the player's own object.
  r.component<ClipPlayer>()
      .field("clips", &ClipPlayer::clips)
      .hint("The clips this player can play, each under its name.")
      .field("autoplayClip", &ClipPlayer::autoplayClip)
      .hint("Name of the clip played before the first frame; empty: none.")
      .method("play", &ClipPlayer::play)
      .method("stop", &ClipPlayer::stop);
  r.component<StateMachinePlayer>()
      .field("controller", &StateMachinePlayer::controller)
      .hint("The state machine this player runs.")
      .field("speed", &StateMachinePlayer::speed)
      .hint("Multiplies the speed of every state.")
      .method("play", &StateMachinePlayer::play);
}

}  // namespace sky

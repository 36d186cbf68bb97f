/*
 * Describes authored tweens and the component that holds them to the type registry. The record is
 * described first, then TweenList, whose `tweens` field is a vector of those records. Both are
 * built as call chains on the registry passed in, and no other state is kept here.
 */
#include "platform/tween/TweenTypes.h"

#include "platform/content/TypeRegistry.h"
#include "platform/tween/TweenList.h"

namespace sky {

void registerTweenTypes(TypeRegistry& r) {
  // Each hint names no field, so it must directly follow the field it describes. The quoted names
  // are separate from the member pointers: renaming a member leaves its string as it was. Defaults
  // come from the initialisers in AuthoredTween, such as one pass of 1 second.
  r.record<AuthoredTween>("AuthoredTween")
      .field("id", &AuthoredTween::id)
      .hint("The name code uses to play this tween.")
      .field("kind", &AuthoredTween::kind)
      .hint("What the tween changes: position, rotation, scale, colour, or a shake or punch.")
      .field("value", &AuthoredTween::value)
      .hint("Target, offset, strength or punch, by kind.")
      .field("colour", &AuthoredTween::colour)
      .hint("Target colour of a colour tween.")
      .field("relative", &AuthoredTween::relative)
      .hint("Move, rotate and scale: the value is added to where the object starts.")
      .field("duration", &AuthoredTween::duration)
      .hint("Seconds one pass takes.")
      .field("ease", &AuthoredTween::ease)
      .hint("How the change speeds up and slows down over a pass.")
      .field("delay", &AuthoredTween::delay)
      .hint("Seconds to wait before the first pass.")
      .field("loops", &AuthoredTween::loops)
      .hint("Number of passes; -1 repeats forever.")
      .field("loopKind", &AuthoredTween::loopKind)
      .hint("How a new pass begins: from the start again, or back and forth.")
      .field("autoplay", &AuthoredTween::autoplay)
      .hint("Start before the object's first frame.")
      .field("unscaledTime", &AuthoredTween::unscaledTime)
      .hint("Run on real time, unaffected by the game's time scale.")
      .field("vibrato", &AuthoredTween::vibrato)
      .hint("Shakes and punches: oscillations per second of duration.")
      .field("randomness", &AuthoredTween::randomness)
      .hint("Shakes: degrees of spread between successive directions.")
      .field("elasticity", &AuthoredTween::elasticity)
      .hint("Punches: how far it springs back past the start (0: not past it).");
  // The first two methods take an id string, while restartAll takes no argument.
  r.component<TweenList>()
      .field("tweens", &TweenList::tweens)
      .hint("The tweens of this object, each played by its id.")
      .method("restartTweens", &TweenList::restartTweens)
      .method("playTweens", &TweenList::playTweens)
      .method("restartAll", &TweenList::restartAll);
}

}  // namespace sky

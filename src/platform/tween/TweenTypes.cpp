/*
 * Publishes the authored tween record and the list component to the registry by pairing names with
 * member pointers, so that content can fill the fields and name three of the list's methods.
 */
#include "platform/tween/TweenTypes.h"

#include "platform/content/TypeRegistry.h"
#include "platform/tween/TweenList.h"

namespace sky {

void registerTweenTypes(TypeRegistry& r) {
  r.record<AuthoredTween>("AuthoredTween")
      .field("id", &AuthoredTween::id)
      .field("kind", &AuthoredTween::kind)
      .field("value", &AuthoredTween::value)
      .field("colour", &AuthoredTween::colour)
      .field("relative", &AuthoredTween::relative)
      .field("duration", &AuthoredTween::duration)
      .field("ease", &AuthoredTween::ease)
      .field("delay", &AuthoredTween::delay)
      .field("loops", &AuthoredTween::loops)
      .field("loopKind", &AuthoredTween::loopKind)
      .field("autoplay", &AuthoredTween::autoplay)
      .field("unscaledTime", &AuthoredTween::unscaledTime)
      .field("vibrato", &AuthoredTween::vibrato)
      .field("randomness", &AuthoredTween::randomness)
      .field("elasticity", &AuthoredTween::elasticity);
  // Only the controls by id and for the whole list are registered; handle() and the lifecycle
  // callbacks are not.
  r.component<TweenList>()
      .field("tweens", &TweenList::tweens)
      .method("restartTweens", &TweenList::restartTweens)
      .method("playTweens", &TweenList::playTweens)
      .method("restartAll", &TweenList::restartAll);
}

}  // namespace sky

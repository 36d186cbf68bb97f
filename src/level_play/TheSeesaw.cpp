/*
 * Prepares the seesaw for the toss. If asked to, it freezes the plank at the first frame; the
 * strong character's first landing gives the plank its own locks back and limits the character to
 * vertical motion. Physics does the rest.
 */
#include "level_play/TheSeesaw.h"

#include "level_play/HapticManager.h"
#include "level_play/SoundEffectTemplate.h"
#include "level_play/StrongCharacter.h"
#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void TheSeesaw::onFirstFrame() {
  // With holding switched off or no rigid body here, plank_ stays empty and the landing code skips
  // the release.
  RigidBody* body = holdUntilLanding ? component<RigidBody>() : nullptr;
  if (!body) return;
  plank_ = body;
  // Saved before the next line overwrites them, since the landing has to restore exactly these.
  authoredLocks_ = body->locks;
  body->setLocks(MotionLocks::All);
}

void TheSeesaw::onCollisionEnter(const Contact& other) {
  // Only the touching object itself: a prop carried by the character must not count.
  StrongCharacter* strong = other.object ? other.object->component<StrongCharacter>() : nullptr;
  if (!strong || didStrongCharacterJump) return;
  didStrongCharacterJump = true;
  if (RigidBody* body = plank_.tryGet()) body->setLocks(authoredLocks_);
  plank_.reset();
  // Leaves only movement along y free, so the character presses the plank down without sliding or
  // tipping off.
  strong->rb->setLocks(MotionLocks::PositionX | MotionLocks::PositionZ | MotionLocks::Rotation);
  HapticManager::instance->playTheSoftHaptics();
  playSoundEffectTemplate(*jumpSfx);
}

void TheSeesaw::registerType(TypeRegistry& r) {
  r.component<TheSeesaw>()
      .field("jumpSfx", &TheSeesaw::jumpSfx)
      .hint("Sound-effect template played when the strong character lands on the seesaw.")
      .field("holdUntilLanding", &TheSeesaw::holdUntilLanding)
      .hint("Hold the plank where it was placed until the strong character lands (for a plank that would not rest).");
}

}  // namespace skytoss

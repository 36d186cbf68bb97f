#include "level_play/TheSeesaw.h"

#include "level_play/HapticManager.h"
#include "level_play/SoundEffectTemplate.h"
#include "level_play/StrongCharacter.h"
#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void TheSeesaw::onCollisionEnter(const Contact& other) {
  // Only the touching object itself: a prop carried by the character must not count.
  StrongCharacter* strong = other.object ? other.object->component<StrongCharacter>() : nullptr;
  if (!strong || didStrongCharacterJump) return;
  didStrongCharacterJump = true;
  strong->rb->setLocks(MotionLocks::PositionX | MotionLocks::PositionZ | MotionLocks::Rotation);
  HapticManager::instance->playTheSoftHaptics();
  playSoundEffectTemplate(*jumpSfx);
}

void TheSeesaw::registerType(TypeRegistry& r) {
  r.component<TheSeesaw>().field("jumpSfx", &TheSeesaw::jumpSfx);
}

}  // namespace skytoss

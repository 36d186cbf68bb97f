/*
 * Moves a thrown projectile by one helper step per frame from its stored velocity and gravity, and
 * removes it below ground level.
 */
#include "level_play/Grenade.h"

#include "level_play/ProjectileHelper.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

void Grenade::onFrame() {
  Vector3 p = transform().position();
  ProjectileHelper::UpdateProjectile(p, m_CurrentVelocity, m_Gravity, Time::delta());
  transform().setPosition(p);
  // Strictly below zero: a grenade starting at y = 0 is not removed for its starting height.
  if (p.y < 0) destroyAtEndOfFrame(object());
}

void Grenade::registerType(TypeRegistry& r) {
  r.component<Grenade>()
      .field("m_Gravity", &Grenade::m_Gravity)
      .hint("Vertical acceleration of the grenade in flight (negative: down).")
      .field("m_CurrentVelocity", &Grenade::m_CurrentVelocity)
      .hint("The grenade's velocity now; the thrower sets it at the throw.");
}

}  // namespace skytoss

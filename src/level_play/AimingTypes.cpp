/*
 * Describes the aiming and display types to the registry, spelling out three of them here and
 * leaving the other five to their own registerType. The strings are the names under which fields
 * and methods are registered, so renaming one affects whatever refers to it by name.
 */
#include "level_play/AimingTypes.h"

#include "level_play/GameControllerExample.h"
#include "level_play/Grenade.h"
#include "level_play/GrenadeThrower.h"
#include "platform/physics/RigidBody.h"
#include "progression/DistanceManager.h"
#include "progression/DistanceManagerUI.h"
#include "screens/ColorPicker.h"
#include "screens/CustomizableCharacter.h"
#include "screens/MatchWidth.h"

namespace skytoss {

using namespace sky;

void registerAimingTypes(TypeRegistry& r) {
  // The current angle, speed and marker list are left out because onFirstFrame sets them afresh.
  // GrenadeThrower::registerType holds the same list; keep the two in step.
  r.component<GrenadeThrower>()
      .field("m_GrenadeRange", &GrenadeThrower::m_GrenadeRange)
      .field("m_Gravity", &GrenadeThrower::m_Gravity)
      .field("m_TurningSpeed", &GrenadeThrower::m_TurningSpeed)
      .field("m_RangeSpeed", &GrenadeThrower::m_RangeSpeed)
      .field("m_NumTrajectoryPositions", &GrenadeThrower::m_NumTrajectoryPositions)
      .field("m_TrajectoryObject", &GrenadeThrower::m_TrajectoryObject)
      .field("TrajectoryAimingTimeInterval", &GrenadeThrower::TrajectoryAimingTimeInterval)
      .field("m_GrenadeObject", &GrenadeThrower::m_GrenadeObject)
      .method("DrawAimingTrajectory", &GrenadeThrower::DrawAimingTrajectory)
      .method("UpdateFiring", &GrenadeThrower::UpdateFiring);
  // A thrown copy gets both values overwritten by GrenadeThrower::UpdateFiring.
  r.component<Grenade>()
      .field("m_Gravity", &Grenade::m_Gravity)
      .field("m_CurrentVelocity", &Grenade::m_CurrentVelocity);
  r.component<GameControllerExample>()
      .field("player", &GameControllerExample::player)
      .field("pressSpaceTxt", &GameControllerExample::pressSpaceTxt)
      .field("pressEscTxt", &GameControllerExample::pressEscTxt)
      .field("throwForce", &GameControllerExample::throwForce)
      .method("ThrowPlayer", &GameControllerExample::ThrowPlayer);
  // These types keep their field lists in their own registerType, so additions to them belong
  // there.
  DistanceManager::registerType(r);
  DistanceManagerUI::registerType(r);
  MatchWidth::registerType(r);
  ColorPicker::registerType(r);
  CustomizableCharacter::registerType(r);
}

}  // namespace skytoss

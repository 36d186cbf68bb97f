/*
 * Swaps the low-altitude look for the high one when the flyer enters this object's trigger volume.
 * Before that, SlimCharacter calls keepPace as control begins, which may move the volume to suit
 * the speed of the flight. hasChanged ends both: after the swap the volume is no longer moved and
 * further contacts are ignored.
 */
#include "level_play/SkyChanger.h"

#include <algorithm>

#include "level_play/SlimCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderSettings.h"

namespace skytoss {

using namespace sky;

void SkyChanger::disableAllClouds() {
  // A copy: deactivating a child must not disturb the walk.
  const std::vector<Transform*> clouds = cloudsParent->children();
  for (Transform* c : clouds) c->object().setActive(false);
}

void SkyChanger::keepPace(float fromY, float toY, float pace) {
  if (hasChanged) return;
  Transform& t = transform();
  Vector3 p = t.position();
  if (p.y <= fromY) return;
  // The height above fromY is multiplied by the pace, then capped. From 0 to 1000 with the volume
  // at 300, pace 1.5 puts it at 450, while pace 3 would give 900 and is held to 600. A pace below
  // 1 counts as 1.
  p.y = std::min(fromY + (p.y - fromY) * std::max(pace, 1.0f), fromY + (toY - fromY) * latestShare);
  t.setPosition(p);
}

void SkyChanger::onTriggerEnter(const Contact& other) {
  // Searching the ancestors lets a collider on a child of the flyer count as the flyer.
  SlimCharacter* flyer = other.object ? other.object->componentInAncestors<SlimCharacter>() : nullptr;
  if (!flyer || hasChanged) return;
  hasChanged = true;
  RenderSettings& look = RenderSettings::current();
  look.fogColor = skyFogColor;
  look.sky = skyBoxMat;
  disableAllClouds();
  cloudFx->setActive(true);
  if (SceneObject* water = findActiveByTag("Water")) water->setActive(false);
}

void SkyChanger::registerType(TypeRegistry& r) {
  r.component<SkyChanger>()
      .field("skyBoxMat", &SkyChanger::skyBoxMat)
      .hint("Sky material used once the flyer is high enough.")
      .field("skyFogColor", &SkyChanger::skyFogColor)
      .hint("Fog colour used once the flyer is high enough.")
      .field("cloudFx", &SkyChanger::cloudFx)
      .hint("Cloud effect shown after the change.")
      .field("cloudsParent", &SkyChanger::cloudsParent)
      .hint("Parent of the low-altitude clouds.")
      .method("disableAllClouds", &SkyChanger::disableAllClouds);
}

}  // namespace skytoss

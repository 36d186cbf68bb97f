/*
 * Keeps a character's skin and hair materials in step with the textures announced through
 * ColorPicker's two class-wide events. Enabling subscribes, a raised event reaches SetSkinColor or
 * SetHairColor through a handler, and destruction removes the subscriptions by their stored ids.
 */
#include "screens/CustomizableCharacter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/render/Material.h"
#include "screens/ColorPicker.h"

namespace skytoss {

using namespace sky;

void CustomizableCharacter::onEnabled() {
  // The events are class-wide and may outlive this character, so handlers hold a checked reference.
  const Ref<CustomizableCharacter> self(this);
  // The picker field only switches following on. The event belongs to the class, so a change
  // announced by another picker arrives here too.
  if (!skinColorPicker.empty())
    skinSubscriptions_.push_back(ColorPicker::SkinChangeEvent.add([self](std::shared_ptr<Texture> t) {
      // A handler whose character is gone does nothing. This can happen while an event is being
      // raised, because raise works on a copy of the list that still holds handlers removed
      // meanwhile.
      if (CustomizableCharacter* c = self.tryGet()) c->SetSkinColor(std::move(t));
    }));
  if (!hairColorPicker.empty())
    hairSubscriptions_.push_back(ColorPicker::HairChangeEvent.add([self](std::shared_ptr<Texture> t) {
      if (CustomizableCharacter* c = self.tryGet()) c->SetHairColor(std::move(t));
    }));
}

void CustomizableCharacter::onDestroyed() {
  // Several ids can be stored, one for each enabling with a picker set, so the whole list has to
  // be walked.
  for (int id : skinSubscriptions_) ColorPicker::SkinChangeEvent.remove(id);
  for (int id : hairSubscriptions_) ColorPicker::HairChangeEvent.remove(id);
  skinSubscriptions_.clear();
  hairSubscriptions_.clear();
}

void CustomizableCharacter::SetSkinColor(std::shared_ptr<Texture> newTex) {
  if (!skin_Mat) throw MissingObjectError(describe() + ": field 'skin_Mat' holds no material.");
  // A null texture is passed on as it is; only a missing material is an error.
  skin_Mat->mainTexture = std::move(newTex);
}

void CustomizableCharacter::SetHairColor(std::shared_ptr<Texture> newTex) {
  if (!hair_Mat) throw MissingObjectError(describe() + ": field 'hair_Mat' holds no material.");
  hair_Mat->mainTexture = std::move(newTex);
}

void CustomizableCharacter::registerType(TypeRegistry& r) {
  r.component<CustomizableCharacter>()
      .field("skinColorPicker", &CustomizableCharacter::skinColorPicker)
      .hint("If set, the character follows skin changes made in this picker.")
      .field("hairColorPicker", &CustomizableCharacter::hairColorPicker)
      .hint("If set, the character follows hair changes made in this picker.")
      .field("skin_Mat", &CustomizableCharacter::skin_Mat)
      .hint("Material that receives the chosen skin texture as its main texture.")
      .field("hair_Mat", &CustomizableCharacter::hair_Mat)
      .hint("Material that receives the chosen hair texture as its main texture.");
}

}  // namespace skytoss

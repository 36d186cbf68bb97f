// CustomizableCharacter: applies the skin and hair textures its pickers announce to its shared materials.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace sky {
class Material;
class Texture;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

class ColorPicker;

/// Subscribes at every enabling; subscriptions outlive disabling and end only when the character is destroyed.
class CustomizableCharacter : public sky::Component {
  SKY_COMPONENT(CustomizableCharacter)

 public:
  /// Set: the character follows skin changes.
  sky::Ref<ColorPicker> skinColorPicker;
  /// Set: the character follows hair changes.
  sky::Ref<ColorPicker> hairColorPicker;
  std::shared_ptr<sky::Material> skin_Mat;
  std::shared_ptr<sky::Material> hair_Mat;

  /// skin_Mat's main texture = newTex (every object sharing the material changes).
  void SetSkinColor(std::shared_ptr<sky::Texture> newTex);
  /// hair_Mat's main texture = newTex.
  void SetHairColor(std::shared_ptr<sky::Texture> newTex);

  void onEnabled() override;
  void onDestroyed() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  std::vector<int> skinSubscriptions_;
  std::vector<int> hairSubscriptions_;
};

}  // namespace skytoss

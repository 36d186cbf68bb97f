/*
 * Describes the picker to the type registry and leaves both send operations empty, so calling them
 * raises neither the skin nor the hair event.
 */
#include "screens/ColorPicker.h"

#include "platform/content/TypeRegistry.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

namespace skytoss {

using namespace sky;

void ColorPicker::SendColor(const Ref<Image>&) {}

void ColorPicker::SendHairColor(const Ref<Image>&) {}

void ColorPicker::registerType(TypeRegistry& r) {
  r.component<ColorPicker>()
      .field("currentSkin", &ColorPicker::currentSkin)
      .hint("A texture reference kept with the picker; nothing reads it.");
}

}  // namespace skytoss

/*
 * Ties string names to the members of the interface components, so that the type registry can
 * reach them by name. The strings are separate from the C++ names: renaming a member leaves its
 * registered name as it was, while changing a string changes what callers must ask for.
 */
#include "platform/ui/UiTypes.h"

#include "platform/content/TypeRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace sky {

void registerUiTypes(TypeRegistry& r) {
  r.component<Canvas>().field("sortOrder", &Canvas::sortOrder).field("designSize", &Canvas::designSize);
  // Position is absent because the transform holds it.
  r.component<RectBox>()
      .field("anchorMin", &RectBox::anchorMin)
      .field("anchorMax", &RectBox::anchorMax)
      .field("pivot", &RectBox::pivot)
      .field("sizeDelta", &RectBox::sizeDelta);
  // fillAmount binds the private field directly, which needs the friend declaration and bypasses
  // setFillAmount. The getter therefore clamps as well: a stored 1.5 reads as 1.
  r.component<Image>()
      .field("color", &Image::color)
      .field("takesPointer", &Image::takesPointer)
      .field("texture", &Image::texture)
      .field("fill", &Image::fill)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillAmount", &Image::fillAmount_)
      .field("sliceBorder", &Image::sliceBorder)
      .field("sliceSize", &Image::sliceSize);
  // Plain fields are enough here, since paint compares them with its cache and lays out again
  // after a change.
  r.component<Text>()
      .field("text", &Text::text)
      .field("color", &Text::color)
      .field("takesPointer", &Text::takesPointer)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("lineSpacing", &Text::lineSpacing)
      .field("shrinkToFit", &Text::shrinkToFit)
      .field("outlineColor", &Text::outlineColor)
      .field("outlineWidth", &Text::outlineWidth);
  r.component<Button>()
      .field("interactable", &Button::interactable)
      .field("normalColor", &Button::normalColor)
      .field("disabledColor", &Button::disabledColor)
      .field("onClick", &Button::onClick)
      .field("clickSound", &Button::clickSound)
      .field("clickVolume", &Button::clickVolume)
      .method("click", &Button::click);
  // The value itself is not registered, so a slider starts at 0 until setValue is called.
  r.component<Slider>().field("interactable", &Slider::interactable).field("fillBox", &Slider::fillBox);
}

}  // namespace sky

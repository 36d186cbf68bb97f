/*
 * Describes the user-interface components to the type registry by tying a text name to a pointer
 * to each authored member. Every component gets one chained statement: the component call opens
 * it, and each field call adds a name and member that the hint or range calls after it describe.
 * The function keeps no state of its own; all it produces goes into the registry passed in. The
 * quoted names stand apart from the C++ names, as "fillAmount" bound to fillAmount_ shows, so
 * renaming a member here need not change its registered name.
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

// Keep each hint and range directly behind its field: the chain has no other link between them, so
// a field inserted in between would take over the description meant for the one before.
void registerUiTypes(TypeRegistry& r) {
  r.component<Canvas>()
      .field("sortOrder", &Canvas::sortOrder)
      .hint("Canvases draw in increasing order; a higher order draws over a lower one.")
      .field("designSize", &Canvas::designSize)
      .hint("Canvas size the layout is made for; anchored widgets are moved from it to the real size.");
  // The anchors give a span relative to the parent and sizeDelta corrects it. With anchors 0 and 1
  // across a parent 1080 wide, a sizeDelta of -40 gives 1080 - 40 = 1040; with both anchors equal
  // the span is 0 and sizeDelta alone is the size.
  r.component<RectBox>()
      .field("anchorMin", &RectBox::anchorMin)
      .hint("Lower-left anchor, as a share of the parent's rectangle (0 to 1 per axis).")
      .field("anchorMax", &RectBox::anchorMax)
      .hint("Upper-right anchor, as a share of the parent's rectangle (0 to 1 per axis).")
      .field("pivot", &RectBox::pivot)
      .hint("The point of the box its position stands for, as a share of its own size.")
      .field("sizeDelta", &RectBox::sizeDelta)
      .hint("Size added to the span between the anchors, in canvas pixels.");
  // The meaning of fillOrigin depends on fill: 1 is right when filling across, top when filling up
  // and left when filling around, so changing the fill kind can move the start. sliceBorder counts
  // texture pixels but sliceSize canvas pixels: a border of 20 drawn 40 deep appears at twice its
  // size.
  r.component<Image>()
      .field("color", &Image::color)
      .hint("Colour the image is tinted with.")
      .field("takesPointer", &Image::takesPointer)
      .hint("Catches the pointer: touches on it do not reach what lies below.")
      .field("texture", &Image::texture)
      .hint("Texture drawn; empty: a plain rectangle in the colour.")
      .field("fill", &Image::fill)
      .hint("How the image shows part of itself by its fill amount: not at all, across, up, or around.")
      .field("fillOrigin", &Image::fillOrigin)
      .hint("Fill start. Across: 0 left, 1 right; up: 0 bottom, 1 top; around: 0 bottom, 1 left, 2 top, 3 right.")
      .field("fillClockwise", &Image::fillClockwise)
      .hint("A fill around the image turns clockwise.")
      .field("fillAmount", &Image::fillAmount_)
      .range(0, 1)
      .hint("Share of the image shown, 0 to 1 (only with a fill).")
      .field("sliceBorder", &Image::sliceBorder)
      .hint("Nine-slice: pixels of the texture's edge kept as corners and edges; 0 stretches the whole texture.")
      .field("sliceSize", &Image::sliceSize)
      .hint("Nine-slice: canvas pixels deep the corners and edges are drawn, whatever the image's size.");
  // Shares color and takesPointer with Image by listing them again; a setting meant for both
  // widgets needs an entry in both chains.
  r.component<Text>()
      .field("text", &Text::text)
      .hint("The text shown.")
      .field("color", &Text::color)
      .hint("Colour of the text.")
      .field("takesPointer", &Text::takesPointer)
      .hint("Catches the pointer: touches on it do not reach what lies below.")
      .field("font", &Text::font)
      .hint("Font file name without \".ttf\", looked up in the system's font folders.")
      .field("fontSize", &Text::fontSize)
      .hint("Size of the letters in canvas pixels.")
      .field("alignment", &Text::alignment)
      .hint("Where the text sits in its rectangle.")
      .field("wrap", &Text::wrap)
      .hint("Break lines that would run past the rectangle.")
      .field("lineSpacing", &Text::lineSpacing)
      .hint("Distance between lines as a multiple of the font's line height.")
      .field("shrinkToFit", &Text::shrinkToFit)
      .hint("Draw a text that would run past its rectangle smaller until it fits.")
      .field("outlineColor", &Text::outlineColor)
      .hint("Colour of the outline around the letters.")
      .field("outlineWidth", &Text::outlineWidth)
      .hint("Width of the outline around the letters; 0: none.");
  // onClick is registered as data, while click is registered as a method, the only one in this
  // function.
  r.component<Button>()
      .field("interactable", &Button::interactable)
      .hint("The button reacts to taps; off: shown in the disabled colour.")
      .field("normalColor", &Button::normalColor)
      .hint("Tint of the button while it can be pressed.")
      .field("disabledColor", &Button::disabledColor)
      .hint("Tint of the button while it cannot be pressed.")
      .field("onClick", &Button::onClick)
      .hint("What a tap on the button calls.")
      .field("clickSound", &Button::clickSound)
      .hint("Sound played on a tap; empty: none.")
      .field("clickVolume", &Button::clickVolume)
      .range(0, 1)
      .hint("Loudness of the tap sound, 0 to 1.")
      .method("click", &Button::click);
  // The slider's current value has no entry here; only its interactable switch and the box that
  // shows the value do.
  r.component<Slider>()
      .field("interactable", &Slider::interactable)
      .hint("The slider can be dragged.")
      .field("fillBox", &Slider::fillBox)
      .hint("The box stretched to show the slider's value.");
}

}  // namespace sky

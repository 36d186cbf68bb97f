// Text: a string drawn in a font, size, colour and alignment, wrapped to its rectangle.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace sky {

/// Where a text sits in its rectangle.
enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

/// A text widget. Lines break at '\n', and at word boundaries when `wrap` is on.
class Text : public Graphic {
  SKY_COMPONENT(Text)

 public:
  Text();
  std::string text;
  /// A font file name without ".ttf", found in the system's font folders.
  std::string font = "DejaVuSans";
  /// Size in canvas pixels (the height from descender to ascender).
  float fontSize = 40;
  TextAlign alignment = TextAlign::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;
  /// A text that would run past its rectangle is drawn smaller until it fits (never below a quarter).
  bool shrinkToFit = true;
  /// Drawn around every glyph, `outlineWidth` canvas pixels wide, under the text; alpha 0: none.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;

  /// The font size the text is drawn at: fontSize, or less where it is shrunk to fit (after a paint).
  float shownFontSize() const { return cache_.shown > 0 ? cache_.shown : fontSize; }

  void paint(UiPainter& painter) override;

 private:
  struct Cache {
    std::string text, font;
    float size = 0, spacing = 0, width = 0, height = 0, shown = 0;
    int raster = 0;
    bool shrink = false;
    TextAlign align = TextAlign::UpperLeft;
    bool wrap = false;
    std::vector<GlyphPlacement> glyphs;
  } cache_;
};

}  // namespace sky

// Graphic: the base of widgets that draw (Image, Text) and can take pointer input.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace sky {

class UiPainter;

/// A widget that draws into its object's rectangle.
class Graphic : public Component {
 public:
  static constexpr const char* TypeName = "Graphic";
  Color color = Color::white();
  /// Whether the widget catches the pointer (counts as "over a widget" and hides what lies below).
  bool takesPointer = true;

  /// The colour drawn: `color` times the tint of a Button on the same object.
  Color drawColor() const;
  /// Submits this widget's quads.
  virtual void paint(UiPainter& painter) = 0;
};

}  // namespace sky

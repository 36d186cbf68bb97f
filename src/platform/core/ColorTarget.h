// Interface for components with a colour that other modules animate (tweens) without depending on them.
#pragma once
#include "platform/math/Color.h"

namespace sky {

/// A component with one main colour (an image, a text, a material tint).
class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color color() const = 0;
  virtual void setColor(const Color& c) = 0;
};

}  // namespace sky

// Image: a coloured, optionally textured rectangle, with a fill amount for bars and dials.
#pragma once
#include <memory>

#include "platform/ui/Graphic.h"
#include "platform/render/Texture.h"

namespace sky {

class TypeRegistry;

/// How an Image shows part of itself by its fill amount.
enum class ImageFill { None, Horizontal, Vertical, Radial };

/// A rectangle drawn in `color`, with a texture when one is set.
class Image : public Graphic {
  SKY_COMPONENT(Image)

 public:
  std::shared_ptr<Texture> texture;
  ImageFill fill = ImageFill::None;
  /// Horizontal: 0 fills from the left, 1 from the right; vertical: 0 from the bottom, 1 from the top;
  /// radial: the starting edge, 0 bottom, 1 left, 2 top, 3 right.
  int fillOrigin = 0;
  /// Radial fill turns clockwise.
  bool fillClockwise = true;
  /// Nine-slice drawing: the texture's outer `sliceBorder` pixels on each side are its corners and edges,
  /// drawn `sliceSize` canvas pixels deep whatever the widget's size (corners unstretched, edges stretched
  /// along, the middle both ways); 0 stretches the whole texture.
  float sliceBorder = 0;
  float sliceSize = 0;

  /// Shown fraction, 0..1 (only with a fill method).
  float fillAmount() const { return fillAmount_ < 0 ? 0 : fillAmount_ > 1 ? 1 : fillAmount_; }
  /// Sets the shown fraction, kept within 0..1.
  void setFillAmount(float f);

  void paint(UiPainter& painter) override;

 private:
  friend void registerUiTypes(TypeRegistry& r);
  float fillAmount_ = 1.0f;
};

}  // namespace sky

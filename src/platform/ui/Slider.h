// Slider: a value 0..1 set by dragging across the control, shown by a fill rectangle.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/RectBox.h"

namespace sky {

/// A horizontal slider. `fillBox` (optional) is stretched from the left to the value.
class Slider : public Component {
  SKY_COMPONENT(Slider)

 public:
  bool interactable = true;
  Ref<RectBox> fillBox;

  float value() const { return value_; }
  /// Sets the value, kept within 0..1; handlers run when it changes.
  void setValue(float v);
  void addValueHandler(std::function<void(float)> fn) { handlers_.push_back(std::move(fn)); }
  /// Sets the value from a world (canvas) point over the slider's rectangle.
  void dragTo(Vector2 worldPoint);

  void onFirstFrame() override;

 private:
  float value_ = 0;
  std::vector<std::function<void(float)>> handlers_;
};

}  // namespace sky

// Button: a control that calls its bound method when clicked.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/content/Binding.h"
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace sky {

class AudioClip;

/// A clickable control. The event system clicks it on a press and release over it while interactable.
/// Graphics on its object are tinted by `normalColor`, or `disabledColor` when not interactable.
class Button : public Component {
  SKY_COMPONENT(Button)

 public:
  bool interactable = true;
  Color normalColor = Color::white();
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// The method called on a click (authored in content).
  Binding onClick;
  /// Played once on every click; may be empty.
  std::shared_ptr<AudioClip> clickSound;
  float clickVolume = 1;

  /// The tint the graphics on this object take now.
  Color tint() const { return interactable ? normalColor : disabledColor; }
  /// Calls the bound method, then the click handlers (the event system does this; also usable by a bot or a test).
  void click();
  /// Adds a handler called on every click, after the bound method.
  void addClickHandler(std::function<void()> fn) { handlers_.push_back(std::move(fn)); }
  /// Number of clicks delivered so far.
  int clickCount() const { return clicks_; }

 private:
  std::vector<std::function<void()>> handlers_;
  int clicks_ = 0;
};

}  // namespace sky

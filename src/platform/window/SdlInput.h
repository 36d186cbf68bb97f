// Input from SDL's event queue: mouse, fingers and keys into the input model, window events to the host.
#pragma once
#include <functional>
#include <memory>

#include "platform/input/Input.h"
#include "platform/render/PlayArea.h"

namespace sky {

/// What the window did, as seen by the host.
enum class WindowEvent {
  FocusGained, FocusLost, Minimized, Restored, Shown, Hidden, CloseRequested, Resized,
  ToggleFullscreen  ///< F11 or Alt+Enter
};

/// The input model's key for a window system key position (scan code); Key::Unknown when it has none.
Key keyOfScancode(int scancode);

/// Drains SDL's event queue each frame. Synthetic mouse-from-touch and touch-from-mouse events are
/// dropped, so one tap is one press; positions become pixels of the play area (see PlayArea), origin bottom-left.
class SdlInput : public InputSource {
 public:
  SdlInput();
  ~SdlInput() override;
  /// Size of the window in window units and of its drawable in pixels (differ on high-DPI screens), and
  /// the play area of the drawable that pointer positions are reported in.
  void setSizes(Vector2 window, Vector2 drawable, PlayArea play);
  /// Receives window events met while pumping.
  void onWindowEvent(std::function<void(WindowEvent)> handler) { windowEvents_ = std::move(handler); }
  void pump(InputState& state) override;
  /// Handles only the window's events, leaving input untouched: a paused window runs no frames.
  void pumpWindowEvents();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::function<void(WindowEvent)> windowEvents_;
};

}  // namespace sky

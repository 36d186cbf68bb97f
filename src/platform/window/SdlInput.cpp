/*
 * Turns SDL's queued events into calls on InputState and into WindowEvents for the host's handler.
 * pump drains the whole queue, while pumpWindowEvents removes only quit, window and app background
 * or foreground events and leaves input queued. Positions are converted as each event is read,
 * using the sizes last given to setSizes, so those must be current before pumping. The finger
 * table carries over from one pump to the next, which keeps a touch's id stable from press to
 * lift.
 */
#include "platform/window/SdlInput.h"

#include <SDL2/SDL.h>

#include <map>

namespace sky {

struct SdlInput::Impl {
  Vector2 window{540, 960}, drawable{540, 960};
  PlayArea play{0, {540, 960}};  // pointers are reported inside it
  std::map<SDL_FingerID, int> fingers;  // SDL's finger ids to small ids, reused once lifted

  // SDL counts y down from the top, so y is flipped before scaling to pixels. With a 540x960
  // window, a 1080x1920 drawable and play.x 0, the point (100, 200) becomes (200, 1520). A window
  // side of zero falls back to scale 1 instead of dividing by zero. Nothing is clamped: a point
  // left of the play area gets a negative x.
  Vector2 fromWindow(int x, int y) const {
    float sx = window.x > 0 ? drawable.x / window.x : 1, sy = window.y > 0 ? drawable.y / window.y : 1;
    return {x * sx - play.x, (window.y - y) * sy};
  }
  // Finger positions are fractions of the window, so only the drawable size is needed: (0.5, 0.25)
  // on 540x960 with play.x 0 gives (270, 720).
  Vector2 fromNormalised(float x, float y) const { return {x * drawable.x - play.x, (1.0f - y) * drawable.y}; }
  // Gives a new finger the lowest id not in use: with 0 and 1 down, lifting 0 makes the next
  // finger 0 again. With create false an unknown finger yields -1 and the table is left unchanged.
  int fingerId(SDL_FingerID f, bool create) {
    auto it = fingers.find(f);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    int id = 0;
    auto taken = [&](int i) {
      for (auto& [k, v] : fingers)
        if (v == i) return true;
      return false;
    };
    while (taken(id)) ++id;
    fingers[f] = id;
    return id;
  }
};

namespace {

// SDL numbers the buttons left 1, middle 2, right 3, whereas here right is 1 and middle is 2, so
// those need their own cases. Further buttons just shift down by one: SDL's 4 becomes 3.
int buttonIndex(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return b - 1;
  }
}

// The letter and digit ranges are mapped by offset, so Key must keep A to Z and Num1 to Num9 in
// unbroken order; C, for example, is Key::A + 2. SDL places 0 after 9, which is why it has a case
// of its own.
Key keyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
  switch (s) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_F1: return Key::F1;
    case SDL_SCANCODE_F2: return Key::F2;
    case SDL_SCANCODE_F12: return Key::F12;
    default: return Key::Unknown;
  }
}

bool isFullscreenToggle(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_F11 ||
         ((k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) && (k.mod & KMOD_ALT));
}

// Returns &out when the event has a counterpart, else null with out unwritten, so callers must
// test the result before reading out.
WindowEvent* windowEventOf(const SDL_WindowEvent& w, WindowEvent& out) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: out = WindowEvent::FocusGained; return &out;
    case SDL_WINDOWEVENT_FOCUS_LOST: out = WindowEvent::FocusLost; return &out;
    case SDL_WINDOWEVENT_MINIMIZED: out = WindowEvent::Minimized; return &out;
    case SDL_WINDOWEVENT_RESTORED: out = WindowEvent::Restored; return &out;
    case SDL_WINDOWEVENT_SHOWN: out = WindowEvent::Shown; return &out;
    case SDL_WINDOWEVENT_HIDDEN: out = WindowEvent::Hidden; return &out;
    case SDL_WINDOWEVENT_CLOSE: out = WindowEvent::CloseRequested; return &out;
    // SDL sends SIZE_CHANGED for every change of size, including those made by program calls;
    // RESIZED only accompanies some of them, so handling both would report one change twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED: out = WindowEvent::Resized; return &out;
    default: return nullptr;
  }
}

}  // namespace

Key keyOfScancode(int scancode) { return keyOf(static_cast<SDL_Scancode>(scancode)); }

void SdlInput::pumpWindowEvents() {
  // Only window and quit events are taken off the queue; input waits for the next frame that runs.
  SDL_PumpEvents();
  SDL_Event e;
  // Each pass removes one event, trying quit first, then window, then app events, so order is kept
  // within a kind but not between kinds. The app range also takes out the two types between its
  // ends, which match no branch below and are dropped.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0 ||
         SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0 ||
         SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERFOREGROUND) > 0) {
    // Without a handler the events are still removed, so they do not turn up in a later pump.
    if (!windowEvents_) continue;
    WindowEvent w;
    if (e.type == SDL_QUIT) windowEvents_(WindowEvent::CloseRequested);
    else if (e.type == SDL_APP_WILLENTERBACKGROUND) windowEvents_(WindowEvent::Hidden);
    else if (e.type == SDL_APP_DIDENTERFOREGROUND) windowEvents_(WindowEvent::Shown);
    else if (e.type == SDL_WINDOWEVENT && windowEventOf(e.window, w)) windowEvents_(w);
  }
}

SdlInput::SdlInput() : impl_(std::make_unique<Impl>()) {}
SdlInput::~SdlInput() = default;

void SdlInput::setSizes(Vector2 window, Vector2 drawable, PlayArea play) {
  impl_->window = window;
  impl_->drawable = drawable;
  impl_->play = play;
}

void SdlInput::pump(InputState& state) {
  Impl& m = *impl_;
  state.setScreenSize(m.play.size);
  // The handler may call setSizes in the middle of the loop. Since m refers to the live Impl,
  // events read after a resize are converted with the new sizes.
  auto window = [this](WindowEvent e) {
    if (windowEvents_) windowEvents_(e);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // The mouse twin of a finger: the finger itself is reported.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) state.mouseDown(buttonIndex(e.button.button), m.fromWindow(e.button.x, e.button.y));
        else state.mouseUp(buttonIndex(e.button.button), m.fromWindow(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        state.mouseMove(m.fromWindow(e.motion.x, e.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The finger twin of a mouse button: the mouse itself is reported.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        Vector2 pos = m.fromNormalised(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) {
          state.touchBegin(m.fingerId(e.tfinger.fingerId, true), pos);
        } else if (e.type == SDL_FINGERMOTION) {
          // Motion of a finger whose press was not recorded gets -1 and is ignored, so no touch
          // moves without having begun.
          int id = m.fingerId(e.tfinger.fingerId, false);
          if (id >= 0) state.touchMove(id, pos);
        } else {
          int id = m.fingerId(e.tfinger.fingerId, false);
          if (id >= 0) state.touchEnd(id, pos);
          // Erased only after touchEnd has used the id; from here on the next finger may take it.
          m.fingers.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_KEYDOWN:
        // The fullscreen shortcut goes to the host and is not reported as a key press.
        // Auto-repeats match neither branch, so a held key counts as one press and cannot flip
        // fullscreen repeatedly.
        if (!e.key.repeat && isFullscreenToggle(e.key.keysym)) window(WindowEvent::ToggleFullscreen);
        else if (!e.key.repeat) state.keyDown(keyOf(e.key.keysym.scancode));
        break;
      case SDL_KEYUP:
        state.keyUp(keyOf(e.key.keysym.scancode));
        break;
      case SDL_QUIT:
        window(WindowEvent::CloseRequested);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        window(WindowEvent::Hidden);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        window(WindowEvent::Shown);
        break;
      case SDL_WINDOWEVENT: {
        WindowEvent w;
        if (windowEventOf(e.window, w)) window(w);
        break;
      }
      default:
        break;
    }
  }
  // A resize handled above may have changed the drawable.
  state.setScreenSize(m.play.size);
}

}  // namespace sky

// The input model: pointer, touches, keys, named axes and buttons as seen in one frame.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

namespace sky {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen, in drawable pixels (origin bottom-left).
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

/// Keys the platform reports.
enum class Key {
  Unknown, Escape, Space, Return, Backspace, Tab, Left, Right, Up, Down, LeftControl, RightControl, LeftShift,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, F1, F2, F12
};

/// One call that fed the input model, as a replay keeps it. Lifecycle kinds are journaled by the host.
struct InputEvent {
  enum class Kind : uint8_t {
    FrameBegin, MouseDown, MouseUp, MouseMove, TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp, Axis,
    ReleaseAll, ScreenSize, Focus, Paused, Quitting
  };
  Kind kind = Kind::FrameBegin;
  int code = 0;        ///< button, finger id, key, or the flag of a lifecycle kind
  Vector2 position;    ///< pointer or finger position; the size for ScreenSize
  float value = 0;     ///< axis value
  std::string name;    ///< axis name
  bool operator==(const InputEvent&) const = default;
};

/// What the host runs on.
enum class RuntimePlatform { DesktopTestHost, Linux, Android, IPhone, Headless };

class InputSource;

/// Input of the current frame. The host feeds events in, game code reads.
class InputState {
 public:
  // Reading.
  bool pointerPressed(int button = 0) const { return has(pressed_, button); }
  bool pointerHeld(int button = 0) const { return has(held_, button); }
  bool pointerReleased(int button = 0) const { return has(released_, button); }
  /// Pointer position in drawable pixels, origin bottom-left.
  Vector2 pointerPosition() const { return pointer_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Touch by index; IndexOutOfRangeError when out of range.
  const Touch& touch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  bool keyPressed(Key k) const { return keysPressed_.count(k) > 0; }
  bool keyHeld(Key k) const { return keysHeld_.count(k) > 0; }
  bool keyReleased(Key k) const { return keysReleased_.count(k) > 0; }
  /// "Horizontal" or "Vertical" in -1..1; MissingKeyError for other names.
  float axis(const std::string& name) const;
  /// "Fire1" held; MissingKeyError for other names.
  bool button(const std::string& name) const;
  bool buttonPressed(const std::string& name) const;
  /// Whether the pointer (fingerId -1) or a finger is over a widget that takes pointer input.
  bool pointerOverWidget(int fingerId = -1) const { return overWidget_ ? overWidget_(fingerId) : false; }
  void setOverWidgetQuery(std::function<bool(int)> q) { overWidget_ = std::move(q); }
  Vector2 screenSize() const { return screen_; }
  void setScreenSize(Vector2 s);
  RuntimePlatform platform() const { return platform_; }
  void setPlatform(RuntimePlatform p) { platform_ = p; }
  /// Adds a reader the host pumps after every input source, so it sees the whole frame's input (the
  /// event system); it removes itself before it goes.
  void addObserver(InputSource* s) { observers_.push_back(s); }
  void removeObserver(InputSource* s) { std::erase(observers_, s); }
  const std::vector<InputSource*>& observers() const { return observers_; }

  // Feeding (input sources).
  /// Starts a frame: clears this-frame flags, drops ended touches, settles moved ones. A press and
  /// release that came within one frame counted as pressed and held for it, and is released now.
  void beginFrame();
  void mouseDown(int button, Vector2 pos);
  void mouseUp(int button, Vector2 pos);
  void mouseMove(Vector2 pos);
  void touchBegin(int fingerId, Vector2 pos);
  void touchMove(int fingerId, Vector2 pos);
  void touchEnd(int fingerId, Vector2 pos);
  void keyDown(Key k);
  void keyUp(Key k);
  /// Forces a named axis to a value (scripted input); NaN returns it to the keys.
  void setAxis(const std::string& name, float value);
  /// Releases everything held (focus lost).
  void releaseAll();
  /// Feeds one journaled event back in (replays); lifecycle kinds are the host's and are ignored here.
  void apply(const InputEvent& e);

  /// While set, every outside call that feeds this state is appended to `journal` (nested calls are not).
  void setJournal(std::vector<InputEvent>* journal) { journal_ = journal; }
  /// Appends an event the host saw (lifecycle) to the journal, if any.
  void journal(InputEvent e) {
    if (journal_) journal_->push_back(std::move(e));
  }

 private:
  struct Feed;
  static bool has(const std::set<int>& s, int b) { return s.count(b) > 0; }
  Touch* findTouch(int fingerId);
  std::set<int> pressed_, held_, released_;
  // Buttons and fingers that went up in the frame they went down: held for that frame, up at the next.
  std::set<int> upAtNextFrame_;
  std::map<int, Vector2> touchEndAtNextFrame_;
  Vector2 pointer_;
  std::vector<Touch> touches_;
  int pointerFinger_ = -1;  // the finger that drives the pointer
  std::set<Key> keysPressed_, keysHeld_, keysReleased_;
  std::map<std::string, float> axisOverride_;
  std::function<bool(int)> overWidget_;
  std::vector<InputSource*> observers_;
  Vector2 screen_{540, 960};
  RuntimePlatform platform_ = RuntimePlatform::DesktopTestHost;
  std::vector<InputEvent>* journal_ = nullptr;
  int feedDepth_ = 0;
};

/// Something that turns outside events into InputState calls once per frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void pump(InputState& state) = 0;
};

/// Input written by a test or the bot: each call is applied at the next frame's poll, in order.
class ScriptedInput : public InputSource {
 public:
  void press(Vector2 pos, int button = 0);
  void moveTo(Vector2 pos);
  void release(int button = 0);
  /// Press at pos and release in the following frame.
  void tap(Vector2 pos);
  void touchBegin(int fingerId, Vector2 pos);
  void touchMove(int fingerId, Vector2 pos);
  void touchEnd(int fingerId);
  void keyDown(Key k);
  void keyUp(Key k);
  void axis(const std::string& name, float value);
  /// Events scheduled for frames after the next one are kept until then.
  void pump(InputState& state) override;
  bool idle() const { return queue_.empty(); }

 private:
  struct Action {
    int delayFrames;
    std::function<void(InputState&)> apply;
  };
  std::vector<Action> queue_;
  Vector2 last_;
  std::map<int, Vector2> fingers_;
};

/// Read access for game code to the current frame's input.
namespace Input {
InputState& state();
void setState(InputState* s);
inline bool pointerPressed(int b = 0) { return state().pointerPressed(b); }
inline bool pointerHeld(int b = 0) { return state().pointerHeld(b); }
inline bool pointerReleased(int b = 0) { return state().pointerReleased(b); }
inline Vector2 pointerPosition() { return state().pointerPosition(); }
inline int touchCount() { return state().touchCount(); }
inline const Touch& touch(int i) { return state().touch(i); }
inline float axis(const std::string& n) { return state().axis(n); }
inline bool button(const std::string& n) { return state().button(n); }
inline bool keyPressed(Key k) { return state().keyPressed(k); }
inline bool keyHeld(Key k) { return state().keyHeld(k); }
inline bool pointerOverWidget(int fingerId = -1) { return state().pointerOverWidget(fingerId); }
inline RuntimePlatform platform() { return state().platform(); }
inline Vector2 screenSize() { return state().screenSize(); }
}  // namespace Input

}  // namespace sky

/*
 * Turns fed mouse, touch and key events into state that game code can poll once per frame.
 * beginFrame opens a frame by dropping the last frame's presses and releases and applying those
 * put off; events fed afterwards build up until the next one. Each outside call can be journaled,
 * and apply feeds such an event back through the same methods. ScriptedInput queues calls and
 * plays them into an InputState when pumped, while the Input functions hold the state that is
 * current.
 */
#include "platform/input/Input.h"

#include <cmath>

#include "platform/core/Errors.h"

namespace sky {

const Touch& InputState::touch(int index) const {
  if (index < 0 || index >= touchCount())
    throw IndexOutOfRangeError("Touch index " + std::to_string(index) + " is out of range; there are " +
                               std::to_string(touchCount()) + " touches.");
  return touches_[static_cast<size_t>(index)];
}

float InputState::axis(const std::string& name) const {
  auto o = axisOverride_.find(name);
  // An override wins over the keys and also makes names beyond the two built-in ones valid.
  if (o != axisOverride_.end()) return o->second;
  auto held = [this](Key a, Key b) { return keyHeld(a) || keyHeld(b); };
  // Opposite keys cancel: Right and A held together give 1 - 1 = 0.
  if (name == "Horizontal") return (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
  if (name == "Vertical") return (held(Key::Up, Key::W) ? 1.0f : 0.0f) - (held(Key::Down, Key::S) ? 1.0f : 0.0f);
  throw MissingKeyError("Input axis '" + name + "' is not set up.");
}

bool InputState::button(const std::string& name) const {
  if (name == "Fire1") return pointerHeld(0) || keyHeld(Key::LeftControl);
  throw MissingKeyError("Input button '" + name + "' is not set up.");
}

bool InputState::buttonPressed(const std::string& name) const {
  if (name == "Fire1") return pointerPressed(0) || keyPressed(Key::LeftControl);
  throw MissingKeyError("Input button '" + name + "' is not set up.");
}

// Journals the outermost feeding call only: a touch that drives the pointer is one event, not two.
struct InputState::Feed {
  InputState& s;
  Feed(InputState& state, InputEvent::Kind kind, int code = 0, Vector2 pos = {}) : s(state) {
    // The depth rises even with no journal set, and the event is recorded before the method's body
    // runs. On replay touchBegin makes its own mouseDown again, so a journaled copy of that would
    // feed the pointer twice.
    if (s.feedDepth_++ == 0 && s.journal_) s.journal_->push_back({kind, code, pos, 0.0f, {}});
  }
  ~Feed() { --s.feedDepth_; }
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;
};

void InputState::beginFrame() {
  Feed f(*this, InputEvent::Kind::FrameBegin);
  pressed_.clear();
  released_.clear();
  keysPressed_.clear();
  keysReleased_.clear();
  // Ended touches go before the loop marks new ones Ended, so each ending stays visible for one
  // full frame.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.deltaPosition = {};
    auto end = touchEndAtNextFrame_.find(t.fingerId);
    if (end == touchEndAtNextFrame_.end()) {
      t.phase = TouchPhase::Stationary;
      continue;
    }
    // A touch that began and ended in the last frame makes its final move here, so the delta
    // covers only the part not yet reported.
    t.deltaPosition = end->second - t.position;
    t.position = end->second;
    t.phase = TouchPhase::Ended;
  }
  touchEndAtNextFrame_.clear();
  // Must follow the clearing of released_, or the delayed release would be lost. A click within
  // frame 1 is pressed and held there, released in frame 2 and gone in frame 3.
  for (int b : upAtNextFrame_)
    if (held_.erase(b)) released_.insert(b);
  upAtNextFrame_.clear();
}

void InputState::mouseDown(int button, Vector2 pos) {
  Feed f(*this, InputEvent::Kind::MouseDown, button, pos);
  pointer_ = pos;
  upAtNextFrame_.erase(button);  // down, up and down again within a frame: still held
  // Tested before held_ is updated, so a repeated down for a held button is not a new press.
  if (!held_.count(button)) pressed_.insert(button);
  held_.insert(button);
}

void InputState::mouseUp(int button, Vector2 pos) {
  Feed f(*this, InputEvent::Kind::MouseUp, button, pos);
  pointer_ = pos;
  // A tap shorter than a frame would be seen neither held nor pressed by code that polls per frame.
  if (pressed_.count(button) && held_.count(button)) upAtNextFrame_.insert(button);
  else if (held_.erase(button)) released_.insert(button);
}

void InputState::mouseMove(Vector2 pos) {
  Feed f(*this, InputEvent::Kind::MouseMove, 0, pos);
  pointer_ = pos;
}

void InputState::setScreenSize(Vector2 size) {
  // Returning before Feed is built also keeps unchanged sizes out of the journal.
  if (size.x == screen_.x && size.y == screen_.y) return;  // hosts set it every frame
  Feed f(*this, InputEvent::Kind::ScreenSize, 0, size);
  screen_ = size;
}

// Ended touches are passed over, so a finger id can begin again in the frame its previous touch
// ended.
Touch* InputState::findTouch(int fingerId) {
  for (Touch& t : touches_)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) return &t;
  return nullptr;
}

void InputState::touchBegin(int fingerId, Vector2 pos) {
  Feed f(*this, InputEvent::Kind::TouchBegin, fingerId, pos);
  // A second begin for a finger still down changes nothing, though Feed has already journaled it.
  if (findTouch(fingerId)) return;
  touches_.push_back({fingerId, pos, {}, TouchPhase::Began});
  // The first finger drives the pointer, as on phones.
  if (pointerFinger_ < 0) {
    pointerFinger_ = fingerId;
    mouseDown(0, pos);
  }
}

void InputState::touchMove(int fingerId, Vector2 pos) {
  Feed f(*this, InputEvent::Kind::TouchMove, fingerId, pos);
  Touch* t = findTouch(fingerId);
  if (!t) return;
  // Adds up all moves of a frame: from x 0 to 3 and then to 5 gives a delta of 5. beginFrame
  // resets it.
  t->deltaPosition += pos - t->position;
  t->position = pos;
  // Began is kept for the whole frame, so a quick move does not hide the start of the touch.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  if (fingerId == pointerFinger_) mouseMove(pos);
}

void InputState::touchEnd(int fingerId, Vector2 pos) {
  Feed f(*this, InputEvent::Kind::TouchEnd, fingerId, pos);
  Touch* t = findTouch(fingerId);
  if (!t) return;
  if (t->phase == TouchPhase::Began) {
    // Began and ended within one frame: the touch shows as begun now and as ended in the next frame.
    touchEndAtNextFrame_[fingerId] = pos;
  } else {
    t->deltaPosition += pos - t->position;
    t->position = pos;
    t->phase = TouchPhase::Ended;
  }
  if (fingerId == pointerFinger_) {
    // The pointer does not pass to another finger already down; the next touchBegin takes it. For
    // a quick tap mouseUp delays its release as well, so touch and pointer both end in the next
    // frame.
    pointerFinger_ = -1;
    mouseUp(0, pos);
  }
}

void InputState::keyDown(Key k) {
  Feed f(*this, InputEvent::Kind::KeyDown, static_cast<int>(k));
  // Key repeat while held adds no new press.
  if (!keysHeld_.count(k)) keysPressed_.insert(k);
  keysHeld_.insert(k);
}

void InputState::keyUp(Key k) {
  Feed f(*this, InputEvent::Kind::KeyUp, static_cast<int>(k));
  // Unlike a mouse button, a key let go in the frame it went down is released at once, so it is in
  // both keysPressed_ and keysReleased_ but no longer in keysHeld_.
  if (keysHeld_.erase(k)) keysReleased_.insert(k);
}

void InputState::setAxis(const std::string& name, float value) {
  // Written out here because Feed carries neither a value nor a name.
  if (feedDepth_ == 0 && journal_) journal_->push_back({InputEvent::Kind::Axis, 0, {}, value, name});
  // NaN removes the override, which hands the axis back to the keys.
  if (std::isnan(value)) axisOverride_.erase(name);
  else axisOverride_[name] = value;
}

void InputState::releaseAll() {
  Feed f(*this, InputEvent::Kind::ReleaseAll);
  upAtNextFrame_.clear();
  touchEndAtNextFrame_.clear();
  for (int b : held_) released_.insert(b);
  held_.clear();
  // Loops over a copy, since keyUp erases from keysHeld_. These nested calls are not journaled, as
  // Feed above already raised the depth.
  for (Key k : std::set<Key>(keysHeld_)) keyUp(k);
  for (Touch& t : touches_) t.phase = TouchPhase::Canceled;
  pointerFinger_ = -1;
}

void InputState::apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::FrameBegin: beginFrame(); break;
    case K::MouseDown: mouseDown(e.code, e.position); break;
    case K::MouseUp: mouseUp(e.code, e.position); break;
    case K::MouseMove: mouseMove(e.position); break;
    case K::TouchBegin: touchBegin(e.code, e.position); break;
    case K::TouchMove: touchMove(e.code, e.position); break;
    case K::TouchEnd: touchEnd(e.code, e.position); break;
    case K::KeyDown: keyDown(static_cast<Key>(e.code)); break;
    case K::KeyUp: keyUp(static_cast<Key>(e.code)); break;
    case K::Axis: setAxis(e.name, e.value); break;
    case K::ReleaseAll: releaseAll(); break;
    case K::ScreenSize: setScreenSize(e.position); break;
    // These change no input state. When focus is lost, Host journals a separate ReleaseAll event,
    // and that one lets go of the buttons and keys on replay.
    case K::Focus:
    case K::Paused:
    case K::Quitting: break;
  }
}

// ---- scripted input --------------------------------------------------------------------------

void ScriptedInput::press(Vector2 pos, int button) {
  last_ = pos;
  queue_.push_back({0, [pos, button](InputState& s) { s.mouseDown(button, pos); }});
}

void ScriptedInput::moveTo(Vector2 pos) {
  last_ = pos;
  queue_.push_back({0, [pos](InputState& s) { s.mouseMove(pos); }});
}

void ScriptedInput::release(int button) {
  // The position is fixed when the release is queued, so a later moveTo does not shift it.
  Vector2 pos = last_;
  queue_.push_back({0, [pos, button](InputState& s) { s.mouseUp(button, pos); }});
}

void ScriptedInput::tap(Vector2 pos) {
  press(pos);
  // The delay of 1 holds the button for a frame: the first pump presses and counts the delay down
  // to 0, the second releases.
  queue_.push_back({1, [pos](InputState& s) { s.mouseUp(0, pos); }});
}

void ScriptedInput::touchBegin(int fingerId, Vector2 pos) {
  fingers_[fingerId] = pos;
  queue_.push_back({0, [=](InputState& s) { s.touchBegin(fingerId, pos); }});
}

void ScriptedInput::touchMove(int fingerId, Vector2 pos) {
  fingers_[fingerId] = pos;
  queue_.push_back({0, [=](InputState& s) { s.touchMove(fingerId, pos); }});
}

void ScriptedInput::touchEnd(int fingerId) {
  // An id that never began gets a default position here, and InputState::touchEnd then ignores it.
  Vector2 pos = fingers_[fingerId];
  queue_.push_back({0, [=](InputState& s) { s.touchEnd(fingerId, pos); }});
}

void ScriptedInput::keyDown(Key k) { queue_.push_back({0, [k](InputState& s) { s.keyDown(k); }}); }
void ScriptedInput::keyUp(Key k) { queue_.push_back({0, [k](InputState& s) { s.keyUp(k); }}); }

void ScriptedInput::axis(const std::string& name, float value) {
  queue_.push_back({0, [name, value](InputState& s) { s.setAxis(name, value); }});
}

void ScriptedInput::pump(InputState& state) {
  std::vector<Action> later;
  for (Action& a : queue_) {
    if (a.delayFrames > 0) {
      later.push_back({a.delayFrames - 1, std::move(a.apply)});
    } else {
      a.apply(state);
    }
  }
  // Delayed actions stay in order and come before whatever is queued next.
  queue_ = std::move(later);
}

namespace {
InputState fallbackState;
InputState* currentState = &fallbackState;
}  // namespace

namespace Input {
InputState& state() { return *currentState; }
// The pointer is not owned. Null selects the fallback, so state() has something to return with no
// host; Host does this before its own input is destroyed.
void setState(InputState* s) { currentState = s ? s : &fallbackState; }
}  // namespace Input

}  // namespace sky

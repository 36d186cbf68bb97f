/*
 * Turns the pointer's horizontal position into the shared steering value _X. A press sets the drag
 * origin, movement sets _X from the distance to that origin, and a reversal moves the origin to
 * the turning point, so steering back needs no return to the start. Release zeroes the value.
 */
#include "lanes/InputTracker.h"

#include "platform/content/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"

namespace skytoss {

using namespace sky;

using sky::Mathf::clamp;

float InputTracker::_X = 0;

namespace {
float pointerX() { return sky::Input::pointerPosition().x; }
}  // namespace

void InputTracker::onCreated() {
  // The width is read once here, so a later resize does not change the drag distance. An area of
  // 0.5 on a 1000 pixel screen gives 250 pixels to full input.
  screenWidth = sky::Input::screenSize().x;
  inputAccHalfArea = inputAccArea * screenWidth * 0.5f;
}

void InputTracker::reset(MoveDir dir) {
  inputOriginRef = lastPos = pointerX();
  moveDir = dir;
}

bool InputTracker::movingRight() const { return pointerX() > lastPos; }
bool InputTracker::movingLeft() const { return pointerX() < lastPos; }
bool InputTracker::ApprovedInputR() const { return pointerX() > inputOriginRef; }
bool InputTracker::ApprovedInputL() const { return pointerX() < inputOriginRef; }

// Signed and not clamped: with origin 400 and half area 250, x 525 gives 0.5 and x 900 gives 2.
// onFrame does the clamping.
float InputTracker::fraction(float x) const {
  float d = x - inputOriginRef;
  // No acceleration area: any drag is a full turn.
  if (!(inputAccHalfArea > 0)) return d > 0 ? 1.0f : (d < 0 ? -1.0f : 0.0f);
  return d / inputAccHalfArea;
}

void InputTracker::onFrame() {
  if (sky::Input::pointerPressed()) reset(MoveDir::still);
  if (sky::Input::pointerHeld()) {
    float x = pointerX();
    if (x > lastPos) {
      // After this reset x equals the origin, so _X keeps its old value for this frame and takes
      // the new sign with the next movement.
      if (moveDir == MoveDir::left) reset(MoveDir::right);
      if (x > inputOriginRef) _X = clamp(fraction(x), 0.0f, 1.0f);
      moveDir = MoveDir::right;
      lastPos = x;
    } else if (x < lastPos) {
      if (moveDir == MoveDir::right) reset(MoveDir::left);
      if (x < inputOriginRef) _X = clamp(fraction(x), -1.0f, 0.0f);
      moveDir = MoveDir::left;
      lastPos = x;
    } else {
      // A held but resting pointer loses 30 percent per frame: 1, 0.7, 0.49. The origin stays put,
      // so moving on in the same direction restores the full distance.
      _X = clamp(_X + (0.0f - _X) * 0.3f, -1.0f, 1.0f);
    }
  }
  if (sky::Input::pointerReleased()) _X = 0;
}

void InputTracker::registerType(TypeRegistry& r) {
  r.component<InputTracker>()
      .field("inputAccArea", &InputTracker::inputAccArea)
      .hint("Share of the screen width a drag covers from its start to reach full input: half of it gives ±1.")
      .field("deadZone", &InputTracker::deadZone)
      .hint("Stored for the input's dead zone; the tracker does not apply it.");
}

}  // namespace skytoss

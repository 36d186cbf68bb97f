/*
 * Feeds scripted mouse, touch, key and axis events to a headless host and checks what polling
 * Input reports after each frame. Scripted events are queued first, and the tests read their
 * effect after the next step. Pressed and released are reported for a single frame, while held
 * lasts from one to the other. The tests also cover a press and release that arrive together, and
 * losing focus during such a tap.
 */
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "platform/host/Host.h"

using namespace sky;

TEST(Input, ScriptedPressHoldRelease) {
  HeadlessHost host;
  host.script().press({100, 200});
  host.step();
  EXPECT_TRUE(Input::pointerPressed());
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_EQ(Input::pointerPosition(), Vector2(100, 200));
  host.script().moveTo({150, 200});
  host.step();
  // Moving with the button down changes the position only: the press was reported in the frame
  // before and does not repeat.
  EXPECT_FALSE(Input::pointerPressed());
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_EQ(Input::pointerPosition().x, 150);
  host.script().release();
  host.step();
  EXPECT_TRUE(Input::pointerReleased());
  EXPECT_FALSE(Input::pointerHeld());
  host.step();
  EXPECT_FALSE(Input::pointerReleased());
}

TEST(Input, TouchesDriveThePointerAndKeepTheirFingerIds) {
  HeadlessHost host;
  host.script().touchBegin(7, {10, 20});
  host.step();
  ASSERT_EQ(Input::touchCount(), 1);
  // The index is the place in the current list and the finger id is the one given at touchBegin,
  // so finger 7 is found at index 0.
  EXPECT_EQ(Input::touch(0).fingerId, 7);
  EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::pointerPressed());
  host.script().touchBegin(9, {300, 20});  // a second finger does not press again
  host.script().touchMove(7, {15, 20});
  host.step();
  EXPECT_FALSE(Input::pointerPressed());
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
  // The pointer stays with finger 7, which pressed first, and ignores finger 9 at x = 300.
  EXPECT_EQ(Input::pointerPosition(), Vector2(15, 20));
  host.script().touchEnd(7);
  host.step();
  // Lifting finger 7 releases the pointer even though finger 9 is still down.
  EXPECT_TRUE(Input::pointerReleased());
  // An ended touch stays in the list for one frame so that polling code can see it; after the next
  // step only finger 9 is left.
  EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
  host.step();
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_THROW(Input::touch(4), IndexOutOfRangeError);
}

TEST(Input, APressAndReleaseWithinOneFrameIsPressedAndHeldForThatFrame) {
  // Phones and touchpads deliver taps shorter than a frame; code that polls once a frame must see them.
  enum class Via { Mouse, Touch };
  for (Via via : {Via::Mouse, Via::Touch}) {
    SCOPED_TRACE(via == Via::Mouse ? "mouse" : "touch");
    HeadlessHost host;
    if (via == Via::Mouse) {
      host.script().press({40, 50});
      host.script().release();
    } else {
      host.script().touchBegin(3, {40, 50});
      host.script().touchEnd(3);
    }
    host.step();
    EXPECT_TRUE(Input::pointerPressed());
    EXPECT_TRUE(Input::pointerHeld());
    // The release arrived in the same frame but is held back until the next one; otherwise the tap
    // would never be seen as held.
    EXPECT_FALSE(Input::pointerReleased());
    EXPECT_TRUE(Input::button("Fire1"));
    EXPECT_EQ(Input::pointerPosition(), Vector2(40, 50));
    if (via == Via::Touch) {
      ASSERT_EQ(Input::touchCount(), 1);
      EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    }
    host.step();
    EXPECT_FALSE(Input::pointerPressed());
    EXPECT_FALSE(Input::pointerHeld());
    EXPECT_TRUE(Input::pointerReleased());
    if (via == Via::Touch) {
      ASSERT_EQ(Input::touchCount(), 1);
      EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    }
    host.step();
    EXPECT_FALSE(Input::pointerReleased());
    EXPECT_EQ(Input::touchCount(), 0);
    // A longer press is unchanged: released in the frame its release arrives.
    host.script().press({60, 70});
    host.step();
    host.script().release();
    host.step();
    EXPECT_TRUE(Input::pointerReleased());
    EXPECT_FALSE(Input::pointerHeld());
  }
}

TEST(Input, ADoubleTapWithinOneFrameStaysHeldAndFocusLossReleasesAQuickTapAtOnce) {
  HeadlessHost host;
  host.script().press({10, 10});
  // The order press, release, press must end as held: a release carried over to the next frame
  // would wrongly end the second press.
  host.script().release();
  host.script().press({12, 10});
  host.step();
  EXPECT_TRUE(Input::pointerHeld());
  host.step();
  EXPECT_TRUE(Input::pointerHeld()) << "the second press is still down";
  EXPECT_FALSE(Input::pointerReleased());
  host.script().release();
  host.step();
  EXPECT_TRUE(Input::pointerReleased());

  host.script().press({10, 10});
  host.script().release();
  host.step();
  // The quick tap's release is still waiting here. Releasing everything takes effect without a
  // step and must also use up that release, or the next frame would report it a second time.
  host.input().releaseAll();
  EXPECT_FALSE(Input::pointerHeld());
  host.step();
  EXPECT_FALSE(Input::pointerHeld());
  EXPECT_FALSE(Input::pointerReleased()) << "released once, at the focus loss";
}

TEST(Input, AxesButtonsAndKeys) {
  HeadlessHost host;
  host.script().keyDown(Key::Right);
  host.step();
  EXPECT_EQ(Input::axis("Horizontal"), 1.0f);
  EXPECT_TRUE(Input::keyPressed(Key::Right));
  host.script().keyDown(Key::A);
  host.step();
  // Right is still down, so A pulls the axis the other way and the two cancel: 1 - 1 = 0.
  EXPECT_EQ(Input::axis("Horizontal"), 0.0f);
  host.script().axis("Vertical", -0.5f);
  host.script().keyDown(Key::LeftControl);
  host.step();
  EXPECT_EQ(Input::axis("Vertical"), -0.5f);
  // Left Control triggers the same named button as the mouse press and the touch in the quick-tap
  // test.
  EXPECT_TRUE(Input::button("Fire1"));
  // An unknown axis name is an error, not a silent 0.
  EXPECT_THROW(Input::axis("Sideways"), MissingKeyError);
  EXPECT_EQ(Input::platform(), RuntimePlatform::DesktopTestHost);
}

/*
 * Pushes hand-made SDL events into SDL's queue and checks what WindowHost turns them into:
 * pointer, touch and key state, application notifications and the end of the loop. The fixture's
 * static helpers fill and push an event, host.step() consumes it, and the test then reads
 * host.input() or the Journal component, which lives in the host's runtime and records what game
 * code would see. The queue belongs to the process, not to a host, so SetUp drains it before a
 * test pushes anything. The last tests attach a Renderer to the window's surface and read its
 * pixels back.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/window/WindowHost.h"

using namespace sky;

namespace {

// Presses and releases are sampled once a frame, as game code would do it, so an edge that stays
// true for two frames or is reported twice shows up as a count of 2. Notifications share one list,
// which keeps their relative order.
struct Journal : Component {
  SKY_COMPONENT(Journal)
  std::vector<std::string> events;
  int presses = 0, releases = 0;
  void onFrame() override {
    if (Input::pointerPressed()) ++presses;
    if (Input::pointerReleased()) ++releases;
  }
  void onApplicationPaused(bool p) override { events.push_back(p ? "paused" : "resumed"); }
  void onFocusChanged(bool f) override { events.push_back(f ? "focus" : "blur"); }
  void onQuitting() override { events.push_back("quit"); }
};

struct WindowInput : ::testing::Test {
  // The lambda is called on the spot, which lets one option be changed inside a member
  // initializer.
  WindowHost host{HostOptions{}, [] {
                    WindowOptions w;
                    w.offscreen = true;
                    return w;
                  }()};
  Journal& journal = host.runtime().createObject("journal").addComponent<Journal>();

  void SetUp() override {
    // Focus or similar events from opening the window would otherwise stand ahead of the ones a
    // test expects.
    host.step();  // drain whatever the window itself posted when it opened
    journal.events.clear();
  }
  // SDL copies the event into its queue, so the address of the parameter is enough. It returns 1
  // when the event was queued and 0 when a filter dropped it. A failed ASSERT leaves this helper,
  // not the calling test.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Coordinates are window units from the top left. An ordinary mouse has id 0 here;
  // SDL_TOUCH_MOUSEID marks a mouse event that SDL derived from a finger.
  static void mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  // Finger coordinates run from 0 to 1 across the window, from the top left. SDL_MOUSE_TOUCHID as
  // the touch device marks a finger event derived from the mouse.
  static void finger(Uint32 type, float x, float y, SDL_TouchID touch = 1, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  static void window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    push(e);
  }
  // The scancode alone is filled in and the key symbol stays zero, so these tests rest on physical
  // key positions.
  static void key(bool down, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    push(e);
  }
};

TEST_F(WindowInput, AMousePressIsOnePressAtItsDrawablePixel) {
  // Window units and drawable pixels can differ on dense displays, so the expected position is
  // scaled by their ratio. With both 960 high, y = 200 from the top becomes 760 from the bottom.
  Vector2 win = host.windowSize(), px = host.drawableSize();
  mouseButton(true, 100, 200);
  host.step();
  EXPECT_TRUE(host.input().pointerPressed());
  Vector2 at = host.input().pointerPosition();
  EXPECT_FLOAT_EQ(at.x, 100 * px.x / win.x);
  EXPECT_FLOAT_EQ(at.y, (win.y - 200) * px.y / win.y);  // origin bottom-left
  // With no new event the press edge must end after its one frame while the held state stays.
  host.step();
  EXPECT_FALSE(host.input().pointerPressed());
  EXPECT_TRUE(host.input().pointerHeld());
  mouseButton(false, 100, 200);
  host.step();
  EXPECT_TRUE(host.input().pointerReleased());
  EXPECT_EQ(journal.presses, 1);
  EXPECT_EQ(journal.releases, 1);
}

TEST_F(WindowInput, AFingerTouchIsOnePressNotTwo) {
  // SDL reports a finger with a mouse twin, each in its own frame here.
  finger(SDL_FINGERDOWN, 0.5f, 0.5f);
  host.step();
  // The twin comes a frame after its finger, at the same spot (half of 540 x 960), so comparing
  // events within one frame could not remove it; its device id can.
  mouseButton(true, 270, 480, SDL_TOUCH_MOUSEID);
  host.step();
  finger(SDL_FINGERUP, 0.5f, 0.5f);
  mouseButton(false, 270, 480, SDL_TOUCH_MOUSEID);
  host.step(2);
  EXPECT_EQ(journal.presses, 1);
  EXPECT_EQ(journal.releases, 1);
  EXPECT_EQ(host.input().touchCount(), 0);
}

TEST_F(WindowInput, AMouseClickWithItsFingerTwinIsOnePressAndNoTouch) {
  mouseButton(true, 10, 10);
  // The reverse pairing: here the mouse is real and the finger is the copy, at nearly the same
  // point (0.02 x 540 is 10.8).
  finger(SDL_FINGERDOWN, 0.02f, 0.01f, SDL_MOUSE_TOUCHID, 0);
  host.step();
  EXPECT_EQ(host.input().touchCount(), 0);
  mouseButton(false, 10, 10);
  finger(SDL_FINGERUP, 0.02f, 0.01f, SDL_MOUSE_TOUCHID, 0);
  host.step(2);
  EXPECT_EQ(journal.presses, 1);
  EXPECT_EQ(journal.releases, 1);
}

TEST_F(WindowInput, AClickOrTapWithinOneFrameIsHeldForThatFrame) {
  // Down and up in one poll, as a quick click on a touchpad or a tap on a phone delivers them.
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "finger" : "mouse");
    if (touch) {
      finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1, 9);
      finger(SDL_FINGERUP, 0.5f, 0.5f, 1, 9);
    } else {
      mouseButton(true, 100, 200);
      mouseButton(false, 100, 200);
    }
    // The up event has already been polled in this frame, yet the pointer must read as held, with
    // the release put off to the next frame. Otherwise code that samples once a frame would miss
    // the tap.
    host.step();
    EXPECT_TRUE(host.input().pointerPressed());
    EXPECT_TRUE(host.input().pointerHeld());
    host.step();
    EXPECT_FALSE(host.input().pointerHeld());
    EXPECT_TRUE(host.input().pointerReleased());
    // One more frame lets the release edge pass before the other device is tried on the same host.
    host.step();
  }
}

TEST_F(WindowInput, AFingerPositionLandsInDrawablePixels) {
  Vector2 px = host.drawableSize();
  // The larger SDL id goes down first, so the small ids checked below follow arrival order, not
  // numeric order.
  finger(SDL_FINGERDOWN, 0.25f, 0.75f, 1, 12345);
  finger(SDL_FINGERDOWN, 0.9f, 0.1f, 1, 999);
  host.step();
  ASSERT_EQ(host.input().touchCount(), 2);
  const Touch& t = host.input().touch(0);
  EXPECT_EQ(t.fingerId, 0);  // small ids, whatever SDL's are
  EXPECT_EQ(host.input().touch(1).fingerId, 1);
  EXPECT_FLOAT_EQ(t.position.x, 0.25f * px.x);
  // The y axis is flipped: 0.75 from the top is 0.25 from the bottom, which is 240 of 960 pixels.
  EXPECT_FLOAT_EQ(t.position.y, 0.25f * px.y);
  EXPECT_EQ(host.input().pointerPosition(), t.position);  // the first finger drives the pointer
  finger(SDL_FINGERMOTION, 0.5f, 0.5f, 1, 12345);
  host.step();
  EXPECT_FLOAT_EQ(host.input().touch(0).position.x, 0.5f * px.x);
  EXPECT_EQ(host.input().touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(host.input().screenSize(), px);
}

TEST_F(WindowInput, KeysDriveTheNamedAxesAndButtons) {
  key(true, SDL_SCANCODE_A);
  key(true, SDL_SCANCODE_LCTRL);
  host.step();
  EXPECT_TRUE(host.input().keyPressed(Key::A));
  EXPECT_FLOAT_EQ(host.input().axis("Horizontal"), -1.0f);
  EXPECT_TRUE(host.input().button("Fire1"));
  // The axis must be back at exactly 0 in the very next frame, so no smoothing is involved.
  key(false, SDL_SCANCODE_A);
  key(true, SDL_SCANCODE_UP);
  host.step();
  EXPECT_FLOAT_EQ(host.input().axis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(host.input().axis("Vertical"), 1.0f);
  EXPECT_EQ(host.input().platform(), RuntimePlatform::DesktopTestHost);
}

TEST_F(WindowInput, WindowEventsBecomeApplicationNotifications) {
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_MINIMIZED);
  host.step();
  EXPECT_TRUE(host.paused());
  // Taken after the frame that handled the pause, so the three frames that follow must leave it
  // exactly equal.
  double t = host.runtime().clock().time;
  host.step(3);
  EXPECT_EQ(host.runtime().clock().time, t);  // a paused game does not advance game time
  window(SDL_WINDOWEVENT_RESTORED);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  host.step();
  EXPECT_FALSE(host.paused());
  EXPECT_EQ(journal.events, (std::vector<std::string>{"blur", "paused", "resumed", "focus"}));
}

TEST_F(WindowInput, ClosingTheWindowQuitsOnceAndEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Both requests are queued before the loop starts. The single "quit" entry shows that the second
  // one adds no further notification.
  push(quit);
  window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(host.run(100), 1);
  EXPECT_FALSE(host.running());
  EXPECT_EQ(journal.events, std::vector<std::string>{"quit"});
}

TEST_F(WindowInput, TheFrameRateGoalIsTheGamesRequestOrSixty) {
  EXPECT_EQ(host.frameRateGoal(), 60);
  host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, &host.surface());
  setTargetFrameRate(30);
  EXPECT_EQ(host.frameRateGoal(), 30);
}

TEST_F(WindowInput, TheWindowSurfaceDrawsAtTheDrawableSize) {
  Renderer& r = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, &host.surface());
  Camera& cam = host.runtime().createObject("camera").addComponent<Camera>();
  // Nothing else is in the scene, so the clear colour fills the frame and any pixel can stand for
  // it.
  cam.clear = CameraClear::SolidColor;
  cam.backgroundColor = Color(0, 1, 0);
  host.step();
  RenderImage img = r.readPixels();
  EXPECT_EQ(img.width, static_cast<int>(host.drawableSize().x));
  EXPECT_EQ(img.height, static_cast<int>(host.drawableSize().y));
  EXPECT_EQ(img.width, 540);
  EXPECT_EQ(img.height, 960);
  EXPECT_GT(img.pixel(270, 480).g, 0.95f);
}

TEST(VisibleWindow, ReadsBackTheLastFrameItShowed) {
  // This host uses the default options, not the fixture's offscreen ones, so it needs a display to
  // open on.
  WindowHost host{HostOptions{}, WindowOptions{}};
  ASSERT_TRUE(host.surface().visible());
  Renderer& r = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, &host.surface());
  Camera& cam = host.runtime().createObject("camera").addComponent<Camera>();
  cam.clear = CameraClear::SolidColor;
  // Two colours in turn expose a stale read: if the image were one frame behind, the second pass
  // would still find green. GL leaves the back buffer undefined after a swap, so the read must not
  // depend on it.
  for (Color c : {Color(0, 1, 0), Color(1, 0, 0)}) {
    cam.backgroundColor = c;
    host.step();
    RenderImage img = r.readPixels();
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    EXPECT_NEAR(img.pixel(270, 480).r, c.r, 0.02f);
    EXPECT_NEAR(img.pixel(270, 480).g, c.g, 0.02f);
  }
}

}  // namespace

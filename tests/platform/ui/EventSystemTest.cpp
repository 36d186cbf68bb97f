/*
 * Drives scripted mouse and touch input through a headless host and checks which widget is hit,
 * which buttons click and what game code sees on the same frame. A test places widgets in canvas
 * pixels, converts a point to screen pixels for the script, then steps the host so the input is
 * processed. A probe component samples the pointer state during those steps, and button counters
 * or handlers record the clicks. Scripted input has no effect on these records until a step runs,
 * so the number of steps decides which sample belongs to the press.
 */
#include <vector>

#include "UiFixture.h"
#include "platform/content/TypeRegistry.h"

using namespace sky;
using namespace sky::test;

namespace {

// Reads the input the way the power gauge does, in the per-frame phase.
struct Probe : Component {
  SKY_COMPONENT(Probe)
  std::vector<bool> pointerOver, fingerOver, held;
  // The finger id asked about from the next frame on; tests change it between steps.
  int finger = 0;
  // Adds one sample per frame to each record, so index 0 is the first frame and back() the latest.
  void onFrame() override {
    pointerOver.push_back(Input::pointerOverWidget());
    fingerOver.push_back(Input::pointerOverWidget(finger));
    held.push_back(Input::pointerHeld());
  }
};

// Members are initialised in this order and depend on it: the UI system needs the host's input,
// the builder needs the canvas, and all need the runtime.
struct EventSystem : ::testing::Test {
  HeadlessHost host;
  UiSystem& ui = host.runtime().install<UiSystem>(host.input(), false);
  Canvas& canvas = makeCanvas(host.runtime());
  UiBuilder build{host.runtime(), canvas};
  Probe& probe = host.runtime().createObject("probe").addComponent<Probe>();
  // The screen is 540x960: canvas pixels are twice screen pixels.
  static Vector2 screen(Vector2 canvasPoint) { return canvasPoint * 0.5f; }
};

TEST_F(EventSystem, APressOverAButtonClicksItOnceAndIsOverAWidget) {
  Button& b = build.button("buy", {540, 300}, {300, 120});
  host.step();
  host.script().press(screen({560, 310}));
  host.step();
  EXPECT_TRUE(probe.held.back());
  EXPECT_TRUE(probe.pointerOver.back());  // the press frame: the gauge must not take this tap
  EXPECT_EQ(b.clickCount(), 0);           // a click waits for the release
  host.script().release();
  // More frames than a click needs, so a repeated click would show in the count.
  host.step(5);
  EXPECT_EQ(b.clickCount(), 1);
}

// The button spans x 390 to 690 and y 240 to 360, so 695 misses by 5 canvas pixels. A button that
// is not interactable still covers what is beneath it: the pointer is over a widget, but nothing
// clicks.
TEST_F(EventSystem, OverWidgetAndClickByPlace) {
  struct Case {
    const char* what;
    Vector2 at;
    bool interactable;
    bool over;
    int clicks;
  } cases[] = {
      {"inside", {400, 250}, true, true, 1},
      {"outside", {900, 1500}, true, false, 0},
      {"just outside the right edge", {695, 300}, true, false, 0},
      {"inside, not interactable", {540, 300}, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case starts the samples and click counts afresh, so index 0 is the frame
    // of that case's press.
    HeadlessHost h;
    h.runtime().install<UiSystem>(h.input(), false);
    UiBuilder b{h.runtime(), makeCanvas(h.runtime())};
    Button& button = b.button("buy", {540, 300}, {300, 120});
    button.interactable = c.interactable;
    Probe& p = h.runtime().createObject("probe").addComponent<Probe>();
    h.script().tap(screen(c.at));
    h.step(4);
    ASSERT_GE(p.pointerOver.size(), 1u);
    EXPECT_EQ(p.pointerOver[0], c.over);
    EXPECT_EQ(button.clickCount(), c.clicks);
  }
}

// A click needs the press and the release on the same button. Here the pointer goes down on one
// and up on the other, so neither may count it.
TEST_F(EventSystem, ReleasingOffTheButtonOrOnAnotherDoesNotClick) {
  Button& a = build.button("a", {300, 300}, {200, 100});
  Button& b = build.button("b", {800, 300}, {200, 100});
  host.script().press(screen({300, 300}));
  host.step();
  host.script().moveTo(screen({800, 300}));
  host.script().release();
  host.step(2);
  EXPECT_EQ(a.clickCount(), 0);
  EXPECT_EQ(b.clickCount(), 0);
}

TEST_F(EventSystem, TheTopmostWidgetTakesTheClickAndAPlainImageBlocksTheOneBelow) {
  Button& below = build.button("below", {540, 960}, {400, 400});
  Button& above = build.button("above", {540, 960}, {200, 200});  // later sibling: drawn on top
  host.script().tap(screen({540, 960}));
  host.step(3);
  EXPECT_EQ(above.clickCount(), 1);
  EXPECT_EQ(below.clickCount(), 0);

  // Moving the lower one last puts it on top.
  below.transform().setAsLastSibling();
  // Counts run on from the first tap, so the button now beneath must stay at 1 while the raised
  // one goes from 0 to 1.
  host.script().tap(screen({540, 960}));
  host.step(3);
  EXPECT_EQ(below.clickCount(), 1);
  EXPECT_EQ(above.clickCount(), 1);

  // A cover image over both catches the press: over a widget, nothing clicked.
  build.image("cover", {540, 960}, {600, 600}, Color(0, 0, 0, 0.5f));
  host.script().tap(screen({540, 960}));
  host.step(3);
  // Three frames were stepped, so the third sample from the end is the press frame. The cover is
  // half transparent and has no button, yet it still takes the pointer.
  EXPECT_TRUE(probe.pointerOver[probe.pointerOver.size() - 3]);
  EXPECT_EQ(below.clickCount(), 1);
  EXPECT_EQ(above.clickCount(), 1);
}

// Images take the pointer by default and texts do not. An inactive object and a disabled component
// are two separate ways to hide a widget, and both must drop it from the hit test.
TEST_F(EventSystem, TextsLetThePointerThroughUnlessAskedAndHiddenWidgetsDoNotCount) {
  Text& label = build.box("label", {540, 1500}, {400, 100}).addComponent<Text>();
  label.text = "Strength (3)";
  Image& hidden = build.image("hidden", {540, 500}, {400, 100});
  hidden.object().setActive(false);
  Image& off = build.image("off", {540, 700}, {400, 100});
  off.setEnabled(false);
  host.step();
  // Hovering is enough here, with no press. The step is needed because the probe samples once per
  // frame.
  auto overAt = [&](Vector2 canvasPoint) {
    host.script().moveTo(screen(canvasPoint));
    host.step();
    return probe.pointerOver.back();
  };
  EXPECT_FALSE(overAt({540, 1500}));
  label.takesPointer = true;
  EXPECT_TRUE(overAt({540, 1500}));
  EXPECT_FALSE(overAt({540, 500}));
  EXPECT_FALSE(overAt({540, 700}));
}

TEST_F(EventSystem, ATouchThatBeginsOnAWidgetIsOverAWidgetByItsFingerId) {
  build.button("icon", {200, 200}, {200, 200});
  // An id other than 0 shows that the lookup goes by finger id and not by position in the list of
  // touches.
  probe.finger = 7;
  host.script().touchBegin(7, screen({200, 200}));
  host.step();
  EXPECT_TRUE(probe.fingerOver.back());
  EXPECT_TRUE(probe.pointerOver.back());  // the first finger drives the pointer
  host.script().touchEnd(7);
  host.step();

  host.script().touchBegin(7, screen({800, 1400}));
  host.step();
  EXPECT_FALSE(probe.fingerOver.back());
  // A finger id that is not down is over nothing.
  probe.finger = 3;
  // Finger 7 is still down at this point, so asking for 3 must not fall back to another touch.
  host.step();
  EXPECT_FALSE(probe.fingerOver.back());
}

// A touch also drives the pointer, so the same tap could arrive by two routes. It must still be
// counted once.
TEST_F(EventSystem, ATapOnAButtonByTouchClicksItOnce) {
  Button& b = build.button("icon", {200, 200}, {200, 200});
  host.script().touchBegin(1, screen({210, 190}));
  host.step();
  host.script().touchEnd(1);
  host.step(3);
  EXPECT_EQ(b.clickCount(), 1);
}

TEST_F(EventSystem, APanelMovedToMinus1500IsOffScreenAndTakesNoInput) {
  SceneObject& panel = build.box("bottomPanel", {540, 200}, {1080, 400});
  Button& buy = build.button("buy", {540, 200}, {300, 120}, &panel.transform());
  // Moving the panel carries the button along. Both had the same centre, so the button lands at y
  // -1500 too, and the tap at its old place finds nothing.
  panel.transform().setPosition({540, -1500, 0});
  EXPECT_FLOAT_EQ(buy.transform().position().y, -1500);
  host.script().tap(screen({540, 200}));
  host.step(3);
  EXPECT_FALSE(probe.pointerOver[0]);
  EXPECT_EQ(buy.clickCount(), 0);
}

// Receives the bound call and keeps the arguments, which shows both how often it was called and
// with what.
struct Shop : Component {
  SKY_COMPONENT(Shop)
  std::vector<int> selected;
  void OnUpgradeCategoryIconClicked(int index) { selected.push_back(index); }
};

TEST_F(EventSystem, AClickCallsTheBoundMethodWithItsArgument) {
  // The binding holds the method's name as text, so the method has to be registered under that
  // name before the click looks it up.
  types().component<Shop>().method("OnUpgradeCategoryIconClicked", &Shop::OnUpgradeCategoryIconClicked);
  Shop& shop = host.runtime().createObject("UIController").addComponent<Shop>();
  Button& icon = build.button("icon2", {540, 300}, {200, 200});
  icon.onClick = Binding{Ref<Component>(&shop), "OnUpgradeCategoryIconClicked", 2};
  host.script().tap(screen({540, 300}));
  host.step(3);
  EXPECT_EQ(shop.selected, std::vector<int>{2});
}

// The throwing handler is added first, so the second one runs only if the exception is caught
// around the single handler and not around the whole click.
TEST_F(EventSystem, ClickHandlersThatThrowAreReportedAndTheFrameGoesOn) {
  Button& b = build.button("buy", {540, 300}, {300, 120});
  int after = 0;
  b.addClickHandler([] { throw MissingObjectError("upgradeButton is gone"); });
  b.addClickHandler([&] { ++after; });
  host.script().tap(screen({540, 300}));
  host.step(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(b.clickCount(), 1);
}

}  // namespace

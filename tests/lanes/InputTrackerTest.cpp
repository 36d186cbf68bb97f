// The steering value of the input tracker through a drag, a reversal, a hold and a release.
#include <gtest/gtest.h>

#include "lanes/InputTracker.h"
#include "platform/host/Host.h"

using namespace skytoss;
using sky::Vector2;

namespace {

struct InputTrackerTest : ::testing::Test {
  sky::HeadlessHost host;
  InputTracker* tracker = nullptr;
  void SetUp() override {
    InputTracker::_X = 0;
    host.input().setScreenSize({1080, 1920});
    auto& obj = host.runtime().createObject("tracker");
    // Authored values are set before creation when a scene loads; a batch does the same here.
    host.runtime().beginBatch();
    tracker = &obj.addComponent<InputTracker>();
    tracker->inputAccArea = 0.5f;
    host.runtime().endBatch();
    host.step();
  }
};

}  // namespace

TEST_F(InputTrackerTest, DragReversalHoldAndRelease) {
  EXPECT_FLOAT_EQ(tracker->screenWidth, 1080);
  EXPECT_FLOAT_EQ(tracker->inputAccHalfArea, 270);

  enum Act { Press, Move, Hold, Release };
  struct Frame { Act act; float x; float X; InputTracker::MoveDir dir; float origin; };
  using D = InputTracker::MoveDir;
  const Frame frames[] = {
      {Press, 500, 0, D::still, 500},
      {Move, 635, 0.5f, D::right, 500},
      {Move, 770, 1.0f, D::right, 500},  // exactly inputAccHalfArea from the origin
      {Move, 900, 1.0f, D::right, 500},  // further keeps 1
      {Move, 890, 1.0f, D::left, 890},   // the reversal restarts the origin and keeps the value
      {Move, 836, -0.2f, D::left, 890},
      {Hold, 836, -0.14f, D::left, 890},  // 70 %
      {Hold, 836, -0.098f, D::left, 890},  // 49 %
      {Hold, 836, -0.0686f, D::left, 890},  // 34.3 %
      {Move, 900, -0.0686f, D::right, 900},  // a reversal after a hold: origin at the new pointer
      {Move, 954, 0.2f, D::right, 900},
      {Release, 954, 0, D::right, 900},  // release zeroes at once and keeps the direction
      {Press, 300, 0, D::still, 300},
  };
  int i = 0;
  for (const Frame& f : frames) {
    switch (f.act) {
      case Press: host.script().press({f.x, 100}); break;
      case Move: host.script().moveTo({f.x, 100}); break;
      case Hold: break;
      case Release: host.script().release(); break;
    }
    host.step();
    EXPECT_NEAR(InputTracker::_X, f.X, 1e-5f) << "frame " << i;
    EXPECT_EQ(tracker->moveDir, f.dir) << "frame " << i;
    EXPECT_FLOAT_EQ(tracker->inputOriginRef, f.origin) << "frame " << i;
    ++i;
  }
}

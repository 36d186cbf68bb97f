#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/host/Host.h"

using namespace sky;

namespace {

struct Runner : Component {
  SKY_COMPONENT(Runner)
  std::vector<std::pair<int, float>> marks;  // step, game time
  void mark(int step) { marks.push_back({step, Time::time()}); }
};

Sequence timed(Runner& r) {
  r.mark(0);
  co_await wait(0.5f);
  r.mark(1);
  co_await nextFrame();
  r.mark(2);
  co_await wait(1.0f);
  r.mark(3);
}

Sequence unscaled(Runner& r) {
  co_await waitUnscaled(1.0f);
  r.mark(1);
}

Sequence forever(Runner& r) {
  for (int i = 0;; ++i) {
    r.mark(i);
    co_await nextFrame();
  }
}

Sequence nested(Runner& r) {
  r.mark(0);
  co_await timed(r);
  r.mark(10);
}

Sequence failing(Runner& r) {
  co_await nextFrame();
  throw IndexOutOfRangeError("index 7 is out of range");
}

}  // namespace

TEST(Sequences, WaitsFollowGameTimeAndTheTimeScale) {
  HeadlessHost host({.frameTime = 0.01f});
  Runner& r = host.runtime().createObject("r").addComponent<Runner>();
  Time::setScale(0.5f);
  r.startSequence(timed(r));
  EXPECT_EQ(r.marks.size(), 1u);  // runs at once up to its first wait
  host.runFor(0.99f);
  EXPECT_EQ(r.marks.size(), 1u);  // 0.99 s real = 0.495 s game
  host.step();
  ASSERT_EQ(r.marks.size(), 2u);
  EXPECT_NEAR(r.marks[1].second, 0.5f, 0.006f);
  host.step();
  EXPECT_EQ(r.marks.size(), 3u);
  host.runFor(2.05f);
  ASSERT_EQ(r.marks.size(), 4u);
  EXPECT_NEAR(r.marks[3].second - r.marks[2].second, 1.0f, 0.006f);
}

TEST(Sequences, UnscaledWaitsRunWhileTimeIsStopped) {
  HeadlessHost host({.frameTime = 0.02f});
  Runner& r = host.runtime().createObject("r").addComponent<Runner>();
  Time::setScale(0.0f);
  r.startSequence(unscaled(r));
  r.startSequence(timed(r));
  host.runFor(1.02f);
  ASSERT_EQ(r.marks.size(), 2u);  // the scaled one is still at its first wait
  EXPECT_EQ(r.marks[1].first, 1);
  EXPECT_EQ(Time::time(), 0.0f);
}

TEST(Sequences, DeactivatingOrDestroyingTheOwnerStopsThem) {
  HeadlessHost host;
  Runtime& rt = host.runtime();
  SceneObject& o = rt.createObject("o");
  Runner& r = o.addComponent<Runner>();
  r.startSequence(forever(r));
  host.step(3);
  size_t seen = r.marks.size();
  o.setActive(false);
  o.setActive(true);
  host.step(3);
  EXPECT_EQ(r.marks.size(), seen);
  EXPECT_EQ(rt.sequences().count(), 0u);

  r.startSequence(forever(r));
  EXPECT_EQ(rt.sequences().count(), 1u);
  rt.destroyNow(o);
  EXPECT_EQ(rt.sequences().count(), 0u);
  host.step(2);
}

TEST(Sequences, NestedSequenceRunsAsOneStep) {
  HeadlessHost host({.frameTime = 0.1f});
  Runner& r = host.runtime().createObject("r").addComponent<Runner>();
  r.startSequence(nested(r));
  host.runFor(3.0f);
  std::vector<int> steps;
  for (auto& m : r.marks) steps.push_back(m.first);
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 1, 2, 3, 10}));
}

TEST(Sequences, EndOfFrameAndConditions) {
  HeadlessHost host;
  Runner& r = host.runtime().createObject("r").addComponent<Runner>();
  bool flag = false;
  auto seq = [](Runner& r, bool& flag) -> Sequence {
    co_await endOfFrame();
    r.mark(1);
    co_await waitUntil([&flag] { return flag; });
    r.mark(2);
  };
  r.startSequence(seq(r, flag));
  EXPECT_TRUE(r.marks.empty());
  host.step();
  EXPECT_EQ(r.marks.size(), 1u);
  host.step(5);
  EXPECT_EQ(r.marks.size(), 1u);
  flag = true;
  host.step();
  EXPECT_EQ(r.marks.size(), 2u);
}

TEST(Sequences, AThrowingStepIsLoggedWithTheOwner) {
  Log::clear();
  HeadlessHost host;
  Runner& r = host.runtime().createObject("Thrower").addComponent<Runner>();
  r.startSequence(failing(r));
  host.step(3);
  auto errors = Log::errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Runner on 'Thrower'"), std::string::npos) << errors[0];
  EXPECT_EQ(host.runtime().sequences().count(), 0u);
}

TEST(RepeatingCalls, FireOnScheduleUntilCancelled) {
  HeadlessHost host({.frameTime = 0.1f});
  Runner& r = host.runtime().createObject("r").addComponent<Runner>();
  int calls = 0;
  r.repeatEvery(1.0f, 2.0f, [&] { ++calls; });
  host.runFor(0.85f);
  EXPECT_EQ(calls, 0);
  host.runFor(0.1f);
  EXPECT_EQ(calls, 1);
  host.runFor(4.0f);
  EXPECT_EQ(calls, 3);
  r.cancelRepeating();
  host.runFor(4.0f);
  EXPECT_EQ(calls, 3);
}

TEST(Clock, FrameTimeIsCappedAndPhysicsStepsAreFixed) {
  HeadlessHost host({.frameTime = 1.0f});
  host.step();
  EXPECT_NEAR(Time::delta(), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(host.physicsSteps(), 16);  // 0.333 s of 0.02 s steps
  Time::setScale(0.0f);
  host.step();
  EXPECT_EQ(host.physicsSteps(), 16);
}

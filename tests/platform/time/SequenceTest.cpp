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

namespace {

struct Journal : Component {
  SKY_COMPONENT(Journal)
  std::vector<std::pair<int, int64_t>> log;  // sequence, frame it resumed in
  bool flag = false;
};

// Sequence `n` waits in one of several ways, a few times over, writing when it resumes.
Sequence waiter(Journal& j, int n) {
  for (int round = 0; round < 3; ++round) {
    switch ((n + round) % 5) {
      case 0: co_await wait(0.05f * static_cast<float>(n % 7)); break;
      case 1: co_await nextFrame(); break;
      case 2: co_await endOfFrame(); break;
      case 3: co_await waitUnscaled(0.03f * static_cast<float>(n % 4)); break;
      default: co_await waitUntil([&j] { return j.flag; }); break;
    }
    j.log.push_back({n, Time::frameCount()});
  }
}

Sequence raiseFlag(Journal& j) {
  co_await wait(0.2f);
  j.flag = true;
  j.log.push_back({-1, Time::frameCount()});
}

}  // namespace

// Whatever each waits for, the sequences due in a frame resume in the order they were started, each
// in the first frame its wait allows, and a condition sees what a sequence before it did that frame.
TEST(Sequences, DueSequencesResumeInStartOrderWhenTheirWaitIsOver) {
  HeadlessHost host({.frameTime = 0.02f});
  Journal& j = host.runtime().createObject("j").addComponent<Journal>();
  j.startSequence(raiseFlag(j));
  for (int n = 0; n < 40; ++n) j.startSequence(waiter(j, n));
  SequenceId stopped = j.startSequence(waiter(j, 99));  // 99 % 5 == 4: waits for the flag
  j.stopSequence(stopped);
  const float frames[] = {0.02f, 0.3f, 0.001f, 1.0f / 60, 0.0f, 0.1f, 1.0f / 3, 0.05f};
  for (int i = 0; i < 60; ++i) host.frame(frames[i % 8]);
  EXPECT_EQ(host.runtime().sequences().count(), 0u);
  // Every sequence resumed three times, and none resumed after it was stopped.
  std::vector<int> rounds(40, 0);
  for (auto [n, frame] : j.log)
    if (n >= 0) {
      ASSERT_LT(n, 40);
      ++rounds[static_cast<size_t>(n)];
    }
  for (int n = 0; n < 40; ++n) EXPECT_EQ(rounds[static_cast<size_t>(n)], 3) << n;
  // Within a frame's pass, start order: the flag raiser (started first) comes before the
  // conditions it releases in that same frame.
  int64_t flagFrame = -1;
  for (auto [n, frame] : j.log)
    if (n == -1) flagFrame = frame;
  ASSERT_GT(flagFrame, 0);
  bool sawRelease = false;
  for (auto [n, frame] : j.log)
    if (n >= 0 && (n + 0) % 5 == 4 && frame == flagFrame) sawRelease = true;
  EXPECT_TRUE(sawRelease);
  // A frame has two passes (frame, then end of frame), each in start order: its journal is at most
  // two rising runs.
  for (size_t i = 0; i < j.log.size();) {
    size_t k = i + 1;
    int descents = 0;
    for (; k < j.log.size() && j.log[k].second == j.log[i].second; ++k)
      if (j.log[k].first < j.log[k - 1].first) ++descents;
    EXPECT_LE(descents, 1) << "frame " << j.log[i].second;
    i = k;
  }
}

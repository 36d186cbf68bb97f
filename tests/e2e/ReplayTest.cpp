// Replays of whole level plays on the shipped content: recorded from the bot, played back exactly.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "e2e/ReplayPlayback.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/store/SettingsStore.h"

namespace skytoss::testing {
namespace {

// Records sessions, plays them back on a fresh headless host and compares the state digests frame
// by frame. A recording is made on one host, which must be gone before playback builds its own,
// because only one game can live in the process at a time. The digests of a playback are then held
// against those stored in the replay, beside the difference the player itself reports. Other tests
// alter the input or the seed to see that a difference is found, or verify a replay through the
// command line program.
class ReplayTest : public GameTest {
 protected:
  /// One bot level play of `level` from a fresh start, recorded.
  sky::Replay record(int level, uint64_t seed = 7) {
    openGame(seed);
    sky::SettingsStore::current().setInt("start", 1);  // past the first-run seeding
    sky::SettingsStore::current().setInt("SCENEX", level);
    // Attached before the loader starts, so the replay covers the loading of the level as well as
    // its play.
    sky::ReplayRecorder recorder(*host, {SKYTOSS_VERSION, SKYTOSS_SOURCE_CONTENT, "test", 0});
    startAtLoader();
    BotOptions options;
    options.seed = seed;
    Bot bot(*host, options);
    const LevelPlayReport r = bot.playOne();
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_TRUE(r.finished) << r.failure;
    EXPECT_EQ(r.sceneIndex, level);
    sky::Replay replay = recorder.finish();
    host.reset();  // the game's singletons allow one game per process at a time
    return replay;
  }

  // digests holds one entry more than there are frames: entry 0 is the state after the start,
  // entry n the state after frame n. difference stays empty when the playback matched.
  struct Playback {
    std::vector<uint64_t> digests;
    std::optional<sky::ReplayDifference> difference;
  };

  /// Plays `replay` on a host of its own, as `skytoss replay` does.
  static Playback play(const sky::Replay& replay) {
    ReplayPlayback playback(replay);
    sky::ReplayPlayer& player = *playback.player;
    Playback out;
    out.digests.push_back(player.lastDigest());
    while (player.playFrame()) out.digests.push_back(player.lastDigest());
    // Copied out because the player is destroyed when this function returns.
    if (player.difference()) out.difference = *player.difference();
    return out;
  }

  // Laid out like Playback::digests, with the setup digest first, so the two vectors compare
  // directly: 300 frames give 301 entries.
  static std::vector<uint64_t> recordedDigests(const sky::Replay& r) {
    std::vector<uint64_t> d{r.setup.digest};
    for (const sky::ReplayFrame& f : r.frames) d.push_back(f.digest);
    return d;
  }
};

TEST_F(ReplayTest, EveryShippedLevelPlaysBackIdenticallyAtEveryFrame) {
  for (int level = 1; level <= levelSceneCount(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const sky::Replay replay = record(level);
    // Keeps the comparisons below from passing on a recording that ended almost at once.
    ASSERT_GT(replay.frames.size(), 300u);
    // What is written is what is read.
    EXPECT_EQ(sky::Replay::decode(replay.encode(), "memory").frames, replay.frames);
    const Playback p = play(replay);
    // The message is evaluated only when the check fails, so the empty optional is not
    // dereferenced on success.
    EXPECT_FALSE(p.difference) << p.difference->describe();
    EXPECT_EQ(p.digests, recordedDigests(replay));
  }
}

TEST_F(ReplayTest, TheSameReplayTwiceInOneProcessGivesTheSameDigests) {
  const sky::Replay replay = record(2, 11);
  // The first playback has torn down its host before the second begins. State left behind in the
  // process by the first would show up as differing digests.
  const Playback first = play(replay), second = play(replay);
  EXPECT_EQ(first.digests, second.digests);
  EXPECT_FALSE(second.difference) << second.difference->describe();
}

TEST_F(ReplayTest, ADifferentInputOrSeedIsFoundAtTheFrameItChangesAndTracedToObjects) {
  const sky::Replay replay = record(1);
  // The tap that stops the gauge, made five frames later: a different power, a different flight.
  using Kind = sky::InputEvent::Kind;
  // Zero also means "not found yet", so the search ends at the first press after frame 0, and the
  // assertion below catches a replay without one.
  size_t tap = 0;
  for (size_t i = 0; i < replay.frames.size() && !tap; ++i)
    for (const sky::InputEvent& e : replay.frames[i].events)
      if (e.kind == Kind::MouseDown) tap = i;
  ASSERT_GT(tap, 0u);
  sky::Replay late = replay;
  // With the press at index 100, it moves to 105 and the release from 101 to 106, so the tap keeps
  // its length.
  for (size_t i : {tap + 1, tap}) {  // the release comes a frame after the press
    auto& from = late.frames[i].events;
    auto& to = late.frames[i + 5].events;
    for (auto it = from.begin(); it != from.end();) {
      if (it->kind == Kind::MouseDown || it->kind == Kind::MouseUp) {
        to.push_back(*it);
        // erase returns the element after the removed one, so the iterator advances by itself only
        // when nothing was erased.
        it = from.erase(it);
      } else {
        ++it;
      }
    }
  }
  const Playback p = play(late);
  ASSERT_TRUE(p.difference);
  // Frames count from 1: frame index i is frame i + 1.
  EXPECT_GE(p.difference->frame, static_cast<int64_t>(tap + 1));
  // For a press at index 100 the difference must be found in frames 101 to 103, soon after the
  // missing press and before the delayed one at frame 106.
  EXPECT_LE(p.difference->frame, static_cast<int64_t>(tap + 3));
  EXPECT_NE(p.difference->lanes.find("transforms"), std::string::npos) << p.difference->describe();
  EXPECT_FALSE(p.difference->objects.empty()) << p.difference->describe();

  sky::Replay reseeded = replay;
  // Only the seed changes; the input and the recorded digests stay, so the difference has to come
  // from the random numbers.
  reseeded.seed += 1;
  const Playback q = play(reseeded);
  ASSERT_TRUE(q.difference);
  EXPECT_NE(q.difference->lanes.find("random numbers"), std::string::npos) << q.difference->describe();
}

TEST_F(ReplayTest, IrregularFramesQuickTapsAndFocusChangesPlayBackExactly) {
  // Frames from 1 ms to past the largest step, taps that begin and end inside one frame, a lost focus.
  openGame(3);
  sky::SettingsStore::current().setInt("start", 1);
  sky::ReplayRecorder recorder(*host, {SKYTOSS_VERSION, SKYTOSS_SOURCE_CONTENT, "irregular", 0});
  startAtLoader();
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> frame(0.001f, 0.4f);
  const sky::Vector2 centre = host->input().screenSize() * 0.5f;
  for (int i = 0; i < 600; ++i) {
    // True at frames 50, 147, 244, 341, 438 and 535: six taps, none of them in the stretch without
    // focus from 300 to 304.
    if (i % 97 == 50) {
      host->script().press(centre);
      host->script().release();
    }
    if (i == 300) host->notifyFocus(false);
    if (i == 305) host->notifyFocus(true);
    host->frame(frame(rng));
  }
  const sky::Replay replay = recorder.finish();
  host.reset();
  const Playback p = play(replay);
  EXPECT_FALSE(p.difference) << p.difference->describe();
  EXPECT_EQ(p.digests, recordedDigests(replay));
}

TEST_F(ReplayTest, ASessionInAWindowPlaysBackOnAHeadlessHost) {
  // The sound library's device probing leaves worker threads that crash the leak checker's stop at exit;
  // its silent output keeps the window host whole without them.
  setenv("ALSOFT_DRIVERS", "null", 1);
  sky::HostOptions o;
  o.dataDir = data.str();
  o.contentDir = SKYTOSS_SOURCE_CONTENT;
  o.frameTime = 1.0f / 30.0f;
  sky::WindowOptions w;
  w.offscreen = true;
  auto window = makeWindowGameHost(o, w);
  window->runtime().makeCurrent();
  sky::ReplayRecorder recorder(*window, {SKYTOSS_VERSION, SKYTOSS_SOURCE_CONTENT, "window", 0});
  sky::SceneManager::current().loadSceneNow(0);
  // SDL copies the event into its queue, so the local one may go out of scope. A return of 1 means
  // it was queued.
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto finger = [&](Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 4;
    // SDL gives finger positions as fractions of the window, from 0 to 1.
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  };
  auto windowEvent = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
  };
  for (int i = 0; i < 400; ++i) {
    if (i == 120) finger(SDL_FINGERDOWN, 0.5f, 0.7f);
    if (i == 121) finger(SDL_FINGERUP, 0.5f, 0.7f);
    if (i == 200) windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (i == 210) windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    if (i == 230) windowEvent(SDL_WINDOWEVENT_RESTORED);
    if (i == 231) windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // A drag over 40 steps: down at x 0.3, then 0.01 further each step, and up at 0.69.
    if (i >= 260 && i < 300) finger(i == 260 ? SDL_FINGERDOWN : i == 299 ? SDL_FINGERUP : SDL_FINGERMOTION, 0.3f + 0.01f * (i - 260), 0.6f);
    window->step();
  }
  const sky::Replay replay = recorder.finish();
  window.reset();
  auto count = [&](sky::InputEvent::Kind k) {
    int n = 0;
    for (const sky::ReplayFrame& f : replay.frames)
      for (const sky::InputEvent& e : f.events) n += e.kind == k;
    return n;
  };
  // The tap at step 120 and the drag at step 260 each begin one touch; minimising and restoring
  // account for the two pauses.
  EXPECT_EQ(count(sky::InputEvent::Kind::TouchBegin), 2);
  EXPECT_EQ(count(sky::InputEvent::Kind::Paused), 2);
  EXPECT_GE(count(sky::InputEvent::Kind::Focus), 2);
  const Playback p = play(replay);
  EXPECT_FALSE(p.difference) << p.difference->describe();
  EXPECT_EQ(p.digests, recordedDigests(replay));
}

TEST_F(ReplayTest, TwoProcessesVerifyTheSameReplayToTheSameDigest) {
  const sky::Replay replay = record(3);
  TempDir dir;
  const std::string file = (dir.path / "play.skyreplay").string();
  replay.write(file);
  std::vector<std::string> outputs;
  for (int run = 0; run < 2; ++run) {
    // The quotes keep paths with spaces whole, and 2>&1 brings error output into the pipe so that
    // a failure message can show it.
    const std::string command = std::string(SKYTOSS_BINARY) + " replay '" + file + "' --verify --content '" +
                                SKYTOSS_SOURCE_CONTENT + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    const int status = pclose(pipe);
    // pclose returns a wait status, whose exit code has meaning only if the process ended
    // normally.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("All " + std::to_string(replay.frames.size()) + " frames match"), std::string::npos) << out;
    outputs.push_back(out);
  }
  // The whole output is compared, so anything printed that varies from run to run, such as a
  // duration, would fail this.
  EXPECT_EQ(outputs[0], outputs[1]);
}

}  // namespace
}  // namespace skytoss::testing

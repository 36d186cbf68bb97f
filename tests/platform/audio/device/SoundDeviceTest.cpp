// The sound card path on the sound library's silent output driver, which opens on any machine: a device
// opens on its worker while the voices already play as on the null device, then takes them over.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

using namespace sky;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Set before anything loads the library, which reads its drivers once a process. The silent driver's
// worker threads also end with its device, so none is left for the leak checker's stop at exit.
struct SilentOutput : ::testing::Environment {
  void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 1); }
};
const ::testing::Environment* const silentOutput = ::testing::AddGlobalTestEnvironment(new SilentOutput);

constexpr int Rate = 22050;

std::shared_ptr<AudioClip> tone(float seconds) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * Rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / Rate));
  return AudioClip::fromSamples("tone", Rate, 1, s);
}

double since(SteadyClock::time_point t) { return std::chrono::duration<double>(SteadyClock::now() - t).count(); }

// Waits, within a generous bound, for `done`.
template <class F>
bool waitFor(F done, double seconds = 60) {
  const auto start = SteadyClock::now();
  while (!done()) {
    if (since(start) > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The device's mixer works ahead by a period or so.
constexpr double MixSlack = 0.1;

TEST(SoundDevice, VoicesStartedWhileItOpensGoOnOnTheDeviceFromWhereTheyAre) {
  auto dev = AudioDevice::create(AudioBackend::Device);
  // Nothing has asked for the open yet, so these start on the null side whether or not it is done.
  VoiceHandle music = dev->play(tone(2.0f), {0.5f, 1, true});
  VoiceHandle shot = dev->play(tone(8.0f), {0.8f, 2, false});
  dev->setMasterVolume(0.5f);
  dev->advance(2.5f);  // the music has looped once; the shot is 5 s into its 8
  const auto before = SteadyClock::now();
  ASSERT_TRUE(waitFor([&] { return !dev->opening(); }));
  ASSERT_EQ(dev->backend(), AudioBackend::Device);
  const float shotAt = dev->position(shot), musicAt = dev->position(music);
  const double taken = since(before);
  EXPECT_GE(shotAt, 5.0f - 0.01f);
  EXPECT_LE(shotAt, 5.0 + 2 * (taken + MixSlack));  // pitch 2 carried over
  EXPECT_GE(musicAt, 0.5f - 0.01f);
  EXPECT_LE(musicAt, 0.5 + taken + MixSlack);
  EXPECT_FLOAT_EQ(dev->masterVolume(), 0.5f);

  // The shot plays its last 3 s at pitch 2, not again from its start (4 s) nor not at all.
  const auto switched = SteadyClock::now();
  ASSERT_TRUE(waitFor([&] { dev->advance(0.001f); return !dev->isPlaying(shot); }));
  const double rest = since(switched);
  EXPECT_GE(rest, 1.5 - 2 * MixSlack);
  EXPECT_LT(rest, 3.5);
  // By then the music has passed its end on the device and loops on.
  EXPECT_TRUE(dev->isPlaying(music));
  EXPECT_LT(dev->position(music), 2.0f);
  EXPECT_EQ(dev->playingCount(), 1);
}

TEST(SoundDevice, HandlesFromBeforeTheSwitchStopAndChangeTheirVoicesAfterIt) {
  auto dev = AudioDevice::create(AudioBackend::Device);
  auto clip = tone(30.0f);
  VoiceHandle stoppedBefore = dev->play(clip, {});
  VoiceHandle stoppedAfter = dev->play(clip, {});
  VoiceHandle faster = dev->play(clip, {1, 1, false});
  VoiceHandle quieter = dev->play(clip, {1, 1, false});
  dev->stop(stoppedBefore);
  dev->setVolume(quieter, 0.25f);
  ASSERT_TRUE(waitFor([&] { return !dev->opening(); }));
  ASSERT_EQ(dev->backend(), AudioBackend::Device);
  EXPECT_FALSE(dev->isPlaying(stoppedBefore));  // not brought back by the switch
  EXPECT_EQ(dev->playingCount(), 3);
  dev->stop(stoppedAfter);
  EXPECT_FALSE(dev->isPlaying(stoppedAfter));
  dev->setVolume(quieter, 0);
  EXPECT_TRUE(dev->isPlaying(quieter));  // silent, still playing
  // Pitch set through an old handle reaches the device: 30 s of clip pass in 0.3 s at pitch 100.
  dev->setPitch(faster, 100);
  const auto start = SteadyClock::now();
  ASSERT_TRUE(waitFor([&] { return !dev->isPlaying(faster); }));
  EXPECT_LT(since(start), 15.0);  // at pitch 1 it would take 30 s
  EXPECT_EQ(dev->playingCount(), 1);
}

TEST(SoundDevice, DestroyedWhileItOpensItWaitsForTheWorkerAndClosesWhatItOpened) {
  for (int i = 0; i < 20; ++i) {
    auto dev = AudioDevice::create(AudioBackend::Device);
    dev->play(tone(0.5f), {1, 1, true});
    dev->advance(0.1f);
  }
  // The library is still whole: a device opens and plays.
  auto dev = AudioDevice::create(AudioBackend::Device);
  ASSERT_TRUE(waitFor([&] { return !dev->opening(); }));
  EXPECT_EQ(dev->backend(), AudioBackend::Device);
  VoiceHandle v = dev->play(tone(0.5f), {});
  EXPECT_TRUE(dev->isPlaying(v));
}

}  // namespace

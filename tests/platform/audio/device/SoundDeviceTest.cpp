// The sound card path on the sound library's file writer driver, which opens on any machine and writes
// what the card would play: a device opens on its worker while the voices already play as on the null
// device, then takes them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "support/TempDir.h"

using namespace sky;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int Rate = 22050;     // the clips'
constexpr int OutRate = 44100;  // the device's

// Set before anything loads the library, which reads its drivers and settings once a process. The file
// driver's worker threads also end with its device, so none is left for the leak checker's stop at exit.
struct FileOutput : ::testing::Environment {
  TempDir dir;
  std::filesystem::path wav = dir.path / "heard.wav";
  void SetUp() override {
    const std::string conf = (dir.path / "sound.conf").string();
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = float32\nfrequency = "
                        << OutRate << "\n[wave]\nfile = " << wav.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
};
FileOutput* const output = static_cast<FileOutput*>(::testing::AddGlobalTestEnvironment(new FileOutput));

// The samples the last device wrote, complete once it has closed: mono floats in the data chunk.
std::vector<float> heard() {
  std::ifstream in(output->wav, std::ios::binary);
  const std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = 0;
    std::memcpy(&size, &b[at + 4], 4);
    if (std::memcmp(&b[at], "data", 4) == 0) {
      std::vector<float> x(std::min<size_t>(size, b.size() - at - 8) / sizeof(float));
      std::memcpy(x.data(), &b[at + 8], x.size() * sizeof(float));
      return x;
    }
    at += 8 + size;
  }
  return {};
}

// A constant level, so a gain shows as the level written.
std::shared_ptr<AudioClip> level(float seconds, float value) {
  return AudioClip::fromSamples("level", Rate, 1,
                                std::vector<int16_t>(size_t(seconds * Rate), int16_t(std::lround(value * 32768))));
}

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

TEST(SoundDevice, TheVolumesOfAVoiceAndTheMasterFromBeforeTheSwitchAreHeardAfterIt) {
  auto dev = AudioDevice::create(AudioBackend::Device);
  VoiceHandle v = dev->play(level(10.0f, 0.25f), {0.8f, 1, true});
  dev->setMasterVolume(0.5f);
  ASSERT_TRUE(waitFor([&] { return !dev->opening(); }));
  ASSERT_EQ(dev->backend(), AudioBackend::Device);
  // The file grows as the device mixes, in real time.
  auto mixed = [&](double seconds) {
    std::error_code ec;
    const auto from = std::filesystem::file_size(output->wav, ec);
    return waitFor([&] { return std::filesystem::file_size(output->wav, ec) >= from + seconds * OutRate * sizeof(float); });
  };
  ASSERT_TRUE(mixed(0.3));
  dev->setVolume(v, 1);
  dev->setMasterVolume(1);
  ASSERT_TRUE(mixed(0.3));
  dev.reset();

  const std::vector<float> x = heard();
  auto at = [&](float value) {
    std::vector<size_t> where;
    for (size_t i = 0; i < x.size(); ++i)
      if (std::fabs(x[i] - value) < 1e-3f) where.push_back(i);
    return where;
  };
  const std::vector<size_t> before = at(0.25f * 0.8f * 0.5f), after = at(0.25f);
  ASSERT_GE(before.size(), 0.2 * OutRate) << "the voice's and the master's volume were not both carried over";
  ASSERT_GE(after.size(), 0.2 * OutRate) << "the volumes set after the switch did not reach the device";
  EXPECT_LT(before.back(), after.front());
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

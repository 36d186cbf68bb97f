/*
 * Tests clips, sources and the voice bookkeeping of the audio device, mostly on the Loopback and
 * Null backends, whose time moves only when a test steps the host or renders. A clip built by tone
 * goes to a source or straight to the device; the tests then read back either the rendered
 * samples, measured with soundIn, or the playing state and position. The fixture tests install
 * their device in the runtime before they ask for a source, while the tests of opening and
 * decoding need no host. Expected times follow from the frame length, the clip length and the
 * pitch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "SoundLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"

using namespace sky;

namespace {

constexpr int Rate = 44100;

// A clip made in code, passed through the WAV encoder and decoder as content would be.
std::shared_ptr<AudioClip> tone(float seconds, float hz, float amplitude) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * Rate));
  // A frequency of 0 gives a constant level instead of a sine, which would be silent: amplitude
  // 0.2 makes every sample 6553.
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(
        std::lround(32767 * (hz > 0 ? amplitude * std::sin(2 * M_PI * hz * i / Rate) : amplitude)));
  return AudioClip::fromWav("tone.wav", AudioClip::encodeWav(Rate, 1, s));
}

// The stretch of a rendering that is louder than a threshold. A negative start means that nothing
// was.
struct Span {
  double start = -1, end = -1;  // seconds into the rendered sound
  int crossings = 0;
};
// Finds the first and last sample above the threshold, then counts sign changes between them. The
// threshold keeps near-silence at either side from stretching the span.
Span soundIn(const std::vector<float>& x, float threshold = 0.02f) {
  Span s;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i]) > threshold) {
      if (s.start < 0) s.start = double(i) / Rate;
      // Overwritten at each loud sample, so the last one stands. Quiet samples inside the sound,
      // as at a sine's zero crossings, do not end it.
      s.end = double(i) / Rate;
    }
  // Starts one past the first loud sample because each step looks back at i - 1. The max keeps a
  // start of -1 from being cast to an unsigned index, and the start test then skips the loop.
  for (size_t i = size_t(std::max(0.0, s.start * Rate)) + 1; s.start >= 0 && i <= size_t(s.end * Rate); ++i)
    if ((x[i - 1] < 0) != (x[i] < 0)) ++s.crossings;
  return s;
}

struct Audio : ::testing::Test {
  HostOptions options() {
    HostOptions o;
    // Sixty frames a second, so step(6) is 0.1 s; the times in the tests below rest on this.
    o.frameTime = 1.0f / 60;
    return o;
  }
  HeadlessHost host{options()};
  // The parameter is unused, but it means a test must hold a device before it can ask for a
  // source.
  AudioSource& source(AudioDevice&) {
    SceneObject& o = host.runtime().createObject("fx");
    return o.addComponent<AudioSource>();
  }
};

TEST_F(Audio, LoopbackAClipAtPitchTwoEndsAfterHalfItsLengthAtTwiceItsFrequency) {
  AudioDevice& dev = host.runtime().install(AudioDevice::create(AudioBackend::Loopback));
  AudioSource& fx = source(dev);
  auto clip = tone(0.2f, 500, 0.25f);
  EXPECT_NEAR(clip->length(), 0.2f, 1e-4);
  host.step(6);  // 0.1 s of silence first
  fx.setPitch(2);
  fx.playOnce(clip);
  EXPECT_TRUE(fx.isPlaying());
  // Three frames are 0.05 s, half of the 0.1 s that a 0.2 s clip lasts at pitch 2.
  host.step(3);
  EXPECT_TRUE(fx.isPlaying());
  host.step(30);
  EXPECT_FALSE(fx.isPlaying());

  Span s = soundIn(dev.rendered());
  EXPECT_NEAR(s.start, 0.1, 0.005);           // when it was played
  EXPECT_NEAR(s.end - s.start, 0.1, 0.004);   // how long it sounded
  // A sine changes sign twice a cycle: about 200 crossings in 0.1 s give 200 / 2 / 0.1 = 1000 Hz,
  // twice the clip's 500.
  double hz = s.crossings / 2.0 / (s.end - s.start);
  EXPECT_NEAR(hz, 1000, 40);                  // the pitch
}

TEST_F(Audio, LoopbackTwoOneShotsOverlap) {
  AudioDevice& dev = host.runtime().install(AudioDevice::create(AudioBackend::Loopback));
  AudioSource& fx = source(dev);
  auto clip = tone(0.2f, 0, 0.2f);  // a level, so overlap shows as a sum
  fx.playOnce(clip);
  // The second shot starts at 0.1 s, so the first sounds from 0 to 0.2 s, the second from 0.1 to
  // 0.3 s, and they share the middle 0.1 s.
  host.step(6);
  fx.playOnce(clip);
  EXPECT_EQ(dev.playingCount(), 2);
  host.step(30);
  const auto& x = dev.rendered();
  auto level = [&](double t) { return x.at(size_t(t * Rate)); };
  // The level of one voice is measured and the later checks are relative to it, so they do not
  // depend on the exact gain of the output.
  float one = level(0.05);
  EXPECT_GT(one, 0.1f);
  EXPECT_NEAR(level(0.15), 2 * one, 0.05f * one);  // both
  EXPECT_NEAR(level(0.25), one, 0.05f * one);      // the second alone
  EXPECT_NEAR(level(0.35), 0, 1e-3);
}

TEST_F(Audio, TheNullDeviceKeepsTimeByLengthAndPitch) {
  AudioDevice& dev = host.runtime().install(AudioDevice::create(AudioBackend::Null));
  ASSERT_EQ(dev.backend(), AudioBackend::Null);
  AudioSource& fx = source(dev);
  fx.clip = tone(0.2f, 440, 0.5f);
  EXPECT_NEAR(fx.clipLength(), 0.2f, 1e-4);
  fx.setPitch(2);
  fx.play();
  host.step(5);  // 0.083 s
  EXPECT_TRUE(fx.isPlaying());
  host.step(2);  // 0.117 s: 0.233 s of clip
  EXPECT_FALSE(fx.isPlaying());
  // Disabling stops its sounds; play-on-enable starts the clip again.
  fx.setEnabled(false);
  // The clip had already run out, so playing again shows that enabling starts it afresh.
  fx.setEnabled(true);
  EXPECT_TRUE(fx.isPlaying());
  // Deactivating the object silences the source too, without its own enabled flag being touched.
  fx.object().setActive(false);
  EXPECT_FALSE(fx.isPlaying());
}

TEST_F(Audio, StaleHandlesAreDetectedAndAFullPoolTakesTheOldestVoice) {
  AudioDevice& dev = host.runtime().install(AudioDevice::create(AudioBackend::Null));
  auto clip = tone(1.0f, 440, 0.5f);
  VoiceHandle first = dev.play(clip, {});
  // Counts from 1 because the first voice already holds a slot. Separate clips are needed: one
  // shared clip would hit the limit per clip before the pool was full.
  for (int i = 1; i < AudioDevice::VoiceCount; ++i) dev.play(tone(1.0f, 440, 0.5f), {});  // each its own clip
  EXPECT_TRUE(dev.isPlaying(first));
  VoiceHandle extra = dev.play(tone(1.0f, 440, 0.5f), {});
  EXPECT_EQ(extra.slot, first.slot);
  EXPECT_FALSE(dev.isPlaying(first));  // same slot, older generation
  dev.stop(first);                     // does nothing to the new voice
  EXPECT_TRUE(dev.isPlaying(extra));
  EXPECT_EQ(dev.playingCount(), AudioDevice::VoiceCount);
}

TEST_F(Audio, OneClipSoundsOnAFewVoicesAtMostAndTheOldestMakesWayForTheNewest) {
  AudioDevice& dev = host.runtime().install(AudioDevice::create(AudioBackend::Null));
  auto clip = tone(1.0f, 440, 0.5f);
  std::vector<VoiceHandle> v;
  for (int i = 0; i < 3 * AudioDevice::SameClipVoices; ++i) v.push_back(dev.play(clip, {}));
  EXPECT_EQ(dev.playingCount(), AudioDevice::SameClipVoices);
  // True only for the last SameClipVoices handles. With a limit of 4, for example, there would be
  // 12 handles, and those from index 8 on should still play.
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(dev.isPlaying(v[i]), i + AudioDevice::SameClipVoices >= v.size()) << i;
  VoiceHandle other = dev.play(tone(1.0f, 660, 0.5f), {});  // another clip still gets a voice of its own
  EXPECT_TRUE(dev.isPlaying(other));
  EXPECT_EQ(dev.playingCount(), AudioDevice::SameClipVoices + 1);
}

TEST_F(Audio, TheMasterVolumeScalesEverySound) {
  AudioDevice& dev = host.runtime().install(AudioDevice::create(AudioBackend::Loopback));
  auto clip = tone(0.1f, 0, 0.5f);  // a constant level
  dev.play(clip, {});
  // The 0.1 s clip is 4410 frames, so 6000 frames end it and index 1500 lies well inside it.
  dev.render(6000);  // past the clip's end
  const float full = dev.rendered()[1500];
  // Emptying the buffer makes index 1500 count from the start of the second rendering. The first
  // level was copied out before this.
  dev.clearRendered();
  dev.setMasterVolume(0.25f);
  dev.play(clip, {});
  dev.render(6000);
  EXPECT_NEAR(full, 0.5f, 0.02f);
  EXPECT_NEAR(dev.rendered()[1500], full * 0.25f, 0.02f);
  // A volume above the range is clamped to 1 rather than kept.
  dev.setMasterVolume(7);
  EXPECT_FLOAT_EQ(dev.masterVolume(), 1.0f);
}

// Waits, within a generous bound, for a device's open on its worker to end.
void waitForOpen(AudioDevice& d) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (d.opening() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A fatal assertion in a helper leaves only the helper; the calling test goes on.
  ASSERT_FALSE(d.opening()) << "the sound device did not open within a minute";
}

TEST(AudioDeviceOpen, WithoutASoundCardTheLogSaysOnceInOneLineThatSoundIsOffAndVoicesKeepTheirTime) {
  Log::clear();
  ::testing::internal::CaptureStderr();
  auto a = AudioDevice::create(AudioBackend::Device);
  VoiceHandle v = a->play(tone(1.0f, 440, 0.5f), {1, 2, false});  // before the open can have been taken over
  Log::warning("Meanwhile on the main thread.");  // printed while the worker probes: it must not be lost
  // At pitch 2 this moves the voice 0.4 s into its clip, the position expected after the open has
  // ended.
  a->advance(0.2f);
  waitForOpen(*a);
  // A second device fails to open in the same way, which shows that the warning is not repeated.
  auto b = AudioDevice::create(AudioBackend::Device);
  waitForOpen(*b);
  // The capture ends before the skip below, so stderr is restored on that path as well.
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (a->backend() != AudioBackend::Null) GTEST_SKIP() << "this machine has a sound device";
  // The sound drivers' probing errors stay out of stderr: only our one line is there.
  EXPECT_EQ(err, "[warning] Meanwhile on the main thread.\n[warning] Sound is off: no sound device could be opened.\n");
  EXPECT_EQ(b->backend(), AudioBackend::Null);
  EXPECT_TRUE(a->isPlaying(v));
  EXPECT_NEAR(a->position(v), 0.4f, 1e-5);
  // Brings the voice to 0.4 + 0.58 = 0.98 s of its 1 s clip; the next 0.02 s takes it to 1.02 s,
  // past the end.
  a->advance(0.29f);
  EXPECT_TRUE(a->isPlaying(v));
  a->advance(0.02f);
  EXPECT_FALSE(a->isPlaying(v));
}

TEST(SoundLibraryLoad, ALibraryThatCannotServeIsNamedWithTheReason) {
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"libskytoss-no-such-sound.so.1", "cannot open shared object file"},
      {"libm.so.6", "it has no alcOpenDevice"},  // there, but not a sound library
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SoundLibrary table;
    std::string why;
    EXPECT_FALSE(SoundLibrary::load(c.file, table, why));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(why.rfind(std::string("the sound library ") + c.file + " could not be loaded: ", 0), 0u) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  SoundLibrary table;
  std::string why;
  ASSERT_TRUE(SoundLibrary::load(SoundLibrary::file, table, why)) << why;
  EXPECT_TRUE(why.empty());
// The entry point list applies this macro to each of its names, so an entry added there is checked
// here too. The macro carries its own semicolon.
#define SKY_EXPECT_LOADED(name) EXPECT_NE(table.name, nullptr) << #name;
  SKY_SOUND_ENTRY_POINTS(SKY_EXPECT_LOADED)
#undef SKY_EXPECT_LOADED
}

TEST_F(Audio, WithoutADeviceSourcesPlayNothingAndReportNotPlaying) {
  AudioSource& fx = host.runtime().createObject("fx").addComponent<AudioSource>();
  fx.clip = tone(0.2f, 440, 0.5f);
  fx.play();
  fx.playOnce(fx.clip);
  EXPECT_FALSE(fx.isPlaying());
}

TEST(AudioClipFile, WavFilesDecodeAndBadOnesAreRefusedByName) {
  // Six samples in two channels make three frames, and they include both ends of the 16-bit range.
  std::vector<int16_t> s{0, 1000, -1000, 32767, -32768, 5};
  auto good = AudioClip::encodeWav(22050, 2, s);
  auto c = AudioClip::fromWav("ok.wav", good);
  EXPECT_EQ(c->channels(), 2);
  EXPECT_EQ(c->sampleRate(), 22050);
  EXPECT_EQ(c->frames(), 3);
  EXPECT_EQ(c->samples(), s);

  auto path = std::filesystem::temp_directory_path() / "skytoss_audio_test.wav";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), long(good.size()));
  EXPECT_EQ(AudioClip::fromWavFile(path.string())->samples(), s);
  std::filesystem::remove(path);
  EXPECT_THROW(AudioClip::fromWavFile(path.string()), ContentError);

  // Returns a copy of the good file with some bytes overwritten. The offsets used below are those
  // of the plain 44-byte WAV header, such as 22 for the channel count and 40 for the data size;
  // the patch must fit inside the file.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    std::memcpy(b.data() + at, bytes.data(), bytes.size());
    return b;
  };
  // A data chunk that claims more than the file holds (a cut file, or a header declaring 4 GB) is
  // refused by name: what is there is not the sound that was made.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 4);
  auto claims4GB = with(40, {0xFF, 0xFF, 0xFF, 0xFF});
  for (const auto* b : {&truncated, &claims4GB}) {
    // Caught by hand instead of with EXPECT_THROW, so that the message can be checked as well.
    try {
      AudioClip::fromWav("cut.wav", *b);
      ADD_FAILURE() << "a data chunk past the end of the file was read";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("'cut.wav'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("its data chunk declares"), std::string::npos) << e.what();
    }
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"empty", {}},
      {"not RIFF", with(0, {'R', 'I', 'F', 'X'})},
      {"fmt chunk size past the end", with(16, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"six channels", with(22, {6, 0})},
      {"zero rate", with(24, {0, 0, 0, 0})},
      {"12-bit", with(34, {12, 0})},
      {"block size disagrees", with(32, {3, 0})},
      {"compressed", with(20, {2, 0})},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
  };
  for (const Case& b : bad) {
    SCOPED_TRACE(b.what);
    try {
      AudioClip::fromWav("bad.wav", b.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("bad.wav"), std::string::npos);
    }
  }
}

// Samples are made on first use, from any thread: two threads asking at once both get the whole
// clip, and the length is known before anyone asks.
TEST(AudioClipFile, AClipKnowsItsLengthBeforeItsSamplesAreMadeAndTwoThreadsGetTheSameSamples) {
  std::vector<int16_t> s(44100 * 2);
  // The step is odd, so the values run through all 65536 before repeating, and a misplaced sample
  // would show. The first two are -32768 and -24849.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
  auto c = AudioClip::fromWav("long.wav", AudioClip::encodeWav(44100, 2, s));
  EXPECT_EQ(c->frames(), 44100);
  EXPECT_FLOAT_EQ(c->length(), 1.0f);
  const std::vector<int16_t>* seen[2] = {nullptr, nullptr};
  // Each thread writes its own element and the results are read after both joins, so the test
  // itself adds no race.
  std::thread a([&] { seen[0] = &c->samples(); });
  std::thread b([&] { seen[1] = &c->samples(); });
  a.join();
  b.join();
  EXPECT_EQ(*seen[0], s);
  EXPECT_EQ(*seen[1], s);
  EXPECT_EQ(c->frames(), 44100);
}

}  // namespace

// Haptic pulses, the shared effects source across scene loads, random pitch, delayed plays on activation.
#include "LevelPlayFixture.h"
#include "level_play/AudioManager.h"
#include "level_play/PlayAudioClip.h"
#include "level_play/RandomPitchSound.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/TypeRegistry.h"
#include "platform/scene/SceneManager.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using SoundTests = LevelPlayTest;

// Makes a mono clip of zero samples at 1000 a second, so its length follows directly from the
// count: 0.5 s is 500 samples. The tests below rely on that length for their timing.
std::shared_ptr<AudioClip> silence(float seconds) {
  return AudioClip::fromSamples("quiet", 1000, 1, std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 0));
}

// Vibration is switched off first, and still every request must be recorded. The pulses are
// compared in call order, and the two soft ones in a row must stay two entries.
TEST_F(SoundTests, EachRequestIsOnePulseOfItsKindWhateverTheVibrationSetting) {
  Settings::setInt("VIBRATION", 0);
  HapticManager& h = make<HapticManager>("Haptics");
  h.playTheLightHaptics();
  h.playTheSoftHaptics();
  h.playTheSoftHaptics();
  callMethod(h, "playTheHeavyHaptics");
  const auto& p = haptics().pulses();
  ASSERT_EQ(p.size(), 4u);
  const HapticKind kinds[] = {HapticKind::LightImpact, HapticKind::SoftImpact, HapticKind::SoftImpact,
                              HapticKind::HeavyImpact};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].kind, kinds[i]);
    EXPECT_FALSE(p[i].vibrateWithoutHaptics);
    EXPECT_FALSE(p[i].rumbleController);
    EXPECT_TRUE(p[i].patternHost.empty());
    EXPECT_EQ(p[i].controllerId, -1);
  }
}

// Loading the same scene twice brings in a second Audio object. The first manager must remain the
// instance, and the duplicate must go with its whole object, not just its component.
TEST_F(SoundTests, ASecondAudioManagerRemovesItselfAcrossSceneLoads) {
  const std::string scene = R"({"name": "S", "objects": [
    {"id": "audio", "name": "Audio", "components": [
      {"type": "AudioSource", "fields": {"playOnEnable": false}},
      {"type": "AudioManager", "fields": {"fxSource": {"ref": "audio", "component": "AudioSource"}}}]},
    {"id": "prop", "name": "Prop"}]})";
  SceneManager::current().loadSceneFromText(scene, "first");
  host->step();
  AudioManager* first = AudioManager::instance.tryGet();
  ASSERT_NE(first, nullptr);
  SceneManager::current().loadSceneFromText(scene, "second");
  host->step();
  EXPECT_EQ(AudioManager::instance.tryGet(), first);
  int audioObjects = 0;
  // The comparison adds 1 for each root object of that name.
  for (SceneObject* o : rt().rootObjects()) audioObjects += o->name() == "Audio";
  EXPECT_EQ(audioObjects, 1);
  EXPECT_EQ(first->object().sceneId(), -1);  // kept across loads
  // The removal takes the duplicate only; the scene's other object is there.
  EXPECT_NE(rt().findByName("Prop"), nullptr);
}

TEST_F(SoundTests, RandomPitchStaysWithinTheMultiplier) {
  int low = 0, high = 0;
  for (int i = 0; i < 2000; ++i) {
    const float f = RandomPitchSound::drawFactor(2);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 2.0f);
    (f < 1 ? low : high)++;
  }
  // A factor of up to 2 either way should fall on both sides of 1 about equally often. An even
  // draw over 0.5 to 2 would put only a third below 1, about 667 of 2000, and fail here.
  EXPECT_GT(low, 800);
  EXPECT_GT(high, 800);

  SceneObject& o = object("Shot");
  AudioSource& src = o.addComponent<AudioSource>();
  src.playOnEnable = false;
  src.setPitch(1.5f);
  // Keeps the object alive so that its pitch can be read after the frame.
  o.addComponent<RandomPitchSound>().destroyWhenDone = false;
  host->step();
  EXPECT_EQ(src.pitch(), 1.5f);  // a multiplier of 1 leaves it alone
}

// Playing at pitch 2 halves the 2 s, so the object must live at 0.95 s and be gone at 1.05 s.
TEST_F(SoundTests, ATwoSecondClipAtPitchTwoGoesAfterOneSecond) {
  SceneObject& o = object("Shot");
  AudioSource& src = o.addComponent<AudioSource>();
  src.playOnEnable = false;
  src.clip = silence(2);
  src.setPitch(2);
  o.addComponent<RandomPitchSound>();
  // The reference turns false once the object is destroyed, whereas the plain reference must not
  // be used after that.
  Ref<SceneObject> ref(o);
  host->runFor(0.95f);
  EXPECT_TRUE(ref);
  host->runFor(0.1f);
  EXPECT_FALSE(ref);
}

// The first activation would play at 1 s, the second, made at 0.5 s, at 1.5 s. The silence check
// falls at 1.45 s, when a half-second clip started at 1 s would still be heard, so a delay that
// outlived the deactivation is caught.
TEST_F(SoundTests, DeactivationCancelsADelayedPlay) {
  rt().beginBatch();
  SceneObject& fx = object("Audio");
  AudioSource& source = fx.addComponent<AudioSource>();
  source.playOnEnable = false;
  fx.addComponent<AudioManager>().fxSource = &source;
  SceneObject& o = object("Blip", nullptr, false);
  PlayAudioClip& play = o.addComponent<PlayAudioClip>();
  play.audioClip = silence(0.5f);
  play.delay = 1;
  rt().endBatch();
  host->step();
  o.setActive(true);
  host->runFor(0.5f);
  // Off and on again without a frame between: the cancelling has to happen in the deactivation
  // itself.
  o.setActive(false);
  o.setActive(true);
  host->runFor(0.95f);
  EXPECT_FALSE(source.isPlaying());
  host->runFor(0.1f);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(AudioDevice::current().playingCount(), 1);
  // Longer than the 0.5 s clip, so a single play has ended by now.
  host->runFor(0.6f);
  EXPECT_FALSE(source.isPlaying());  // one play, not two

  // No clip: nothing plays and nothing is reported.
  play.audioClip.reset();
  o.setActive(false);
  o.setActive(true);
  // Past the delay of 1 s, so the play would have come due.
  host->runFor(1.2f);
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace sky::testing

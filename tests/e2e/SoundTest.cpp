// What a level play sounds like, captured from the loopback device: every event is heard, nothing clips.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "level_play/ObstaclesSpawner.h"
#include "level_play/SlimCharacter.h"
#include "level_play/TheRock.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/content/Copy.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "progression/PersistedKeys.h"
#include "screens/UIController.h"

namespace skytoss::testing {
namespace {

namespace keys = skytoss::PersistedKeys;

constexpr int Rate = 44100;  // the loopback's; the effects are made at half of it

/// The best normalised correlation of `clip`'s opening with the capture anywhere in [from, to) seconds:
/// near 1 where the clip sounds alone, well above chance where it sounds under others.
float heardIn(const std::vector<float>& capture, const sky::AudioClip& clip, double from, double to) {
  // Both at the clip's rate (the capture averaged in pairs), over its first 150 ms.
  const int step = Rate / clip.sampleRate();
  std::vector<float> x;
  const size_t begin = static_cast<size_t>(std::max(0.0, from) * Rate), end = std::min(capture.size(), size_t(to * Rate));
  for (size_t i = begin; i + step <= end; i += step) {
    float s = 0;
    for (int k = 0; k < step; ++k) s += capture[i + k];
    x.push_back(s / step);
  }
  const size_t m = std::min<size_t>(clip.frames(), clip.sampleRate() * 15 / 100);
  std::vector<float> y(m);
  double yy = 0;
  for (size_t i = 0; i < m; ++i) {
    y[i] = clip.samples()[i * clip.channels()] / 32768.0f;
    yy += y[i] * y[i];
  }
  float best = 0;
  for (size_t lag = 0; lag + m <= x.size(); ++lag) {
    double xy = 0, xx = 0;
    for (size_t i = 0; i < m; ++i) {
      xy += x[lag + i] * y[i];
      xx += x[lag + i] * x[lag + i];
    }
    if (xx > 1e-9) best = std::max(best, static_cast<float>(xy / std::sqrt(xx * yy)));
  }
  return best;
}

class SoundTest : public GameTest {};

TEST_F(SoundTest, TheTapTheBuyARockHitTheCoinsAndTheMusicAreHeardAndThePeakStaysBelowFullScale) {
  openGame(11);
  sky::AudioDevice& audio = host->runtime().install(sky::AudioDevice::create(sky::AudioBackend::Loopback));
  // A player past level 1 (the shop shows) with coins to spend.
  savePastTheFirstLevel(1);
  sky::Settings::setInt(keys::totalCoins, 100000);
  startAtLoader();


  auto seconds = [&] { return static_cast<double>(audio.rendered().size()) / Rate; };
  std::map<std::string, double> at{{"start", 0.0}};  // when each event happened, in seconds of capture
  BotOptions options;
  options.skill = 1;
  Bot bot(*host, options);
  bool rockThrown = false;
  int buys = 0;
  bot.onMoment([&](BotMoment m) {
    if (m == BotMoment::GaugeStopped) at["tap"] = seconds();
    if (m == BotMoment::Reward) at["reward"] = seconds();
  });
  bot.onFrame([&] {
    if (skytoss::UIController* ui = skytoss::UIController::instance.tryGet())
      if (sky::Button* buy = ui->upgradeButton.tryGet(); buy && buy->clickCount() > buys) {
        buys = buy->clickCount();
        at.emplace("buy", seconds());
      }
    // Two seconds into the climb, a rock lands on the flyer.
    skytoss::SlimCharacter* flyer = skytoss::SlimCharacter::instance.tryGet();
    skytoss::ObstaclesSpawner* spawner = skytoss::ObstaclesSpawner::instance.tryGet();
    if (!rockThrown && flyer && spawner && flyer->canControl) {
      if (!at.count("climb")) at["climb"] = seconds();
      if (seconds() < at["climb"] + 2) return;
      for (const auto& t : spawner->randomObstacleToSpawn)
        if (t && t->component<skytoss::TheRock>()) {
          sky::SceneObject& rock = sky::copyOf(*t);
          rock.transform().setPosition(flyer->transform().position());
          rockThrown = true;
          at["rock"] = seconds();
          break;
        }
    }
  });
  const LevelPlayReport r = bot.playOne();
  ASSERT_TRUE(r.finished);
  ASSERT_TRUE(rockThrown);
  EXPECT_FALSE(r.reachedTop);  // the rock ended it
  for (const char* e : {"tap", "buy", "rock", "reward"}) ASSERT_TRUE(at.count(e)) << e << " never happened";

  const std::vector<float>& capture = audio.rendered();
  float peak = 0;
  for (float s : capture) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f) << "nothing was heard at all";
  EXPECT_LT(peak, 0.95f) << "the mix reaches full scale";
  if (std::getenv("SKYTOSS_SOUND_TIMELINE")) {
    for (auto& [k, v] : at) std::printf("%s %.2f\n", k.c_str(), v);
    for (size_t i = 0; i < capture.size(); i += Rate / 10) {
      float p = 0;
      for (size_t j = i; j < std::min(capture.size(), i + Rate / 10); ++j) p = std::max(p, std::fabs(capture[j]));
      std::printf("%.1f:%.2f ", double(i) / Rate, p);
    }
    std::printf("\n");
  }

  auto clip = [](const std::string& name) {
    return sky::AudioClip::fromWavFile(std::string(SKYTOSS_SOURCE_CONTENT) + "/sounds/" + name + ".wav");
  };
  at["loop"] = clip("music")->length();
  struct Case {
    const char* sound;
    const char* event;
    double before, after;  // the window around the event, seconds
  } cases[] = {
      {"tap", "tap", 0.3, 0.3},
      {"buy", "buy", 0.1, 0.3},
      {"rock_hit", "rock", 0, 0.6},
      {"coin", "reward", 0, 6},  // the collect comes a moment after the panel opens
      {"music", "start", 0, 1},      // from the first frame
      {"music", "loop", 0.3, 0.3},   // and again a whole loop later
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sound) + " at the " + c.event);
    auto sound = clip(c.sound);
    const double t = at[c.event];
    const float heard = heardIn(capture, *sound, t - c.before, t + c.after);
    if (std::getenv("SKYTOSS_SOUND_TIMELINE")) std::printf("%s at %s: %.2f\n", c.sound, c.event, heard);
    EXPECT_GT(heard, 0.3f);
  }
  // The detector is not fooled by whatever else plays: before the tap there is no tap, no buy and no rock.
  const double quiet = at["tap"] - 0.4;
  for (const char* name : {"tap", "buy", "rock_hit"}) {
    const float heard = heardIn(capture, *clip(name), quiet - 0.6, quiet);
    if (std::getenv("SKYTOSS_SOUND_TIMELINE")) std::printf("%s before: %.2f\n", name, heard);
    EXPECT_LT(heard, 0.15f) << name << " heard before it was played";
  }
}

}  // namespace
}  // namespace skytoss::testing

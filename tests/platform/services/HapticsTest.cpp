/*
 * Sends haptic pulses to a backend installed in a headless host and checks what that backend
 * recorded. Game code reaches the backend through Haptics::current(), which throws until one is
 * installed and afterwards gives the latest one. The desktop backend is tested on its own through
 * its log and its counters.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/services/Haptics.h"

using namespace sky;

namespace {

/// Sends the pulses of one frame, the way the game's haptic manager does.
struct Buzzer : Component {
  SKY_COMPONENT(Buzzer)
  std::vector<HapticKind> kinds;
  // Runs in the first stepped frame and not when the component is added, so a test can fill kinds
  // in between.
  void onFirstFrame() override {
    for (HapticKind k : kinds) Haptics::current().pulse(HapticPulse{.kind = k});
  }
};

TEST(HapticsTest, PulsesReachTheInstalledBackendInOrderWithTheirFlags) {
  HeadlessHost host;
  EXPECT_THROW(Haptics::current(), MissingObjectError);
  // The cast holds because the object installed is the one created in this same expression.
  auto& rec = static_cast<RecordingHaptics&>(host.runtime().install<Haptics>(std::make_unique<RecordingHaptics>()));
  auto& b = host.runtime().createObject("haptics").addComponent<Buzzer>();
  // SoftImpact comes twice in a row, so merging equal pulses would be noticed.
  b.kinds = {HapticKind::SoftImpact, HapticKind::SoftImpact, HapticKind::HeavyImpact, HapticKind::LightImpact};
  host.step();
  ASSERT_EQ(rec.pulses().size(), 4u);
  for (size_t i = 0; i < b.kinds.size(); ++i) {
    EXPECT_EQ(rec.pulses()[i].kind, b.kinds[i]);
    EXPECT_FALSE(rec.pulses()[i].vibrateWithoutHaptics);
    EXPECT_FALSE(rec.pulses()[i].rumbleController);
    EXPECT_TRUE(rec.pulses()[i].patternHost.empty());
    EXPECT_EQ(rec.pulses()[i].controllerId, -1);
  }
  // Sets the fields to values other than the defaults checked above, to show that they arrive
  // unchanged.
  rec.pulse({.kind = HapticKind::LightImpact, .vibrateWithoutHaptics = true, .rumbleController = true,
             .patternHost = Ref<Component>(&b), .controllerId = 2});
  const HapticPulse& last = rec.pulses().back();
  EXPECT_TRUE(last.vibrateWithoutHaptics && last.rumbleController);
  EXPECT_EQ(last.controllerId, 2);
  EXPECT_EQ(last.patternHost.tryGet(), &b);
}

TEST(HapticsTest, TheDesktopBackendRecordsAndLogsAndRumblesOnlyWhenAsked) {
  Log::clear();
  DesktopHaptics d;
  d.pulse({.kind = HapticKind::HeavyImpact});
  EXPECT_TRUE(Log::contains("heavy impact pulse"));
  // Has to come before the second pulse, which does log a rumble.
  EXPECT_FALSE(Log::contains("controller rumble"));
  // No controller is attached here: the rumble request is logged and recorded, and nothing fails.
  d.pulse({.kind = HapticKind::SoftImpact, .rumbleController = true});
  EXPECT_TRUE(Log::contains("soft impact pulse with controller rumble"));
  ASSERT_EQ(d.pulses().size(), 2u);
  EXPECT_EQ(d.pulses()[1].kind, HapticKind::SoftImpact);
  // Counts rumbles that reached a controller, not those asked for, so it stays 0.
  EXPECT_EQ(d.rumblesSent(), 0);
}

TEST(HapticsTest, AReplacedBackendIsTheOneGameCodeReaches) {
  HeadlessHost host;
  host.runtime().install<Haptics>(std::make_unique<RecordingHaptics>());
  // The cast relies on DesktopHaptics being a RecordingHaptics, which is also what gives it
  // pulses().
  auto& second = static_cast<RecordingHaptics&>(host.runtime().install<Haptics>(std::make_unique<DesktopHaptics>()));
  Haptics::current().pulse({});
  EXPECT_EQ(second.pulses().size(), 1u);
  // A null backend is refused at installation, before game code could reach it.
  EXPECT_THROW(host.runtime().install<Haptics>(nullptr), ArgumentError);
}

}  // namespace

// WinLoseCondition: owns the greens count and goal, writes the end banner, and restarts the level.
#pragma once
#include "platform/core/Component.h"
#include "spline/Notification.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Writes the banner on the WorldText of its object when a traversal finishes.
class WinLoseCondition : public sky::Component {
  SKY_COMPONENT(WinLoseCondition)

 public:
  /// Greens collected in this level play.
  static int _Counter;
  /// Greens needed to win.
  static int _Goal;

  ~WinLoseCondition() override;
  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;
  /// "!! SUCH A BADASS !!" when the goal was met, else the count and "Try again...".
  void UpdateBanner();
  /// Reloads the active scene.
  static void Restart();

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  Notification::Token subscription_ = 0;
};

}  // namespace skytoss

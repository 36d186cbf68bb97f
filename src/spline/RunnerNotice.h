// RunnerNotice: tells the player of the runner showcase why the runner stopped and how to start over.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "spline/TraverseSpline.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Shows `wallNotice` while the runner stands still before the end of its road (a wall holds it), and
/// `restartButton` then and once the road is finished; R or the button reloads the scene.
class RunnerNotice : public sky::Component {
  SKY_COMPONENT(RunnerNotice)

 public:
  sky::Ref<TraverseSpline> runner;
  sky::Ref<sky::SceneObject> wallNotice;
  sky::Ref<sky::SceneObject> restartButton;
  /// Seconds without moving that count as stopped.
  float stillSeconds = 0.4f;

  /// Starts the scene over (the button's and R's action).
  void restart();
  /// Whether the runner is held short of the end of its road.
  bool stoppedAtWall() const { return stillFor_ >= stillSeconds && runner && !runner->atTheLastSplinePoint; }

  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  sky::Vector3 last_;
  float stillFor_ = 0;
};

}  // namespace skytoss

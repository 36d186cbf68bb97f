/*
 * Watches a runner's position from frame to frame and switches two scene objects on or off to
 * match. Time without movement adds up in stillFor_, stoppedAtWall compares it with stillSeconds,
 * and the result drives the notice and, together with the runner's finished flag, the restart
 * button.
 */
#include "spline/RunnerNotice.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "spline/WinLoseCondition.h"

namespace skytoss {

using namespace sky;

void RunnerNotice::restart() { WinLoseCondition::Restart(); }

void RunnerNotice::onFirstFrame() {
  if (runner) last_ = runner->transform().position();
  if (wallNotice) wallNotice->setActive(false);
  if (restartButton) restartButton->setActive(false);
}

void RunnerNotice::onFrame() {
  if (Input::keyPressed(Key::R)) {
    restart();
    return;
  }
  if (!runner) return;
  const Vector3 at = runner->transform().position();
  // A speed of 0 is a deliberate stop, so it counts as moving and raises no wall notice.
  const bool moving = Vector3::distance(at, last_) > 1e-4f || runner->traversalSpeed == 0.0f;
  last_ = at;
  // Any movement starts the count again. At 0.25 s a frame and a limit of 0.4, the second still
  // frame (0.5) counts as stopped.
  stillFor_ = moving ? 0.0f : stillFor_ + Time::delta();
  const bool atWall = stoppedAtWall();
  if (wallNotice && wallNotice->activeSelf() != atWall) wallNotice->setActive(atWall);
  const bool offerRestart = atWall || runner->atTheLastSplinePoint;
  if (restartButton && restartButton->activeSelf() != offerRestart) restartButton->setActive(offerRestart);
}

void RunnerNotice::registerType(TypeRegistry& r) {
  r.component<RunnerNotice>()
      .field("runner", &RunnerNotice::runner)
      .hint("The runner whose stop is watched.")
      .field("wallNotice", &RunnerNotice::wallNotice)
      .hint("Shown while the runner is held by a wall short of the end of its road.")
      .field("restartButton", &RunnerNotice::restartButton)
      .hint("Shown when the runner is stopped or the road is finished; it starts the scene over.")
      .field("stillSeconds", &RunnerNotice::stillSeconds)
      .hint("Seconds without moving that count as stopped.")
      .method("restart", &RunnerNotice::restart);
}

}  // namespace skytoss

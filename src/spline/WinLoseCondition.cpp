#include "spline/WinLoseCondition.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/math/NumberText.h"
#include "platform/render/WorldText.h"
#include "platform/scene/SceneManager.h"
#include "spline/TraverseSpline.h"

namespace skytoss {

using namespace sky;

int WinLoseCondition::_Counter = 0;
int WinLoseCondition::_Goal = 0;

// A host torn down without hooks still frees the component: never leave a dangling callback.
WinLoseCondition::~WinLoseCondition() { TraverseSpline::OnFinish.unsubscribe(subscription_); }

void WinLoseCondition::onCreated() {
  _Counter = 0;
  _Goal = 35;
}

void WinLoseCondition::onEnabled() {
  subscription_ = TraverseSpline::OnFinish.subscribe([this] { UpdateBanner(); });
}

void WinLoseCondition::onDisabled() {
  TraverseSpline::OnFinish.unsubscribe(subscription_);
  subscription_ = 0;
}

void WinLoseCondition::UpdateBanner() {
  auto& banner = object().expectComponent<sky::WorldText>();
  if (_Counter >= _Goal) banner.text = "!! SUCH A BADASS !!";
  else banner.text = "Not enough greens:\n" + sky::toText(_Counter) + "/" + sky::toText(_Goal) + "\n\nTry again...";
}

void WinLoseCondition::Restart() {
  // At the end of the frame, as every scene load: a trigger reaction may not tear down its own scene.
  sky::SceneManager& scenes = sky::scenes();
  scenes.loadScene(scenes.activeSceneIndex());
}

void WinLoseCondition::registerType(TypeRegistry& r) {
  r.component<WinLoseCondition>().method("UpdateBanner", &WinLoseCondition::UpdateBanner);
}

}  // namespace skytoss

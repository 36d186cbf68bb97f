/*
 * Adds one to the shared WinLoseCondition::_Counter at each pickup event and rewrites the text
 * from it. The subscription lasts only while the component is enabled, so pickups taken while it
 * is disabled are not counted here.
 */
#include "spline/GreensCounter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/math/NumberText.h"
#include "platform/ui/Text.h"
#include "spline/Collectible.h"
#include "spline/WinLoseCondition.h"

namespace skytoss {

using namespace sky;

void GreensCounter::setText(const std::string& s) { object().expectComponent<sky::Text>().text = s; }

// A host torn down without hooks still frees the component: never leave a dangling callback.
GreensCounter::~GreensCounter() { Collectible::OnGreenCollected.unsubscribe(subscription_); }

void GreensCounter::onCreated() { setText("0/" + sky::toText(WinLoseCondition::_Goal)); }

void GreensCounter::onEnabled() {
  subscription_ = Collectible::OnGreenCollected.subscribe([this] { UpdateTracker(); });
}

void GreensCounter::onDisabled() {
  Collectible::OnGreenCollected.unsubscribe(subscription_);
  // Tokens start at 1, so 0 matches no subscription and the destructor's later unsubscribe removes
  // nothing.
  subscription_ = 0;
}

void GreensCounter::UpdateTracker() {
  WinLoseCondition::_Counter += 1;
  setText(sky::toText(WinLoseCondition::_Counter) + "/" + sky::toText(WinLoseCondition::_Goal));
}

void GreensCounter::registerType(TypeRegistry& r) {
  r.component<GreensCounter>();
}

}  // namespace skytoss

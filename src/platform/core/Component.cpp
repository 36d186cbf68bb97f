/*
 * Forwards enabling, sequences and repeating calls to the runtime reached through object_, so the
 * component must be on an object first.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

void Component::setEnabled(bool on) {
  // Setting the current value again returns before object_ is touched, so no runtime call is made.
  if (enabled_ == on) return;
  object_->runtime().setEnabled(*this, on);
}

std::string Component::describe() const {
  return std::string(typeName()) + " on '" + (object_ ? object_->name() : std::string("?")) + "'";
}

SequenceId Component::startSequence(Sequence seq) {
  // A disabled component on an active object still passes, since enabled_ is not tested; a refused
  // sequence is dropped and reported as id 0.
  if (destroyed_ || !object_->activeInHierarchy()) {
    Log::error("Cannot start a sequence on " + describe() + ": the object is inactive.");
    return 0;
  }
  return object_->runtime().sequences().start(this, std::move(seq));
}

void Component::stopSequence(SequenceId id) { object_->runtime().sequences().stop(id); }
void Component::stopAllSequences() { object_->runtime().sequences().stopOwnedBy(this); }

void Component::repeatEvery(float delay, float interval, std::function<void()> fn) {
  object_->runtime().repeatEvery(*this, delay, interval, std::move(fn));
}

void Component::cancelRepeating() { object_->runtime().cancelRepeating(*this); }

}  // namespace sky

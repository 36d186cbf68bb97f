// Runtime: the runtime game code sees, error reports from hooks, and the free functions that act on it.
#include "platform/core/Runtime.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace sky {
namespace {
Runtime* currentRuntime = nullptr;

// An exception_ptr cannot be inspected directly, so it is rethrown to reach its message; e must
// not be null.
std::string what(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

Runtime::Runtime() {
  // The scheduler hands owners back as const void*, so the cast is valid only for addresses that
  // were given as Component pointers. A null owner is reported as "a sequence".
  sequences_.setErrorHandler([this](const void* owner, std::exception_ptr e) {
    reportError(static_cast<const Component*>(owner), "sequence step", e);
  });
  makeCurrent();
}

Runtime::~Runtime() {
  uninstallServices();
  // Tear down without hooks: the game is gone.
  for (auto& o : objects_) {
    if (!o) continue;
    // The storage goes only when the members are destroyed after this body; until then the flags
    // make component lookups and activeAndEnabled() pass these components over.
    o->destroyed_ = true;
    for (auto& c : o->components_) c->destroyed_ = true;
  }
  // A runtime made current later keeps its clock and generator when this one goes.
  if (currentRuntime == this) {
    currentRuntime = nullptr;
    Time::setClock(nullptr);
    Random::setGenerator(nullptr);
  }
}

Runtime& Runtime::current() {
  if (!currentRuntime) throw MissingObjectError("No runtime is running.");
  return *currentRuntime;
}

bool Runtime::hasCurrent() { return currentRuntime != nullptr; }

// Time and Random are given addresses inside this runtime, which is why the destructor resets
// them.
void Runtime::makeCurrent() {
  currentRuntime = this;
  Time::setClock(&clock_);
  Random::setGenerator(&random_);
}

void Runtime::reportError(const Component* c, const char* hook, std::exception_ptr e) {
  std::string where = c ? c->describe() : std::string("a sequence");
  const std::string message = what(e);
  Log::error("Error in " + std::string(hook) + " of " + where + ": " + message);
  if (errorObserver) errorObserver(where, message);
}

// ---- free functions --------------------------------------------------------------------------

SceneObject& createObject(std::string name, Transform* parent) {
  return Runtime::current().createObject(std::move(name), parent);
}
// Calls on an existing object go to the runtime that owns it, which need not be the current one.
void destroyNow(SceneObject& obj) { obj.runtime().destroyNow(obj); }
void destroyAtEndOfFrame(SceneObject& obj) { obj.runtime().destroyAtEndOfFrame(obj); }
void destroyAtEndOfFrame(Component& c) { c.object().runtime().destroyAtEndOfFrame(c); }
void destroyAfter(SceneObject& obj, float seconds) { obj.runtime().destroyAfter(obj, seconds); }
void keepAcrossSceneLoads(SceneObject& obj) { obj.runtime().keepAcrossSceneLoads(obj); }
SceneObject* findActiveByTag(const std::string& tag) { return Runtime::current().findActiveByTag(tag); }
// Without a runtime this is true, and the short circuit keeps current() from throwing.
bool applicationIsPlaying() { return !Runtime::hasCurrent() || !Runtime::current().authoring(); }

}  // namespace sky

// Runtime's services: the platform modules a host installs, found by type.
#include "platform/core/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace sky {
namespace {
// "PhysicsWorld" for sky::PhysicsWorld: the name a service's errors use.
std::string serviceName(std::type_index type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates the buffer with malloc, so it is released with free, which also
  // accepts the null of a failed call. The raw type name is used in that case.
  std::free(demangled);
  if (name.rfind("sky::", 0) == 0) name.erase(0, 5);
  return name;
}
}  // namespace

void Runtime::adopt(std::type_index type, void* address, std::shared_ptr<void> owner, FrameSystem* system) {
  // When a service of this type is replaced, the earlier one stops being run as a frame system.
  // Its entry stays in the installed list, so its owner is kept until uninstallServices.
  if (auto it = services_.find(type); it != services_.end())
    for (Installed& earlier : installed_)
      if (earlier.type == type && earlier.address == it->second && earlier.system) {
        std::erase(systems_, earlier.system);
        earlier.system = nullptr;
      }
  services_[type] = address;
  if (system) systems_.push_back(system);
  installed_.push_back({type, address, std::move(owner), system});
}

void Runtime::provideAt(std::type_index type, void* address) {
  services_[type] = address;
  // No owner is recorded, so the caller keeps responsibility for the object's lifetime.
  installed_.push_back({type, address, nullptr, nullptr});
}

void Runtime::withdrawAt(std::type_index type, void* address) {
  // The lookup is cleared only if it still points to this address, so a service installed later
  // under the same type stays. Entries with an owner are not removed here.
  if (auto it = services_.find(type); it != services_.end() && it->second == address) services_.erase(it);
  std::erase_if(installed_, [&](const Installed& i) { return !i.owner && i.type == type && i.address == address; });
}

void Runtime::uninstallServices() {
  while (!installed_.empty()) {
    // Taken off the list and out of the lookups before its owner is released, so its destructor
    // can no longer find the service itself.
    Installed last = std::move(installed_.back());
    installed_.pop_back();
    if (last.system) std::erase(systems_, last.system);
    if (auto it = services_.find(last.type); it != services_.end() && it->second == last.address) services_.erase(it);
    last.owner.reset();  // the service's destructor runs with everything installed before it still there
  }
}

void Runtime::throwNotInstalled(std::type_index type) {
  throw MissingObjectError("No " + serviceName(type) + " is installed in the running host.");
}

void Runtime::throwNoService(std::type_index type) {
  throw ArgumentError("Installing " + serviceName(type) + ": no service was given.");
}

}  // namespace sky

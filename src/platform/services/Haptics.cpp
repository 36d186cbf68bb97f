#include "platform/services/Haptics.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"

namespace sky {

Haptics::~Haptics() {
  if (installedIn_ && installedIn_->service<Haptics>() == this) installedIn_->setService<Haptics>(nullptr);
}

Haptics& Haptics::install(Host& host, std::unique_ptr<Haptics> haptics) {
  if (!haptics) throw ArgumentError("Haptics.install: the haptics backend is null.");
  Haptics& h = host.own(std::move(haptics));
  h.installedIn_ = &host.runtime();
  host.runtime().setService<Haptics>(&h);
  return h;
}

Haptics& Haptics::current() {
  Haptics* h = Runtime::hasCurrent() ? Runtime::current().service<Haptics>() : nullptr;
  if (!h) throw MissingObjectError("Haptics: the running host has no haptics service installed.");
  return *h;
}

bool Haptics::hasCurrent() { return Runtime::hasCurrent() && Runtime::current().service<Haptics>(); }

void RecordingHaptics::pulse(const HapticPulse& request) {
  if (pulses_.size() >= 2 * kept) pulses_.erase(pulses_.begin(), pulses_.begin() + static_cast<ptrdiff_t>(kept));
  pulses_.push_back(request);
  ++total_;
}

const char* hapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::SoftImpact: return "soft impact";
    case HapticKind::HeavyImpact: return "heavy impact";
  }
  return "unknown";
}

}  // namespace sky

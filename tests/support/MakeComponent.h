// Small builders the component tests share.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Haptics.h"

namespace sky::testing {

/// A new object with a T; `setup` fills its fields before its created hook runs, as a scene load does.
template <class T>
T& makeComponent(Runtime& rt, const std::string& name, const std::function<void(T&)>& setup = {},
                 Transform* parent = nullptr) {
  rt.beginBatch();
  T& c = rt.createObject(name, parent).template addComponent<T>();
  if (setup) setup(c);
  rt.endBatch();
  return c;
}

/// Soft haptic pulses played so far.
inline int softPulses(const RecordingHaptics& haptics) {
  int n = 0;
  for (const auto& p : haptics.pulses()) n += p.kind == HapticKind::SoftImpact;
  return n;
}

}  // namespace sky::testing

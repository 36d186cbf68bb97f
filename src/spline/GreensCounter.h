// GreensCounter: counts collected greens and shows the count against the goal on its text widget.
#pragma once
#include "platform/core/Component.h"
#include "spline/Notification.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Writes "collected/goal" on the Text of its object.
class GreensCounter : public sky::Component {
  SKY_COMPONENT(GreensCounter)

 public:
  ~GreensCounter() override;
  void onCreated() override;
  void onEnabled() override;
  void onDisabled() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  void UpdateTracker();
  void setText(const std::string& s);
  Notification::Token subscription_ = 0;
};

}  // namespace skytoss

// LevelProgressManager: holds a level-progress slider that nothing drives.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class Slider;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Scene singleton holding the progress slider.
class LevelProgressManager : public sky::Component {
  SKY_COMPONENT(LevelProgressManager)

 public:
  static inline sky::Ref<LevelProgressManager> instance;

  sky::Ref<sky::Slider> slider;

  /// Does nothing: no component moves the slider.
  void UpdateTheProgress() {}

  void onCreated() override { instance = this; }

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss

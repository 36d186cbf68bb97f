// LevelProgressManager: holds a level-progress slider that nothing drives.
#pragma once
#include "platform/core/Component.h"

namespace sky {

class Slider;
class TypeRegistry;

/// Scene singleton holding the progress slider.
class LevelProgressManager : public Component {
  SKY_COMPONENT(LevelProgressManager)

 public:
  static inline Ref<LevelProgressManager> instance;

  Ref<Slider> slider;

  /// Does nothing: no component moves the slider.
  void UpdateTheProgress() {}

  void onCreated() override { instance = this; }

  static void registerType(TypeRegistry& r);
};

}  // namespace sky

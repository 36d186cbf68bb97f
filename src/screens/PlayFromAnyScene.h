// PlayFromAnyScene: sends a level scene started on its own to the loader scene.
#pragma once
#include "platform/core/Component.h"

namespace sky {

class TypeRegistry;

/// Loads scene 0 when enabled without a live CoreLoopUi.
class PlayFromAnyScene : public Component {
  SKY_COMPONENT(PlayFromAnyScene)

 public:
  void onEnabled() override;

  static void registerType(TypeRegistry& r);
};

}  // namespace sky

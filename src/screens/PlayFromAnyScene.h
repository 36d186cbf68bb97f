// PlayFromAnyScene: sends a level scene started on its own to the loader scene.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Loads scene 0 when enabled without a live CoreLoopUi.
class PlayFromAnyScene : public sky::Component {
  SKY_COMPONENT(PlayFromAnyScene)

 public:
  void onEnabled() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss

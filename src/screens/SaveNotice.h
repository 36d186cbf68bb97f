// SaveNotice: tells the player when progress will not be saved, once a start in a panel, and with a
// marker on the HUD for as long as saves fail.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The not-saved notice of a level play (scene singleton).
class SaveNotice : public sky::Component {
  SKY_COMPONENT(SaveNotice)

 public:
  static inline sky::Ref<SaveNotice> instance;

  /// Dims the screen and takes the tap that dismisses it, so that tap never reaches the gauge.
  sky::Ref<sky::SceneObject> panel;
  /// The panel's line: what the store says went wrong.
  sky::Ref<sky::Text> panelText;
  /// The HUD's marker, shown while saves fail.
  sky::Ref<sky::SceneObject> marker;

  /// Hides the panel (its tap's click).
  void dismiss();

  void onCreated() override { instance = this; }
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  void follow();
};

}  // namespace skytoss

// Nimbo_MainCamera_Clouds: a showcase that shows one cloud template at a time, stepped by buttons.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The cloud showcase.
class Nimbo_MainCamera_Clouds : public sky::Component {
  SKY_COMPONENT(Nimbo_MainCamera_Clouds)

 public:
  std::vector<sky::Ref<sky::SceneObject>> Clouds;
  sky::Ref<sky::Text> OutText;
  int curIndex = 0;
  sky::Ref<sky::SceneObject> curPrefab;

  /// The next template, wrapping to the first.
  void Next();
  /// The previous template, wrapping to the last.
  void Prev();
  /// Shows a copy of Clouds[curIndex] at the origin in place of the last one; the argument is not used.
  void showPrefab(int index);

  void onFirstFrame() override;
  void onPhysicsStep() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss

// test_BlendShape: a rig that drives two blend-shape weights from two sliders.
#pragma once
#include "platform/core/Component.h"
#include "platform/render/MeshView.h"
#include "platform/ui/Slider.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Blend shapes 0 and 1 of the mesh on the same object follow slider1 and slider2 (x 100).
class test_BlendShape : public sky::Component {
  SKY_COMPONENT(test_BlendShape)

 public:
  sky::Ref<sky::Slider> slider1;
  sky::Ref<sky::Slider> slider2;
  sky::Ref<sky::SkinnedMeshView> mySkin;

  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss

// test_BlendShape: a rig that drives two blend-shape weights from two sliders.
#pragma once
#include "platform/core/Component.h"
#include "platform/render/MeshView.h"
#include "platform/ui/Slider.h"

namespace sky {

/// Blend shapes 0 and 1 of the mesh on the same object follow slider1 and slider2 (x 100).
class test_BlendShape : public Component {
  SKY_COMPONENT(test_BlendShape)

 public:
  Ref<Slider> slider1;
  Ref<Slider> slider2;
  Ref<SkinnedMeshView> mySkin;

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace sky

#include "level_play/test_BlendShape.h"

namespace sky {

void test_BlendShape::onFirstFrame() { mySkin = component<SkinnedMeshView>(); }

void test_BlendShape::onFrame() {
  mySkin->setBlendShapeWeight(0, slider1->value() * 100.0f);
  mySkin->setBlendShapeWeight(1, slider2->value() * 100.0f);
}

}  // namespace sky

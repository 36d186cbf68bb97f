/*
 * Feeds two UI sliders into blend shapes 0 and 1 of the skinned mesh on the same object, which is
 * looked up once on the first frame and written every frame.
 */
#include "level_play/test_BlendShape.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void test_BlendShape::onFirstFrame() { mySkin = component<SkinnedMeshView>(); }

void test_BlendShape::onFrame() {
  // A slider at 0.25 gives weight 25.
  mySkin->setBlendShapeWeight(0, slider1->value() * 100.0f);
  mySkin->setBlendShapeWeight(1, slider2->value() * 100.0f);
}

void test_BlendShape::registerType(TypeRegistry& r) {
  r.component<test_BlendShape>()
      .field("slider1", &test_BlendShape::slider1)
      .hint("Slider that sets blend shape 0 of the mesh (0 to 100 percent).")
      .field("slider2", &test_BlendShape::slider2)
      .hint("Slider that sets blend shape 1 of the mesh (0 to 100 percent).");
}

}  // namespace skytoss

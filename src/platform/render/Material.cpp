/*
 * Builds the two kinds of sky material, both unlit: a gradient, which leaves the main texture
 * empty, and a texture, which keeps the default gradient colours.
 */
#include "platform/render/Material.h"

namespace sky {

std::shared_ptr<Material> Material::skyGradient(Color top, Color horizon, Color bottom) {
  auto m = std::make_shared<Material>();
  m->name = "sky";
  m->lit = false;
  m->skyTop = top;
  m->skyHorizon = horizon;
  m->skyBottom = bottom;
  return m;
}

std::shared_ptr<Material> Material::skyTexture(std::shared_ptr<Texture> tex) {
  auto m = std::make_shared<Material>();
  m->name = "sky";
  m->lit = false;
  m->mainTexture = std::move(tex);
  return m;
}

}  // namespace sky

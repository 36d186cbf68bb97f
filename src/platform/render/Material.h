// Material: how a surface looks (colour, main texture, lit or not, transparency), or how a sky looks.
#pragma once
#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/render/Texture.h"

namespace sky {

/// Shared by every mesh that uses it: a change shows on all of them.
class Material {
 public:
  Material() = default;
  explicit Material(Color c, bool lit = true) : color(c), lit(lit) {}
  static std::shared_ptr<Material> make(Color c, bool lit = true) { return std::make_shared<Material>(c, lit); }
  /// A sky material: a vertical gradient from `bottom` (straight down) to `top` (straight up).
  static std::shared_ptr<Material> skyGradient(Color top, Color horizon, Color bottom);
  /// A sky material: the texture wrapped around the view (longitude across, latitude up).
  static std::shared_ptr<Material> skyTexture(std::shared_ptr<Texture> tex);

  std::string name;
  Color color = Color::white();           ///< multiplies the main texture
  std::shared_ptr<Texture> mainTexture;   ///< none: the colour alone
  bool lit = true;                        ///< lit by the directional light and ambient, or flat colour
  bool transparent = false;               ///< blended with alpha, drawn after opaque surfaces, far to near

  // As a sky (the scene's sky material): the gradient is used when there is no main texture.
  Color skyTop = Color(0.35f, 0.6f, 0.95f);
  Color skyHorizon = Color(0.75f, 0.85f, 0.95f);
  Color skyBottom = Color(0.9f, 0.92f, 0.95f);
};

}  // namespace sky

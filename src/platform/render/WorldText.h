// WorldText: a line of text drawn in the 3D scene, in its object's x-y plane.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace sky {

/// How the text sits about its object's origin.
enum class TextAnchor { Left, Center, Right };

/// Text in the scene, readable from a camera looking along the object's forward axis.
class WorldText : public Component {
  SKY_COMPONENT(WorldText)

 public:
  std::string text;
  Color color = Color::white();
  float characterSize = 1.0f;  ///< height of a line in object units
  TextAnchor anchor = TextAnchor::Center;
  /// Seen through geometry drawn before it (as overlay-like labels are).
  bool alwaysOnTop = false;
  /// Drawn around the glyphs, `outlineWidth` object units wide, so the text reads on any sky; alpha 0: none.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;
};

}  // namespace sky

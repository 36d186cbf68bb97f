// The look of the scene around the objects: ambient light, linear fog and the sky material.
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace sky {

/// Scene-wide settings the renderer reads each frame; game code changes them through `current()`.
struct RenderSettings {
  Color ambientColor = Color(0.4f, 0.4f, 0.45f);
  bool fog = false;
  Color fogColor = Color(0.5f, 0.5f, 0.5f);
  float fogStart = 0.0f;  ///< view distance where fog begins
  float fogEnd = 300.0f;  ///< view distance where fog is full
  /// Drawn by cameras that clear to the sky; none: their background colour.
  std::shared_ptr<Material> sky;

  /// The running renderer's settings; MissingObjectError when no renderer is installed.
  static RenderSettings& current();
};

/// Authored scene look: copies its fields into the renderer's settings when enabled.
class SceneAtmosphere : public Component {
  SKY_COMPONENT(SceneAtmosphere)

 public:
  Color ambientColor = Color(0.4f, 0.4f, 0.45f);
  bool fog = false;
  Color fogColor = Color(0.5f, 0.5f, 0.5f);
  float fogStart = 0.0f;
  float fogEnd = 300.0f;
  std::shared_ptr<Material> sky;

  void onEnabled() override;
  /// In the editor the view takes on the scene's look too, and follows edits of these fields.
  bool runsInAuthoring() const override { return true; }
  void onFrame() override;
  void onDisabled() override;

 private:
  void apply();
};

}  // namespace sky

#include "platform/render/RenderSettings.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderer.h"

namespace sky {

RenderSettings& RenderSettings::current() { return Renderer::current().settings(); }

void SceneAtmosphere::onEnabled() { apply(); }

void SceneAtmosphere::onFrame() {
  if (applicationIsPlaying()) return Component::onFrame();  // the game sets its look once; no per-frame call
  apply();
}

void SceneAtmosphere::onDisabled() {
  // The game keeps the last look; the editor shows the scene without it, as the game would start.
  if (applicationIsPlaying()) return;
  if (Renderer* r = Renderer::find()) r->settings() = RenderSettings{};
}

void SceneAtmosphere::apply() {
  Renderer* r = Renderer::find();
  if (!r) return;  // hosts without a renderer have no look to set
  RenderSettings& s = r->settings();
  s.ambientColor = ambientColor;
  s.fog = fog;
  s.fogColor = fogColor;
  s.fogStart = fogStart;
  s.fogEnd = fogEnd;
  s.sky = sky;
}

}  // namespace sky

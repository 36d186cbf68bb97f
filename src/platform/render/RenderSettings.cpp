#include "platform/render/RenderSettings.h"

#include "platform/core/Errors.h"
#include "platform/render/Renderer.h"

namespace sky {

RenderSettings& RenderSettings::current() { return Renderer::current().settings(); }

void SceneAtmosphere::onEnabled() {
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

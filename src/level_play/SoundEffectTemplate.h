// Playing a sound-effect template: an inactive object whose activation plays its sound.
#pragma once

namespace sky {

class SceneObject;

/// Copies the template at its own place without a parent, activates the copy and destroys it 2 s later.
void playSoundEffectTemplate(const SceneObject& templ);

}  // namespace sky

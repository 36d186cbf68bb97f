// Playing a sound-effect template: an inactive object whose activation plays its sound.
#pragma once

namespace sky {
class SceneObject;
}  // namespace sky

namespace skytoss {

/// Copies the template at its own place without a parent, activates the copy and destroys it 2 s later.
void playSoundEffectTemplate(const sky::SceneObject& templ);

}  // namespace skytoss

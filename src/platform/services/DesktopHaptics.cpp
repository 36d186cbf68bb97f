/*
 * Records and logs each haptic pulse, and turns those that ask for it into a controller rumble. A
 * pulse goes to the recording base first, then, if it wants a rumble, to a helper that starts
 * SDL's controller subsystem on first use and keeps one pad open between pulses. When no pad can
 * be opened, the pulse stays recorded and nothing rumbles.
 */
#include "platform/services/DesktopHaptics.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace sky {

/// The controller subsystem, started on the first rumble request so plain pulses never touch SDL.
struct DesktopHaptics::Controller {
  bool started = false;
  bool unavailable = false;
  SDL_GameController* pad = nullptr;
  // -2 matches no device index and differs from the -1 of a request that chose no controller.
  int padIndex = -2;

  ~Controller() {
    // The pad has to be closed while its subsystem is still running.
    if (pad) SDL_GameControllerClose(pad);
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  SDL_GameController* open(int id) {
    if (unavailable) return nullptr;
    if (!started) {
      if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(std::string("Haptics: no game controller support: ") + SDL_GetError());
        // Remembered, so later pulses neither retry the start nor repeat the warning.
        unavailable = true;
        return nullptr;
      }
      started = true;
    }
    SDL_GameControllerUpdate();
    int wanted = id;
    if (wanted < 0) {
      // With a plain joystick at 0 and a gamepad at 1, an id of -1 ends up as 1.
      for (int i = 0; i < SDL_NumJoysticks() && wanted < 0; ++i)
        if (SDL_IsGameController(i)) wanted = i;
    }
    if (wanted < 0 || wanted >= SDL_NumJoysticks() || !SDL_IsGameController(wanted)) return nullptr;
    if (pad && padIndex == wanted && SDL_GameControllerGetAttached(pad)) return pad;
    if (pad) SDL_GameControllerClose(pad);
    pad = SDL_GameControllerOpen(wanted);
    padIndex = pad ? wanted : -2;
    return pad;
  }
};

DesktopHaptics::DesktopHaptics() : controller_(std::make_unique<Controller>()) {}
DesktopHaptics::~DesktopHaptics() = default;

void DesktopHaptics::pulse(const HapticPulse& request) {
  RecordingHaptics::pulse(request);
  Log::debug(std::string("Haptics: ") + hapticKindName(request.kind) + " pulse" +
             (request.rumbleController ? " with controller rumble" : ""));
  if (!request.rumbleController) return;
  SDL_GameController* pad = controller_->open(request.controllerId);
  if (!pad) return;
  // Strength and length per kind: low/high-frequency motor, milliseconds.
  Uint16 low = 0x4000, high = 0x4000;
  Uint32 ms = 40;
  switch (request.kind) {
    case HapticKind::LightImpact: low = 0x2000; high = 0x3000; ms = 25; break;
    case HapticKind::SoftImpact: low = 0x4000; high = 0x2000; ms = 40; break;
    case HapticKind::HeavyImpact: low = 0xC000; high = 0x8000; ms = 70; break;
  }
  // SDL returns 0 on success, so refused rumbles are not counted.
  if (SDL_GameControllerRumble(pad, low, high, ms) == 0) ++rumbles_;
}

}  // namespace sky

#include "platform/window/Display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace sky {

DisplayCheck checkDisplay() {
  DisplayCheck d;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    d.error = SDL_GetError();
    return d;
  }
  const char* name = SDL_GetCurrentVideoDriver();
  d.driver = name ? name : "";
  d.visible = d.driver != "offscreen" && d.driver != "dummy" && d.driver != "evdev";
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  d.askedFor = wanted && *wanted && SDL_strcasecmp(wanted, d.driver.c_str()) == 0;
  // A window follows a usable display: video stays started for it, as starting it again would load the
  // display libraries and connect to the display a second time (20-30 ms on X11). Otherwise it stops.
  if (!d.visible && !d.askedFor) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return d;
}

}  // namespace sky

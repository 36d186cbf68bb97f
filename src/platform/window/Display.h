// Display: whether a window would reach a screen a player can see.
#pragma once
#include <string>

namespace sky {

/// What the video system would open windows on.
struct DisplayCheck {
  std::string driver;          ///< the video driver's name, empty when video cannot start
  bool visible = false;        ///< a screen someone looks at (not an offscreen or dummy driver)
  bool askedFor = false;       ///< the driver was chosen by name in the environment (SDL_VIDEODRIVER)
  std::string error;           ///< why video cannot start, when it cannot
};

/// Starts the video system if needed and says where windows would go. Video stays started when a
/// window could go there (visible or asked for), for the window that follows.
DisplayCheck checkDisplay();

}  // namespace sky

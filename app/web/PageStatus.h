// PageStatus: what the web page shows, as JSON for its end-to-end test and for a look from the console.
#pragma once
#include <string>

namespace sky {
class BrowserHost;
}

namespace skytoss {

/// The frame count and costs, the scene, the coins shown and stored, the level, whether the gauge has
/// stopped and where the flyer is, the screen rectangles (CSS pixels, origin top-left) and colours of the
/// gauge, both characters, the open panel and its collect control, the play area and every open panel
/// of the screen layout with what is wrong with it (game/ScreenLayout.h), plus a point of the 3D view no
/// widget covers.
std::string pageStatus(sky::BrowserHost& host);

}  // namespace skytoss

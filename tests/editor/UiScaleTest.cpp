// The editor's interface scale from the window's pixels, the display's density and the user's setting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/UiScale.h"

using skytoss::editor::uiScaleFor;

TEST(UiScale, FromTheWindowTheDisplayAndTheSetting) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A row holds the window's size, the drawable's size, the density and the user's setting (0 for
  // none), then the layout and pixel scales expected. Doubled pixels: 2200 / 1100 gives pixels 2,
  // and the density of 192 / 96 = 2 is already used up by it, so the layout stays 1. Quarter
  // steps: 130 / 96 is about 1.35, which lands on 1.25.
  struct Case {
    const char* what;
    int ww, wh, dw, dh;
    float dpi, chosen;
    float layout, pixels;
  } cases[] = {
      {"a plain display", 1280, 800, 1280, 800, 96, 0, 1, 1},
      {"no density known", 1280, 800, 1280, 800, 0, 0, 1, 1},
      {"a display that doubles pixels: same layout, text made at twice the size", 1100, 700, 2200, 1400, 192, 0, 1, 2},
      {"a dense display counted in pixels: the layout grows", 1280, 800, 1280, 800, 192, 0, 2, 1},
      {"in quarter steps", 1280, 800, 1280, 800, 130, 0, 1.25f, 1},
      {"a sparse display never shrinks it", 1280, 800, 1280, 800, 72, 0, 1, 1},
      {"the setting wins over the display", 1280, 800, 1280, 800, 192, 1.5f, 1.5f, 1},
      {"the setting with doubled pixels", 1100, 700, 2200, 1400, 192, 1.5f, 1.5f, 2},
      {"a setting kept within its range", 1280, 800, 1280, 800, 96, 9, 4, 1},
      {"a tiny setting kept within its range", 1280, 800, 1280, 800, 96, 0.1f, 0.5f, 1},
      {"a setting that is no number is no setting", 1280, 800, 1280, 800, 96, nan, 1, 1},
      {"a broken window size is taken as plain", 0, 0, 1280, 800, 96, 0, 1, 1},
      {"a drawable smaller than the window is taken as plain", 1280, 800, 640, 400, 96, 0, 1, 1},
  };
  for (const Case& c : cases) {
    const auto s = uiScaleFor(c.ww, c.wh, c.dw, c.dh, c.dpi, c.chosen);
    EXPECT_FLOAT_EQ(s.layout, c.layout) << c.what;
    EXPECT_FLOAT_EQ(s.pixels, c.pixels) << c.what;
    // Text is made at the product of both scales: layout 1.5 with pixels 2 asks for 3.
    EXPECT_FLOAT_EQ(s.fontPixels(), c.layout * c.pixels) << c.what;
  }
}

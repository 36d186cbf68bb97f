/*
 * Draws small scenes, overlay quads, world text and debug lines through a real renderer, then
 * reads the frame back and checks sampled pixels or counts of them. Submitted quads last for one
 * frame, so a test submits again before each frame it compares, while a painter keeps being called
 * until it is removed. Overlay coordinates and pixel rows both start at the bottom left; texture
 * and PNG rows start at the top. The closing tests cover a host with the null backend and a host
 * with no renderer.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "RenderFixture.h"
#include "platform/render/WorldText.h"

using namespace sky;
using namespace sky::test;

namespace {

using OverlayRender = RenderFixture;

// Measures how much text was drawn. Edge pixels blended to half green or less are left out, so the
// tests compare counts with each other or with a low bound, not with an exact area.
int countLit(const RenderImage& img) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.pixel(x, y).g > 0.5f) ++n;
  return n;
}

TEST_F(OverlayRender, QuadsDrawOverTheSceneInSubmissionOrder) {
  camera({0, 0, -5}, {0, 0, 0});
  box({0, 0, 0}, Color::red(), false);
  Overlay& o = renderer.overlay();
  EXPECT_EQ(o.drawableSize(), Vector2(W, H));
  o.submitRect({{0, 0}, {60, 60}}, Color(0, 1, 0));
  o.submitRect({{30, 30}, {90, 90}}, Color(0, 0, 1));
  RenderImage img = frame();
  EXPECT_TRUE(near(img.pixel(10, 10), Color(0, 1, 0)));
  // This point lies in both quads, which overlap from 30 to 60 on each axis.
  EXPECT_TRUE(near(img.pixel(45, 45), Color(0, 0, 1)));  // the later quad wins
  EXPECT_TRUE(near(img.pixel(W / 2, H - 10), Color::black()));
  // Quads last one frame.
  EXPECT_TRUE(near(frame().pixel(10, 10), Color::black()));
}

TEST_F(OverlayRender, CanvasUnitsStretchOverTheDrawableAndClipRectsCut) {
  Overlay& o = renderer.overlay();
  // From here quads and clip rects are given in canvas units, whatever the drawable's size: 540 x
  // 720 is half of each side, so it ends at W / 2 and H / 2.
  o.setCanvasSize({1080, 1440});
  // The painter submits afresh on each frame, so the quad outlives the one-frame rule until the
  // returned id is used to remove it.
  int painter = o.addPainter([](Overlay& ov) {
    OverlayQuad q = OverlayQuad::rect({{0, 0}, {1080, 1440}}, Color(1, 1, 1));
    q.clipped = true;
    q.clipRect = {{0, 0}, {540, 720}};  // the bottom-left quarter
    ov.submit(q);
  });
  RenderImage img = frame();
  EXPECT_TRUE(near(img.pixel(W / 4, H / 4), Color::white()));
  EXPECT_TRUE(near(img.pixel(3 * W / 4, H / 4), Color::black()));
  EXPECT_TRUE(near(img.pixel(W / 4, 3 * H / 4), Color::black()));
  o.removePainter(painter);
  EXPECT_TRUE(near(frame().pixel(W / 4, H / 4), Color::black()));
}

TEST_F(OverlayRender, TexturesComeFromRgbaRowsWithTheTopRowFirst) {
  Overlay& o = renderer.overlay();
  // 1x2: top red, bottom green.
  const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255};
  // Two rows of one pixel at 4 bytes each. The samples below sit 5 pixels from the top and bottom
  // edges, far from where the two colours meet.
  OverlayTextureId tex = o.createTexture(1, 2, px, false);
  EXPECT_EQ(o.textureSize(tex), Vector2(1, 2));
  o.submitRect({{0, 0}, {float(W), float(H)}}, Color::white(), tex);
  RenderImage img = frame();
  EXPECT_TRUE(near(img.pixel(W / 2, H - 5), Color(1, 0, 0)));
  EXPECT_TRUE(near(img.pixel(W / 2, 5), Color(0, 1, 0)));
  const uint8_t blue[] = {0, 0, 255, 255};
  // The id stays the same while both size and contents change, from 1x2 to 1x1, so the top that
  // was red must now be blue.
  o.updateTexture(tex, 1, 1, blue);
  o.submitRect({{0, 0}, {float(W), float(H)}}, Color::white(), tex);
  EXPECT_TRUE(near(frame().pixel(W / 2, H - 5), Color(0, 0, 1)));
  o.destroyTexture(tex);
  // A destroyed id is refused with an error, not ignored.
  EXPECT_THROW(o.updateTexture(tex, 1, 1, blue), ArgumentError);
}

TEST_F(OverlayRender, WorldTextDrawsGlyphsInTheScene) {
  camera({0, 0, -5}, {0, 0, 0});
  SceneObject& o = host.runtime().createObject("heightLabel");
  auto& text = o.addComponent<WorldText>();
  text.characterSize = 1;
  // With no text set the component draws nothing, which also shows that the background adds
  // nothing to the count.
  EXPECT_EQ(countLit(frame()), 0);
  text.text = "47m";
  int lit = countLit(frame());
  EXPECT_GT(lit, 30);
  text.text = "47m\n47m";
  int twoLines = countLit(frame());
  // Two equal lines should light about twice the pixels; one and a half times leaves room for
  // layout differences.
  EXPECT_GT(twoLines, lit * 3 / 2);
  // Behind an opaque wall it is hidden unless drawn on top.
  box({0, 0, -2}, Color::black(), false, {10, 10, 0.1f});
  // The wall stands at z = -2, between the camera at -5 and the text at 0. It is black, so it adds
  // no lit pixels of its own.
  EXPECT_EQ(countLit(frame()), 0);
  text.alwaysOnTop = true;
  // The count must match exactly: the wall may neither hide nor add a pixel.
  EXPECT_EQ(countLit(frame()), twoLines);
}

TEST_F(OverlayRender, AnOutlinedWorldTextShowsOnASkyOfItsOwnColour) {
  Camera& cam = camera({0, 0, -5}, {0, 0, 0});
  cam.backgroundColor = Color::white();
  auto& text = host.runtime().createObject("heightLabel").addComponent<WorldText>();
  text.text = "30m";
  text.characterSize = 1.5f;
  // The inverse of countLit: text and sky are both white, so only the outline, with red at 0.1,
  // can fall below half.
  auto dark = [](const RenderImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += img.pixel(x, y).r < 0.5f;
    return n;
  };
  EXPECT_EQ(dark(frame()), 0);  // white on white
  text.outlineColor = Color(0.1f, 0.1f, 0.2f, 1);
  text.outlineWidth = 0.05f;
  RenderImage img = frame();
  EXPECT_GT(dark(img), 30);
}

TEST_F(OverlayRender, DebugLinesDrawInTheirColourForTheirDuration) {
  camera({0, 0, -5}, {0, 0, 0});
  drawDebugLine({-3, 0, 0}, {3, 0, 0}, Color(0, 1, 0), 0.05f);
  host.step();
  bool green = false;
  RenderImage img = renderer.readPixels();
  // Scans five rows around the middle, since the line may be rasterized a row or so off centre.
  for (int y = H / 2 - 2; y <= H / 2 + 2; ++y) green = green || near(img.pixel(W / 2, y), Color(0, 1, 0));
  EXPECT_TRUE(green);
  EXPECT_EQ(renderer.debugLines().lines().size(), 1u);
  // The line was still held after one frame and must be gone after four, once its 0.05 s have run
  // out.
  host.step(3);
  EXPECT_TRUE(renderer.debugLines().lines().empty());
}

TEST_F(OverlayRender, AScreenshotIsAPngOfTheLastFrame) {
  camera({0, 0, -5}, {0, 0, 0});
  box({0, 0, 0}, Color::red(), false);
  renderer.overlay().submitRect({{0, 0}, {10, 10}}, Color(0, 0, 1));
  host.step();
  // The process id keeps test processes running side by side from writing the same file.
  auto path = std::filesystem::temp_directory_path() / ("skytoss_shot_" + std::to_string(::getpid()) + ".png");
  renderer.screenshot(path.string());
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes the loader expand whatever the file stores, so the offsets below
  // can count 4 bytes a pixel; n receives the file's own channel count.
  unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
  const unsigned char* mid = px + ((H / 2) * W + W / 2) * 4;
  EXPECT_GT(mid[0], 200);
  const unsigned char* bottomLeft = px + ((H - 2) * W + 2) * 4;  // PNG rows run from the top
  EXPECT_GT(bottomLeft[2], 200);
  stbi_image_free(px);
  std::filesystem::remove(path);
  EXPECT_THROW(renderer.screenshot("/nonexistent-dir/x.png"), Error);
}

TEST_F(OverlayRender, CoverageDrawsAsWhiteRgbaAndUploadedCopiesAreLetGo) {
  Overlay& o = renderer.overlay();
  // 3x2 coverage, smooth, stretched so filtering shows too.
  auto coverage = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0, 64, 255, 128, 200, 30});
  std::vector<uint8_t> rgba;
  for (uint8_t a : *coverage) rgba.insert(rgba.end(), {255, 255, 255, a});
  const Color tint(0.2f, 0.9f, 0.5f, 0.8f);
  // The blue backdrop makes partial coverage visible as a blend. Each compared frame needs the
  // same backdrop and tint, because the images are compared byte for byte.
  o.submitRect({{0, 0}, {float(W), float(H)}}, Color(0, 0, 1));
  OverlayTextureId copied = o.createTexture(3, 2, rgba.data(), true);
  o.submitRect({{0, 0}, {float(W), float(H)}}, tint, copied);
  RenderImage fromRgba = frame();
  EXPECT_EQ(o.pixels(copied), nullptr) << "the overlay kept its copy after the upload";

  // The view reads one byte per pixel from the shared buffer and does not keep it alive: after the
  // reset below, its pixels are gone.
  OverlayTextureId view = o.createTextureView(3, 2, coverage, coverage->data(), 1, true);
  EXPECT_NE(o.pixels(view), nullptr);
  o.submitRect({{0, 0}, {float(W), float(H)}}, Color(0, 0, 1));
  o.submitRect({{0, 0}, {float(W), float(H)}}, tint, view);
  RenderImage fromCoverage = frame();
  EXPECT_EQ(fromCoverage.rgba, fromRgba.rgba);
  EXPECT_FALSE(near(fromCoverage.pixel(W - 2, H - 2), Color(0, 0, 1)));  // full coverage at the top right

  // The owner's pixels go; what the GPU has stays drawn.
  coverage.reset();
  EXPECT_EQ(o.pixels(view), nullptr);
  o.submitRect({{0, 0}, {float(W), float(H)}}, Color(0, 0, 1));
  o.submitRect({{0, 0}, {float(W), float(H)}}, tint, view);
  // Drawing the view again needs no source pixels, because the earlier frame already uploaded
  // them.
  EXPECT_EQ(frame().rgba, fromRgba.rgba);
  EXPECT_THROW(o.createTextureView(3, 2, {}, nullptr, 2), ArgumentError);
  o.destroyTexture(view);
  o.destroyTexture(copied);
}

TEST(NullRenderer, RunsWithoutGlAndStillServesTheOverlayAndSettings) {
  HeadlessHost host;
  Renderer& r = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Null);
  int painted = 0;
  r.overlay().addPainter([&](Overlay& o) {
    ++painted;
    o.submitRect({{0, 0}, {10, 10}}, Color::white());
  });
  SceneObject& cam = host.runtime().createObject("camera");
  cam.addComponent<Camera>();
  host.step(3);
  // Painters run once per frame even though nothing reaches a screen: three steps, three calls.
  EXPECT_EQ(painted, 3);
  // Quads are still dropped at the end of each frame, so they do not pile up without a backend to
  // draw them.
  EXPECT_TRUE(r.overlay().quads().empty());
  EXPECT_EQ(r.stats().drawCalls, 0);
  // Compares addresses: the global accessors must return this renderer's own objects, not equal
  // copies.
  EXPECT_EQ(&RenderSettings::current(), &r.settings());
  EXPECT_EQ(&Renderer::current().overlay(), &r.overlay());
  EXPECT_THROW(r.readPixels(), Error);
  EXPECT_EQ(screenSize(), host.input().screenSize());
}

TEST(NullRenderer, WithoutAnyRendererSettingsAreAMissingObject) {
  HeadlessHost host;
  // A frame must run through with no renderer installed; only asking for the settings is an error.
  host.step();
  EXPECT_THROW(RenderSettings::current(), MissingObjectError);
  drawDebugLine({0, 0, 0}, {1, 0, 0});  // quietly nothing
}

}  // namespace

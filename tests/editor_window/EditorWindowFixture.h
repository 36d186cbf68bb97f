// The editor's real window under a virtual display, driven by window events the way a person drives it:
// clicks, keys and typed text; its picture is checked by regions (hierarchy, inspector, viewport).
#pragma once
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "editor/Editor.h"
#include "editor/document/SceneSession.h"
#include "placement/OrvCircle.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "support/TempDir.h"

namespace editor_window_test {

namespace fs = std::filesystem;
using skytoss::editor::Editor;
using skytoss::editor::EditorOptions;
using skytoss::editor::Rect;

inline std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Colour {
  int r, g, b;
};

struct EditorWindow : ::testing::Test {
  TempDir content, data;
  std::unique_ptr<Editor> editor;
  virtual std::string firstScene() const { return "placement"; }

  void SetUp() override {
    fs::copy(SKYTOSS_SOURCE_CONTENT, content.path, fs::copy_options::recursive);
    startEditor();
  }

  /// A new editor on the first scene (the one before it closed first: one editor window at a time).
  void startEditor() {
    editor.reset();
    EditorOptions o;
    o.contentDir = content.str();
    o.dataDir = data.str();
    o.scene = firstScene();
    o.vsync = false;
    o.keepFrames = true;
    o.width = 1100;
    o.height = 700;
    editor = std::make_unique<Editor>(o);
    frames(3);
  }

  /// With SKYTOSS_EDITOR_SHOTS=DIR, the last frame as DIR/<name>.png, to look at what the test saw.
  void shot(const std::string& name) const {
    const char* dir = std::getenv("SKYTOSS_EDITOR_SHOTS");
    if (!dir) return;
    const sky::RenderImage& img = editor->capture();
    std::vector<uint8_t> flipped(img.rgba.size());
    const size_t row = static_cast<size_t>(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
      std::copy_n(&img.rgba[static_cast<size_t>(img.height - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
    stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), img.width, img.height, 4, flipped.data(),
                   static_cast<int>(row));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) editor->frame();
  }
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  void moveTo(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(x), e.motion.y = static_cast<int>(y);
    push(e);
    frames(1);
  }
  void button(float x, float y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(x), e.button.y = static_cast<int>(y);
    push(e);
    frames(1);
  }
  void click(const Rect& r) { click(r.centreX(), r.centreY()); }
  void click(float x, float y) {
    moveTo(x, y);
    button(x, y, true);
    button(x, y, false);
    frames(1);
  }
  void key(SDL_Keycode k, uint16_t mod = KMOD_NONE) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = k;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
      e.key.keysym.mod = down ? mod : static_cast<uint16_t>(KMOD_NONE);
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      push(e);
      frames(1);
    }
  }
  void modifier(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
    push(e);
    frames(1);
  }
  void type(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text.c_str());
    push(e);
    frames(1);
  }
  /// Types into a number widget: Ctrl+click opens its text entry, then the text and Enter.
  void enterNumber(const std::string& widget, const std::string& text) {
    const Rect r = editor->widgetRect(widget);
    ASSERT_GT(r.w, 0) << widget << " is not drawn";
    modifier(SDLK_LCTRL, true);
    click(r);
    modifier(SDLK_LCTRL, false);
    type(text);  // the entry opens with its text selected: typing replaces it
    key(SDLK_RETURN);
    frames(1);
  }

  /// Opens a scene through the Scene menu and the scene picker, as a person does.
  void openByPicker(const std::string& scene) {
    click(editor->widgetRect("Menu:Scene"));
    const Rect open = editor->widgetRect("Open...");
    ASSERT_GT(open.w, 0) << "the Scene menu offers Open...";
    click(open);
    const Rect row = editor->widgetRect("Scene:" + scene);
    ASSERT_GT(row.w, 0) << scene << " is offered";
    click(row);
    frames(2);
    ASSERT_EQ(editor->session().path(), "scenes/" + scene + ".json") << editor->message();
  }

  /// Pixels of a region of the last frame that satisfy `test`.
  int count(const Rect& r, const std::function<bool(Colour)>& test) const {
    const sky::RenderImage& img = editor->capture();
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
        const size_t i = (static_cast<size_t>(img.height - 1 - y) * img.width + x) * 4;
        if (test({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]})) ++n;
      }
    return n;
  }
  static bool text(Colour c) { return c.r > 200 && c.g > 200 && c.b > 200; }
  // The highlight of a selected row.
  static bool selectedRow(Colour c) { return c.b > 70 && c.b > c.g + 15 && c.g > c.r + 15; }
  static bool guideCyan(Colour c) { return c.r < 120 && c.g > 190 && c.b > 220; }
  // The marks of the places a circle tool will fill.
  static bool placeMark(Colour c) { return c.r > 220 && c.g < 120 && c.b > 190; }

  sky::SceneObject& named(const std::string& name) {
    for (sky::SceneObject* r : editor->session().roots()) {
      std::function<sky::SceneObject*(sky::SceneObject&)> below = [&](sky::SceneObject& o) -> sky::SceneObject* {
        if (o.name() == name) return &o;
        for (sky::Transform* c : o.transform().children())
          if (auto* f = below(c->object())) return f;
        return nullptr;
      };
      if (auto* f = below(*r)) return *f;
    }
    throw std::runtime_error("no object " + name);
  }
  int children(const std::string& name) {
    int n = 0;
    for (sky::Transform* c : named(name).transform().children()) n += !c->object().destroyed();
    return n;
  }
};

}  // namespace editor_window_test

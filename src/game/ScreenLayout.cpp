/*
 * Takes a snapshot of what is on screen and checks it for collisions. screenLayout reads the live
 * runtime: meshes are projected through the drawing camera, while canvas objects are walked
 * recursively and scaled from canvas units to pixels. Both end up as rectangles in play-area
 * pixels, so they can be compared directly. layoutFaults then works on that snapshot alone and
 * never touches the runtime.
 */
#include "game/ScreenLayout.h"

#include <algorithm>
#include <cmath>

#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/StrongCharacter.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshView.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace skytoss {

namespace {

using sky::Vector2;

struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  std::vector<sky::Color> colours;
  bool empty() const { return x1 < x0; }
  void add(float x, float y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
  void add(const Bounds& b) {
    if (b.empty()) return;
    add(b.x0, b.y0), add(b.x1, b.y1);
    colours.insert(colours.end(), b.colours.begin(), b.colours.end());
  }
  ScreenRect rect(std::string name) const { return {std::move(name), x0, y0, x1, y1, colours}; }
};

// Projects every vertex of the enabled mesh and skinned views under root, so the box follows the
// drawn shape. It stays empty when no vertex lies beyond the near plane.
Bounds meshBounds(const sky::SceneObject& root, const sky::Camera& cam) {
  Bounds b;
  auto add = [&](const sky::Component& view, const sky::MeshData& mesh, const sky::Material& material) {
    b.colours.push_back(material.color);
    for (const sky::Vector3& v : mesh.positions) {
      const sky::Vector3 s = cam.worldToScreenPoint(view.transform().transformPoint(v));
      // z is the depth from the camera; a point at or behind the near plane has no usable screen
      // position and would blow up the box.
      if (s.z > cam.nearClip) b.add(s.x, s.y);
    }
  };
  for (sky::MeshView* m : root.componentsInChildren<sky::MeshView>())
    if (m->activeAndEnabled() && m->mesh && m->material) add(*m, *m->mesh, *m->material);
  for (sky::SkinnedMeshView* m : root.componentsInChildren<sky::SkinnedMeshView>())
    if (m->activeAndEnabled() && m->material) add(*m, *m->meshData(), *m->material);
  return b;
}

// True when the box covers at least its whole parent: anchors spanning 0..1 on both axes and no
// negative sizeDelta. Full anchors with a sizeDelta of -20 leave a border, so that object counts
// as a panel of its own.
bool stretched(const sky::Transform& t) {
  const sky::BoxGeometry g = sky::BoxGeometry::of(t);
  return g.anchorMin.x <= 0 && g.anchorMin.y <= 0 && g.anchorMax.x >= 1 && g.anchorMax.y >= 1 && g.sizeDelta.x >= 0 &&
         g.sizeDelta.y >= 0;
}

// What an object and its children draw, in play-area pixels.
Bounds drawnBounds(const sky::SceneObject& o, float scale) {
  Bounds b;
  if (!o.activeInHierarchy()) return b;
  bool draws = false;
  // An image with alpha 0.05 or less counts as invisible; it adds neither its box nor its colour.
  if (const sky::Image* image = o.component<sky::Image>(); image && image->enabled() && image->color.a > 0.05f) {
    draws = true;
    b.colours.push_back(image->color);
  }
  if (const sky::Text* text = o.component<sky::Text>(); text && text->enabled() && !text->text.empty() &&
                                                          text->color.a > 0.05f)
    draws = true;
  if (draws) {
    // Corners 0 and 2 are opposite each other, which is enough to span the box.
    const auto corners = sky::worldCorners(o.transform());
    b.add(corners[0].x * scale, corners[0].y * scale);
    b.add(corners[2].x * scale, corners[2].y * scale);
  }
  // Children count even when this object draws nothing itself, so a bare group gets the bounds of
  // its contents. Inactive children return an empty box, which add ignores.
  for (const sky::Transform* child : o.transform().children()) b.add(drawnBounds(child->object(), scale));
  return b;
}

// Descends through stretched objects and stops at the first object that is not stretched, so
// widgets nested in a panel belong to its rectangle and are not listed separately. A visible image
// on the stretched parent marks the panels found below it as modal.
void collectPanels(const sky::SceneObject& o, float scale, Vector2 screen, bool underDimmer,
                   std::vector<ScreenRect>& out) {
  if (!o.activeInHierarchy()) return;
  if (stretched(o.transform())) {
    const sky::Image* image = o.component<sky::Image>();
    const bool dims = image && image->enabled() && image->color.a > 0.05f;
    for (const sky::Transform* child : o.transform().children())
      collectPanels(child->object(), scale, screen, dims, out);
    return;
  }
  // A panel only partly off screen is kept, so that layoutFaults can report it. With a screen 1080
  // wide, a panel starting at x 1080 is left out and one starting at 1079 stays.
  const Bounds b = drawnBounds(o, scale);
  // Panels are put away by moving them off screen (the shop slides down): one wholly outside is hidden.
  if (b.empty() || b.x1 <= 0 || b.y1 <= 0 || b.x0 >= screen.x || b.y0 >= screen.y) return;
  ScreenRect r = b.rect(o.name());
  r.modal = underDimmer;
  out.push_back(std::move(r));
}

// Gives text such as "gauge 10..50 x 100..400", with the sides rounded to whole pixels.
std::string describe(const ScreenRect& r) {
  auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
  return r.name + " " + n(r.x0) + ".." + n(r.x1) + " x " + n(r.y0) + ".." + n(r.y1);
}

}  // namespace

// With duplicate names the first one wins. The pointer refers into panels, so it is valid only
// while this layout lives and the vector is unchanged.
const ScreenRect* ScreenLayout::panel(const std::string& name) const {
  for (const ScreenRect& p : panels)
    if (p.name == name) return &p;
  return nullptr;
}

ScreenLayout screenLayout(sky::Runtime& rt) {
  ScreenLayout l;
  if (sky::Renderer* r = rt.service<sky::Renderer>()) {
    l.output = r->outputSize();
    l.play = r->playArea();
  }
  sky::UiSystem* ui = sky::UiSystem::find();
  // Without a renderer, or with an empty play area, the user interface's screen serves as both the
  // play area and the whole output.
  if (l.play.size.x <= 0 && ui) l.play = {0, ui->screenSize()}, l.output = ui->screenSize();
  if (const sky::Camera* cam = sky::drawingCamera(rt)) {
    // Sets the flag and the rectangle together, and only for an active object with something in
    // front of the camera. Otherwise the flag stays false and layoutFaults skips that object.
    auto place = [&](const sky::SceneObject* o, const char* name, bool& has, ScreenRect& rect) {
      if (!o || !o->activeInHierarchy()) return;
      const Bounds b = meshBounds(*o, *cam);
      if (b.empty()) return;
      has = true;
      rect = b.rect(name);
    };
    if (PowerBar* bar = PowerBar::instance.tryGet()) place(&bar->object(), "gauge", l.hasGauge, l.gauge);
    if (StrongCharacter* strong = rt.firstActive<StrongCharacter>()) place(&strong->object(), "strong character", l.hasStrong, l.strong);
    if (SlimCharacter* flyer = SlimCharacter::instance.tryGet()) place(&flyer->object(), "flyer", l.hasFlyer, l.flyer);
  }
  if (ui) {
    // Pixels per canvas unit, taken from the widths and used for both axes: a 1080 pixel screen
    // over a 540 unit canvas gives 2, so canvas x 100 becomes pixel 200.
    const float scale = ui->screenSize().x / ui->canvasSize().x;
    for (sky::Component* c : rt.liveComponents())
      if (auto* canvas = dynamic_cast<sky::Canvas*>(c); canvas && canvas->activeAndEnabled())
        for (const sky::Transform* child : canvas->transform().children())
          collectPanels(child->object(), scale, l.play.size, false, l.panels);
  }
  return l;
}

std::vector<std::string> layoutFaults(const ScreenLayout& l, const std::vector<std::string>& ignore) {
  std::vector<std::string> faults;
  // One pixel of slack keeps rounding at the borders from being reported as a fault.
  const float w = l.play.size.x, h = l.play.size.y, slack = 1.0f;
  auto inside = [&](const ScreenRect& r) {
    if (r.x0 < -slack || r.y0 < -slack || r.x1 > w + slack || r.y1 > h + slack)
      faults.push_back(describe(r) + " is not inside the " + std::to_string(static_cast<int>(w)) + "x" +
                       std::to_string(static_cast<int>(h)) + " play area");
  };
  // Ignored panels drop out of every check below, overlaps included.
  std::vector<const ScreenRect*> panels;
  for (const ScreenRect& p : l.panels)
    if (std::find(ignore.begin(), ignore.end(), p.name) == ignore.end()) panels.push_back(&p);
  // Holds pointers into the layout itself, which lets the loop below recognise the gauge by its
  // address.
  std::vector<const ScreenRect*> scene;
  if (l.hasGauge) scene.push_back(&l.gauge);
  if (l.hasStrong) scene.push_back(&l.strong);
  if (l.hasFlyer) scene.push_back(&l.flyer);
  for (const ScreenRect* s : scene) inside(*s);
  for (const ScreenRect* p : panels) inside(*p);
  // A modal panel may cover the characters but not the gauge. Starting j at i + 1 reports each
  // pair of panels once. Rectangles that merely touch do not overlap.
  for (size_t i = 0; i < panels.size(); ++i) {
    const ScreenRect& p = *panels[i];
    for (const ScreenRect* s : scene)
      if (p.overlaps(*s) && (!p.modal || s == &l.gauge)) faults.push_back(describe(p) + " covers the " + describe(*s));
    for (size_t j = i + 1; j < panels.size(); ++j)
      if (p.overlaps(*panels[j])) faults.push_back(describe(p) + " overlaps " + describe(*panels[j]));
  }
  return faults;
}

}  // namespace skytoss

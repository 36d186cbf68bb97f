/*
 * Joins the canvases to the overlay that draws them and the input that presses them. `pump()` fits
 * the canvases, finds the widget under the pointer and drives buttons and sliders; `paint()`,
 * called back by the overlay, fits them again and paints each tree. Both work from
 * `sortedCanvases()`: painting runs through it forwards, parents before children, and hit testing
 * runs backwards, so the widget drawn last is found first. Uploaded textures are shared by the
 * painters and belong to one overlay, so a new overlay starts with an empty set.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <map>

#include "platform/core/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Slider.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace sky {

// Overlay textures made so far. The weak pointers show when a source has gone, so that its overlay
// texture can be destroyed.
struct UiSystem::Textures {
  struct Uploaded {
    std::weak_ptr<Texture> source;
    OverlayTextureId id = 0;
    uint64_t version = 0;
  };
  std::map<uint64_t, Uploaded> images;  // by texture id
  struct FontUpload {
    std::weak_ptr<const std::vector<uint8_t>> source;  // expired once the atlas has been let go
    OverlayTextureId id = 0;
  };
  std::map<const GlyphAtlas*, FontUpload> fonts;
};

OverlayTextureId UiPainter::texture(const std::shared_ptr<Texture>& t) {
  // 0 stands for no texture, as in an Image that has none.
  if (!t || t->width() <= 0 || t->height() <= 0) return 0;
  auto& images = ui_.textures_->images;
  auto it = images.find(t->id());
  if (it == images.end()) {
    // Textures that have gone give their copies back first.
    for (auto i = images.begin(); i != images.end();) {
      if (i->second.source.expired()) {
        overlay_.destroyTexture(i->second.id);
        i = images.erase(i);
      } else {
        ++i;
      }
    }
    // The overlay reads the texture's own pixels, with no copy of its own.
    OverlayTextureId id = overlay_.createTextureView(t->width(), t->height(), t, t->pixels().data(), 4, t->smooth);
    it = images.emplace(t->id(), UiSystem::Textures::Uploaded{t, id, t->version()}).first;
  } else if (it->second.version != t->version()) {
    // A changed texture keeps its overlay id. Size and pixel pointer are handed over again, and
    // storing the version makes this run once per change.
    overlay_.updateTextureView(it->second.id, t->width(), t->height(), t, t->pixels().data(), 4);
    it->second.version = t->version();
  }
  return it->second.id;
}

OverlayTextureId UiPainter::fontTexture(const GlyphAtlas& atlas) {
  auto& fonts = ui_.textures_->fonts;
  auto it = fonts.find(&atlas);
  if (it != fonts.end() && !it->second.source.expired()) return it->second.id;
  // Atlases let go give their textures back (a new atlas may have the address of an old one).
  for (auto i = fonts.begin(); i != fonts.end();) {
    if (i->second.source.expired()) {
      overlay_.destroyTexture(i->second.id);
      i = fonts.erase(i);
    } else {
      ++i;
    }
  }
  OverlayTextureId id =
      overlay_.createTextureView(atlas.width(), atlas.height(), atlas.alphaOwner(), atlas.alpha().data(), 1, true);
  fonts[&atlas] = {atlas.alphaOwner(), id};
  return id;
}

// The renderer's overlay may not exist yet; `attachPainter()` is therefore tried again from
// `pump()` and `render()`.
UiSystem::UiSystem(Runtime& runtime, InputState& input, bool draw)
    : runtime_(runtime), input_(input), draw_(draw), textures_(std::make_unique<Textures>()) {
  input_.addObserver(this);
  input_.setOverWidgetQuery([this](int finger) { return overWidget(finger); });
  attachPainter();
}

UiSystem::~UiSystem() {
  // `overlay_` is compared with the installed overlay before it is used: if the renderer has gone
  // or changed its overlay, the old pointer must not be followed, and its painter and textures are
  // left alone.
  if (overlay_ && overlay_ == installedOverlay()) {
    overlay_->removePainter(painter_);
    for (auto& [k, up] : textures_->images) overlay_->destroyTexture(up.id);
    for (auto& [k, up] : textures_->fonts) overlay_->destroyTexture(up.id);
  }
  input_.removeObserver(this);
  // The query captures `this`, so it must not outlive the system.
  input_.setOverWidgetQuery(nullptr);
}

Overlay* UiSystem::installedOverlay() const {
  Renderer* r = runtime_.service<Renderer>();
  return r ? &r->overlay() : nullptr;
}

Vector2 UiSystem::screenSize() const {
  // Without an overlay to draw on, the input's own screen size is used, so pointer positions still
  // map to the canvas.
  if (draw_ && overlay_) return overlay_->drawableSize();
  return input_.screenSize();
}

Vector2 UiSystem::canvasSize() const { return Canvas::sizeForScreen(screenSize()); }

Vector2 UiSystem::screenToCanvas(Vector2 s) const {
  Vector2 screen = screenSize();
  // One factor serves both axes: on a screen 540 wide it is 2, so (270, 100) becomes (540, 200). y
  // is not flipped, so positions must come in with y up.
  float k = screen.x > 0 ? Canvas::ReferenceWidth / screen.x : 1.0f;
  return s * k;
}

void UiSystem::addCanvas(Canvas* c) {
  // The reference must also be alive: a dead entry with the same address is another, destroyed
  // canvas.
  for (auto& [ref, order] : canvases_)
    if (ref.rawPointer() == c && ref) return;
  // The growing number breaks ties in `sortOrder`. A canvas removed and added again gets a higher
  // one and draws after its equals.
  canvases_.emplace_back(Ref<Canvas>(c), nextCanvasOrder_++);
}

void UiSystem::removeCanvas(Canvas* c) {
  // Entries whose canvas has been destroyed are swept out too.
  std::erase_if(canvases_, [c](auto& e) { return e.first.rawPointer() == c || !e.first; });
}

std::vector<Canvas*> UiSystem::sortedCanvases() const {
  std::vector<std::pair<Canvas*, long>> live;
  for (auto& [ref, order] : canvases_)
    if (Canvas* c = ref.tryGet(); c && c->activeAndEnabled()) live.emplace_back(c, order);
  // Back to front: lower `sortOrder` first, then the order of adding.
  std::stable_sort(live.begin(), live.end(), [](auto& a, auto& b) {
    return a.first->sortOrder != b.first->sortOrder ? a.first->sortOrder < b.first->sortOrder : a.second < b.second;
  });
  std::vector<Canvas*> out;
  for (auto& e : live) out.push_back(e.first);
  return out;
}

void UiSystem::fitCanvases() {
  // Fitting moves widgets: in the editor that would be an edit of the scene, so it shows them as authored.
  if (runtime_.authoring()) return;
  Vector2 size = canvasSize();
  for (Canvas* c : sortedCanvases()) c->fit(size);
}

namespace {

Vector2 canvasOrigin(const Canvas& c) {
  Vector3 p = c.transform().position();
  return {p.x, p.y};
}

bool takesPointer(const Component& c) {
  // A disabled component lets the pointer through to what lies below.
  if (!c.activeAndEnabled()) return false;
  // For a Graphic its own flag decides. Buttons and sliders catch the pointer even when not
  // interactable, so a greyed-out one still covers what is under it.
  if (auto* g = dynamic_cast<const Graphic*>(&c)) return g->takesPointer;
  return dynamic_cast<const Button*>(&c) || dynamic_cast<const Slider*>(&c);
}

// Topmost first: later siblings and children draw over their parent, so they are tried first.
Component* hit(const Transform& t, Vector2 world, bool isCanvas) {
  const SceneObject& obj = t.object();
  // An inactive object hides its whole subtree from the pointer, as it does in `paintTree`.
  if (!obj.activeInHierarchy()) return nullptr;
  // Children are tried without testing this object's rectangle first, so one that reaches outside
  // its parent can still be hit.
  const auto& kids = t.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    // A nested canvas has its own place in `sortedCanvases()`; entering it here would test it out
    // of order.
    if ((*it)->object().component<Canvas>()) continue;
    if (Component* c = hit(**it, world, false)) return c;
  }
  // The canvas's own object neither paints nor catches the pointer; otherwise it could cover the
  // canvases below.
  if (isCanvas) return nullptr;
  for (const auto& c : obj.allComponents())
    if (takesPointer(*c) && boxContains(t, world)) return c.get();
  return nullptr;
}

void paintTree(const Transform& t, UiPainter& p, bool isCanvas) {
  const SceneObject& obj = t.object();
  if (!obj.activeInHierarchy()) return;
  // Painted before the children, so they draw on top. `hit` relies on this order.
  if (!isCanvas)
    for (const auto& c : obj.allComponents())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->activeAndEnabled()) g->paint(p);
  for (Transform* child : t.children())
    if (!child->object().component<Canvas>()) paintTree(*child, p, false);
}

// The nearest button or slider at or above a hit widget.
template <class T>
T* controlOf(Component* hit) {
  if (!hit) return nullptr;
  // Starts at the widget itself, so pressing a label inside a button finds the button.
  for (const Transform* t = &hit->transform(); t; t = t->parent()) {
    if (T* c = t->object().component<T>()) return c;
    // `T` was tested first, so an object with both controls answers for either. A control of the
    // other kind ends the climb: a slider inside a button does not press the button.
    if (t->object().component<Button>() || t->object().component<Slider>() || t->object().component<Canvas>())
      return nullptr;
  }
  return nullptr;
}

}  // namespace

Component* UiSystem::widgetAt(Vector2 canvasPoint) const {
  // Hit testing works in world positions, so each canvas's origin is added: for a canvas at (2000,
  // 0), the point (100, 50) is tested at (2100, 50).
  auto canvases = sortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (Component* c = hit((*it)->transform(), canvasPoint + canvasOrigin(**it), true)) return c;
  return nullptr;
}

bool UiSystem::overWidget(int fingerId) const {
  // A negative id asks about the pointer, others about a touch; an id with no current touch is
  // over nothing.
  if (fingerId < 0) return widgetAt(screenToCanvas(input_.pointerPosition())) != nullptr;
  for (const Touch& t : input_.touches())
    if (t.fingerId == fingerId) return widgetAt(screenToCanvas(t.position)) != nullptr;
  return false;
}

void UiSystem::attachPainter() {
  if (!draw_) return;
  Overlay* o = installedOverlay();
  // Makes repeated calls cheap: nothing happens until a different overlay is installed.
  if (!o || o == overlay_) return;
  // A new overlay: textures made for the old one mean nothing there.
  textures_ = std::make_unique<Textures>();
  overlay_ = o;
  painter_ = o->addPainter([this](Overlay& ov) { paint(ov); });
}

void UiSystem::pump(InputState& state) {
  attachPainter();
  if (runtime_.authoring()) return;  // nothing is pressed in a scene being edited
  // Fitted before any hit test, so presses meet the widgets where the current screen size puts
  // them.
  fitCanvases();
  Vector2 at = screenToCanvas(state.pointerPosition());
  auto worldOf = [&](Component& c) {
    Canvas* canvas = c.object().componentInAncestors<Canvas>();
    return canvas ? at + canvasOrigin(*canvas) : at;
  };
  if (state.pointerPressed(0)) {
    Component* w = widgetAt(at);
    Button* b = controlOf<Button>(w);
    // Refs rather than plain pointers, since the control may be destroyed between press and
    // release; `tryGet()` then gives null.
    pressedButton_ = b && b->interactable ? b : nullptr;
    Slider* s = controlOf<Slider>(w);
    draggedSlider_ = s && s->interactable ? s : nullptr;
  }
  // Comes after the press and before the release, so a slider follows the pointer within the pump
  // that pressed it and takes the final position before it is let go.
  if (Slider* s = draggedSlider_.tryGet(); s && s->interactable && s->activeAndEnabled() &&
                                           (state.pointerHeld(0) || state.pointerReleased(0)))
    s->dragTo(worldOf(*s));
  if (state.pointerReleased(0)) {
    // Both refs are cleared before `click()`, so handlers run with no press pending.
    Button* pressed = pressedButton_.tryGet();
    pressedButton_ = nullptr;
    draggedSlider_ = nullptr;
    // The release must land on the button that was pressed. Sliding off and back still clicks;
    // ending on another button does nothing.
    if (pressed && controlOf<Button>(widgetAt(at)) == pressed) pressed->click();
  }
}

// Drawing itself happens in `paint()`, when the overlay calls the painter; this makes sure one is
// attached.
void UiSystem::render() { attachPainter(); }

void UiSystem::paint(Overlay& overlay) {
  // Ignores an overlay other than the current one, for which the stored texture ids would be
  // wrong.
  if (&overlay != overlay_) return;
  // Called once per painted frame, before any text asks for an atlas, so that the ages and the
  // bake budget count frames, not canvases.
  FontLibrary::shared().nextFrame();
  Vector2 size = canvasSize();
  overlay.setCanvasSize(size);
  fitCanvases();
  Vector2 drawable = overlay.drawableSize();
  // Screen pixels per canvas pixel: a drawable 540 wide gives 0.5, so text of size 40 asks for an
  // atlas of 20.
  UiPainter painter(overlay, *this, {0, 0}, drawable.x > 0 ? drawable.x / size.x : 1.0f);
  for (Canvas* c : sortedCanvases()) {
    UiPainter p(overlay, *this, canvasOrigin(*c), painter.pixelScale());
    paintTree(c->transform(), p, true);
  }
}

}  // namespace sky

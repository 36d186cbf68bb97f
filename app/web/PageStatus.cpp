/*
 * Takes one snapshot of the running game and returns it as JSON text. Screen rectangles go through
 * one PageMapping, built from the drawable size, the CSS size and the screen layout, so they come
 * out in the page's CSS pixels. Rectangles from the layout are mapped as they are, while widget
 * corners are first scaled from canvas units. Panels and characters that are absent or inactive
 * leave their keys out, so a reader has to test for a key before using it.
 */
#include "app/web/PageStatus.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/ScreenLayout.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/StrongCharacter.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/web/BrowserHost.h"
#include "progression/PersistedKeys.h"
#include "screens/UIController.h"

namespace skytoss {

namespace {

using json = nlohmann::json;
using sky::Vector2;

/// Play-area pixels (origin bottom-left) to the page's CSS pixels (origin top-left of the canvas).
struct PageMapping {
  float ratio = 1, height = 0, playX = 0;
  // The y axis flips, so the upper edge y1 gives the smaller y0 of the result. With ratio 2,
  // height 1600 and playX 100, the box (0, 0) to (400, 200) becomes x 50 to 250 and y 700 to 800.
  json rect(float x0, float y0, float x1, float y1) const {
    return {{"x0", (x0 + playX) / ratio}, {"y0", (height - y1) / ratio}, {"x1", (x1 + playX) / ratio},
            {"y1", (height - y0) / ratio}};
  }
};

// Alpha is dropped; the array holds red, green and blue only.
json colour(const sky::Color& c) { return json::array({c.r, c.g, c.b}); }

json rectOf(const ScreenRect& r, const PageMapping& page) {
  json out = page.rect(r.x0, r.y0, r.x1, r.y1);
  json colours = json::array();
  for (const sky::Color& c : r.colours) colours.push_back(colour(c));
  out["colours"] = colours;
  out["name"] = r.name;
  if (r.modal) out["modal"] = true;
  return out;
}

json widgetOf(const sky::SceneObject& widget, float canvasToDrawable, const PageMapping& page) {
  const auto corners = sky::worldCorners(widget.transform());
  // Opposite corners 0 and 2 are enough to span the box.
  json out = page.rect(corners[0].x * canvasToDrawable, corners[0].y * canvasToDrawable,
                       corners[2].x * canvasToDrawable, corners[2].y * canvasToDrawable);
  // Stays an empty array when the widget has no Image of its own, so the key is there either way.
  json colours = json::array();
  if (const sky::Image* image = widget.component<sky::Image>()) colours.push_back(colour(image->color));
  out["colours"] = colours;
  return out;
}

// The null test comes first, so a failed component lookup can be passed straight in.
bool usable(const sky::Button* b) { return b && b->enabled() && b->interactable && b->object().activeInHierarchy(); }

}  // namespace

std::string pageStatus(sky::BrowserHost& host) {
  sky::Runtime& rt = host.runtime();
  rt.makeCurrent();
  const Vector2 drawable = host.drawableSize(), css = host.cssSize();
  const ScreenLayout layout = screenLayout(rt);
  // Drawable pixels per CSS pixel, taken from the widths alone: 1080 over 360 gives 3. A page with
  // no width yet falls back to 1 instead of dividing by zero.
  PageMapping page{css.x > 0 ? drawable.x / css.x : 1.0f, drawable.y, layout.play.x};
  json s;
  s["frames"] = host.frames();
  s["animationFrames"] = host.animationFrames();
  s["paused"] = host.paused();
  s["frameCostMs"] = {{"last", host.lastFrameCostMs()},
                      {"average", host.averageFrameCostMs()},
                      {"worst", host.worstFrameCostMs()}};
  s["drawable"] = {drawable.x, drawable.y};
  s["css"] = {css.x, css.y};
  s["play"] = page.rect(0, 0, layout.play.size.x, layout.play.size.y);
  json panels = json::array();
  for (const ScreenRect& p : layout.panels) panels.push_back(rectOf(p, page));
  s["panels"] = panels;
  // Once the gauge has taken the tap the camera leaves the launch behind: out of view is no fault then.
  ScreenLayout judged = layout;
  if (const PowerBar* bar = PowerBar::instance.tryGet(); bar && bar->hasStopped) {
    // Only a box wholly outside the play area counts, touching edges included: in a play area 1080
    // wide, x0 = 1080 is out and x0 = 1079 is not.
    auto outOfView = [&](const ScreenRect& r) {
      return r.x1 <= 0 || r.y1 <= 0 || r.x0 >= layout.play.size.x || r.y0 >= layout.play.size.y;
    };
    // Clears the flag in the copy only; the rectangles written further down still follow the
    // untouched layout.
    if (judged.hasGauge && outOfView(judged.gauge)) judged.hasGauge = false;
    if (judged.hasStrong && outOfView(judged.strong)) judged.hasStrong = false;
  }
  json faults = json::array();
  for (const std::string& f : layoutFaults(judged, {"flyingCoin"})) faults.push_back(f);
  s["layoutFaults"] = faults;
  sky::SceneManager& scenes = sky::SceneManager::current();
  s["scene"] = scenes.activeSceneIndex();
  s["level"] = sky::Settings::getInt(PersistedKeys::currentLevel, 0);
  s["coinsStored"] = sky::Settings::getInt(PersistedKeys::totalCoins, 0);
  s["storePersistent"] = sky::SettingsStore::current().persistent();

  sky::UiSystem* ui = sky::UiSystem::find();
  // Drawable pixels per canvas unit, again from the widths: a 1080 screen over a 720 canvas gives
  // 1.5.
  const float canvasToDrawable = ui ? ui->screenSize().x / ui->canvasSize().x : 1.0f;
  UIController* shop = UIController::instance.tryGet();
  // Set to null first so that the key exists even when no coin counter is on screen.
  s["coinsShown"] = nullptr;
  if (shop && shop->coinAmountTxt.tryGet() && shop->coinAmountTxt->object().activeInHierarchy())
    s["coinsShown"] = shop->coinAmountTxt->text;
  if (shop && shop->bottomPanel.tryGet() && shop->bottomPanel->activeInHierarchy())
    s["shopPanel"] = widgetOf(*shop->bottomPanel, canvasToDrawable, page);
  if (shop && shop->rewardPanel.tryGet() && shop->rewardPanel->activeInHierarchy()) {
    // The panel dims the screen; its card is what shows.
    const sky::SceneObject* card = shop->rewardPanel.tryGet();
    // Takes the first active direct child whose image is nearly opaque; if none qualifies, the
    // panel itself is reported.
    for (sky::Transform* child : shop->rewardPanel->transform().children())
      if (const sky::Image* image = child->object().component<sky::Image>();
          image && image->color.a > 0.9f && child->object().activeInHierarchy()) {
        card = &child->object();
        break;
      }
    s["rewardPanel"] = widgetOf(*card, canvasToDrawable, page);
    sky::Button* collect = shop->rewardPanel->componentInChildren<sky::Button>();
    // A collect button that is disabled or hidden gets no key, so its presence means it can be
    // pressed.
    if (usable(collect)) s["collect"] = widgetOf(collect->object(), canvasToDrawable, page);
  }
  if (PowerBar* bar = PowerBar::instance.tryGet(); bar && bar->object().activeInHierarchy()) {
    if (layout.hasGauge) s["gauge"] = rectOf(layout.gauge, page);
    s["gaugeStopped"] = bar->hasStopped;
    // What a tap would give now: the needle's power.
    if (!bar->hasStopped && bar->transform().childCount() > 0)
      s["gaugePower"] = bar->minPower + PowerBar::bonusForAngle(bar->transform().child(0).eulerAngles().z);
  }
  if (StrongCharacter* strong = rt.firstActive<StrongCharacter>()) {
    if (layout.hasStrong) s["strong"] = rectOf(layout.strong, page);
    const sky::Vector3 at = strong->transform().position();
    s["strongAt"] = {at.x, at.y, at.z};
    // Without a rigid body the position is still reported, but not the velocity.
    if (strong->rb.tryGet()) {
      const sky::Vector3 v = strong->rb->velocity();
      s["strongVelocity"] = {v.x, v.y, v.z};
    }
  }
  if (SlimCharacter* flyer = SlimCharacter::instance.tryGet(); flyer && flyer->object().activeInHierarchy()) {
    if (layout.hasFlyer) s["flyer"] = rectOf(layout.flyer, page);
    const sky::Vector3 at = flyer->transform().position();
    s["flyerAt"] = {at.x, at.y, at.z};
    s["flyerSteering"] = flyer->canControl;
    s["steeringGain"] = flyer->steeringGain();
    s["flyerArrived"] = flyer->hasReachedMaxDistance;
  }
  // A point of the 3D view that no widget covers, where a tap reaches the gauge.
  if (ui) {
    const Vector2 canvas = ui->canvasSize();
    // Fifteen candidates, tried from just above the middle outwards; canvas y grows upwards.
    for (float fy : {0.55f, 0.62f, 0.48f, 0.7f, 0.4f})
      for (float fx : {0.5f, 0.3f, 0.7f}) {
        const Vector2 p{canvas.x * fx, canvas.y * fy};
        // The loops run on after a hit, so the key test is what keeps the first free point.
        if (!ui->widgetAt(p) && !s.contains("free"))
          s["free"] = {{"x", (p.x * canvasToDrawable + page.playX) / page.ratio},
                       {"y", (drawable.y - p.y * canvasToDrawable) / page.ratio}};
      }
  }
  // dump throws on a string that is not valid UTF-8, so names and texts put in above must be.
  return s.dump();
}

}  // namespace skytoss

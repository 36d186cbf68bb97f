// The viewport: the scene drawn by our renderer from an orbiting view, click to select, move and rotate
// handles, and the placement tools' guides drawn live from their fields.
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "EditorGl.h"
#include "EditorInternal.h"
#include "game/Game.h"
#include "placement/CirclePositioner.h"
#include "placement/GridPositioner.h"
#include "placement/OrvCircle.h"
#include "placement/OrvGrid.h"
#include "placement/OrvLine.h"
#include "platform/core/MeshSource.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "platform/math/MeshData.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugLines.h"

namespace skytoss::editor {

namespace {

constexpr float kPi = 3.14159265f;
// Indexed by axis number, the same 0 to 2 that dragAxis holds. These are world directions, so the
// handles do not turn with the object.
const sky::Vector3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const sky::Color kAxisColors[3] = {{0.95f, 0.25f, 0.2f, 1}, {0.3f, 0.9f, 0.3f, 1}, {0.25f, 0.45f, 1, 1}};
const sky::Color kGridColor{1, 0.85f, 0.2f, 1}, kCircleColor{0.3f, 0.9f, 1, 1}, kCellColor{1, 1, 1, 1},
    kPlaceColor{1, 0.3f, 0.9f, 1};

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  // t is how far along the segment the nearest point lies, held to its ends. For the point (5, 3)
  // and the segment (0, 0) to (10, 0), t is 50 / 100 = 0.5 and the distance 3. A segment of no
  // length counts as its first point.
  float t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

/// Ray against a box in an object's own space; the hit distance along the world ray, or infinity.
float hitBox(const sky::Transform& t, const sky::Vector3& o, const sky::Vector3& d, const sky::Vector3& lo,
             const sky::Vector3& hi) {
  // The direction is not normalised again in object space, so t keeps measuring along the world
  // ray and hits on differently scaled objects can be compared. In an object scaled by 2, a unit
  // direction becomes 0.5 long, and a face 5 local units away gives t = 10.
  const sky::Vector3 lo2 = t.inverseTransformPoint(o), d2 = t.inverseTransformPoint(o + d) - lo2;
  // Starting at 0 rules out boxes behind the origin, and a ray that starts inside a box gets 0.
  // Each axis then narrows the range t0..t1 in which the ray is between that axis's two faces.
  float t0 = 0, t1 = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this pair of faces never crosses them, and dividing by its component would
    // blow up. It can hit only if it already runs between them.
    if (std::fabs(d2[a]) < 1e-9f) {
      if (lo2[a] < lo[a] || lo2[a] > hi[a]) return std::numeric_limits<float>::infinity();
      continue;
    }
    float n = (lo[a] - lo2[a]) / d2[a], f = (hi[a] - lo2[a]) / d2[a];
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n), t1 = std::min(t1, f);
    if (t0 > t1) return std::numeric_limits<float>::infinity();
  }
  return t0;
}

void line(const sky::Vector3& a, const sky::Vector3& b, sky::Color c) { sky::drawDebugLine(a, b, c); }

void boxLines(const sky::Transform& t, const sky::Vector3& centre, const sky::Vector3& size, sky::Color c) {
  const sky::Vector3 h = size * 0.5f;
  sky::Vector3 p[8];
  // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z, so 5 is +x, -y, +z.
  // The edge table below joins the corners whose numbers differ in one bit.
  for (int i = 0; i < 8; ++i)
    p[i] = t.transformPoint(centre + sky::Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
  const int e[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& k : e) line(p[k[0]], p[k[1]], c);
}

void cross(const sky::Transform& t, const sky::Vector3& local, float s, sky::Color c) {
  // Only the centre goes through the transform. The arms are added in world units, so the object's
  // scale and rotation leave the size and direction of the cross alone.
  const sky::Vector3 w = t.transformPoint(local);
  for (const sky::Vector3& a : kAxes) line(w - a * s, w + a * s, c);
}

void circleLines(const sky::Transform& t, const sky::Vector3& centre, float r, sky::Color c) {
  // The circle lies in the object's XZ plane and starts at +z, angle 0. Every point goes through
  // the transform, so the ring follows the object's rotation and scale, and step 48 comes back to
  // the start to close it.
  sky::Vector3 prev = t.transformPoint(centre + sky::Vector3{0, 0, r});
  for (int i = 1; i <= 48; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 48;
    const sky::Vector3 next = t.transformPoint(centre + sky::Vector3{r * std::sin(a), 0, r * std::cos(a)});
    line(prev, next, c);
    prev = next;
  }
}

/// Cells of a grid from its counts and spacing, starting at the box's minimum corner (no jitter).
void cells(const sky::Transform& t, const sky::Vector3& m, const sky::Vector3& count, const sky::Vector3& spacing) {
  const int cx = static_cast<int>(count.x), cy = static_cast<int>(count.y), cz = static_cast<int>(count.z);
  // A count below 1 on any axis draws nothing, and the limit of 4000 cells keeps a large grid from
  // flooding the frame with lines.
  if (cx < 1 || cy < 1 || cz < 1 || static_cast<long>(cx) * cy * cz > 4000) return;
  // The arms are 15% of the smallest positive spacing, which counts as at most 4, and never under
  // 0.05. Zero spacing is swapped for a huge number so that it cannot win: (2, 0, 3) gives 0.15 *
  // 2 = 0.3.
  const float s = std::max(0.05f, 0.15f * std::min({spacing.x > 0 ? spacing.x : 1e9f, spacing.y > 0 ? spacing.y : 1e9f,
                                                     spacing.z > 0 ? spacing.z : 1e9f, 4.0f}));
  for (int y = 0; y < cy; ++y)
    for (int z = 0; z < cz; ++z)
      for (int x = 0; x < cx; ++x)
        cross(t, m + sky::Vector3{spacing.x * x, spacing.y * y, spacing.z * z}, s, kCellColor);
}

}  // namespace

sky::ViewPose Editor::Impl::pose() const {
  sky::ViewPose p;
  p.position = camera.position();
  p.rotation = camera.rotation();
  p.fieldOfView = camera.fieldOfView;
  return p;
}

// Turns a world point into window coordinates, the same space as the mouse position. It returns
// false, with x and y untouched, for a point behind or almost at the camera; a point outside the
// viewport still succeeds, with coordinates beyond its edges.
bool Editor::Impl::project(const sky::Vector3& w, float& x, float& y) const {
  const sky::Quaternion q = camera.rotation();
  const sky::Vector3 c = w - camera.position();
  const float z = sky::Vector3::dot(c, q * sky::Vector3::forward());
  if (z <= 0.01f || viewport.w <= 0 || viewport.h <= 0) return false;
  // The field of view is vertical and in degrees, so pi / 360 both halves it and turns it into
  // radians: 60 degrees gives tan 30, about 0.577.
  const float tanHalf = std::tan(camera.fieldOfView * kPi / 360.0f), aspect = viewport.w / viewport.h;
  const float nx = sky::Vector3::dot(c, q * sky::Vector3::right()) / (z * tanHalf * aspect);
  const float ny = sky::Vector3::dot(c, q * sky::Vector3::up()) / (z * tanHalf);
  // nx and ny run from -1 to 1 across the viewport. With x = 100 and w = 800, nx = 0.5 lands at
  // 100 + 0.75 * 800 = 700. ny is flipped because window y grows downwards.
  x = viewport.x + (nx + 1) * 0.5f * viewport.w;
  y = viewport.y + (1 - ny) * 0.5f * viewport.h;
  return true;
}

sky::SceneObject* Editor::Impl::pick(float x, float y) {
  const sky::Quaternion q = camera.rotation();
  const float tanHalf = std::tan(camera.fieldOfView * kPi / 360.0f), aspect = viewport.w / viewport.h;
  // The reverse of project(): the pointer becomes -1..1 across the viewport, then a ray through
  // that spot. The ray is normalised, so the hit distances are world distances.
  const float nx = (x - viewport.x) / viewport.w * 2 - 1, ny = 1 - (y - viewport.y) / viewport.h * 2;
  const sky::Vector3 o = camera.position();
  const sky::Vector3 d = (q * sky::Vector3::forward() + q * sky::Vector3::right() * (nx * tanHalf * aspect) +
                          q * sky::Vector3::up() * (ny * tanHalf))
                             .normalized();
  struct Hit {
    float t;
    sky::SceneObject* object;
    bool volume;  // a collider's volume, not drawn geometry
  };
  std::vector<Hit> hits;
  for (sky::SceneObject* obj : allObjects(*session)) {
    if (!obj->activeInHierarchy()) continue;
    for (const auto& c : obj->allComponents()) {
      if (!c->alive()) continue;
      float t = std::numeric_limits<float>::infinity();
      const bool drawn = dynamic_cast<sky::MeshSource*>(c.get()) != nullptr;
      if (auto* ms = dynamic_cast<sky::MeshSource*>(c.get())) {
        auto mesh = ms->meshData();
        if (!mesh || mesh->positions.empty()) continue;
        // The mesh is tested by the box around its points in object space, not by its triangles,
        // so a click in an empty corner of that box still counts as a hit.
        sky::Vector3 lo = mesh->positions[0], hi = lo;
        for (const sky::Vector3& p : mesh->positions)
          for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
        t = hitBox(obj->transform(), o, d, lo, hi);
      } else if (auto* b = dynamic_cast<sky::BoxCollider*>(c.get())) {
        t = hitBox(obj->transform(), o, d, b->centre - b->size * 0.5f, b->centre + b->size * 0.5f);
      } else if (auto* s = dynamic_cast<sky::SphereCollider*>(c.get())) {
        // A sphere is tested as the cube around it.
        const sky::Vector3 r{s->radius, s->radius, s->radius};
        t = hitBox(obj->transform(), o, d, s->centre - r, s->centre + r);
      }
      // A component that is neither a mesh nor one of these colliders leaves t at infinity and
      // adds no hit. An object can appear several times, once for each component the ray meets.
      if (std::isfinite(t)) hits.push_back({t, obj, !drawn});
    }
  }
  if (hits.empty()) return nullptr;
  const Hit* best = &*std::min_element(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.t < b.t; });
  // A volume holding drawn things of its own (a placement tool's box around its copies) gives way to the
  // nearest of them the ray meets: the designer points at what is drawn.
  if (best->volume) {
    const Hit* inner = nullptr;
    for (const Hit& h : hits)
      if (!h.volume && h.object->transform().isChildOf(best->object->transform()) && (!inner || h.t < inner->t)) inner = &h;
    if (inner) best = inner;
  }
  return best->object;
}

// Chooses what a plain click selects: first the outermost template copy around the hit, then one
// level further in with each repeated click. If lot, car and wheel are nested copies and the wheel
// is hit, clicks select lot, car, wheel and then lot again.
sky::SceneObject* Editor::Impl::clickTarget(sky::SceneObject& hit) {
  std::vector<sky::SceneObject*> path;  // from the hit up to its root
  for (sky::Transform* t = &hit.transform(); t; t = t->parent()) path.push_back(&t->object());
  // Ends as the index of the outermost ancestor that came from a template, since later matches
  // overwrite earlier ones. It stays 0, the hit itself, when there is none.
  size_t top = 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (!path[i]->templateOrigin().empty()) top = i;
  const sky::SceneObject* current = selection();
  // Starts at 1 because the hit itself has nothing further in on this path. Once the hit is
  // selected, no entry matches and the choice goes back to the outermost copy.
  for (size_t i = 1; i <= top; ++i)
    if (path[i] == current) return path[i - 1];
  return path[top];
}

// Takes over the view of the first object found with a camera, putting the orbit's target 25 units
// ahead of it. A scene without a camera leaves the view as it is.
void Editor::Impl::frameScene() {
  for (sky::SceneObject* o : allObjects(*session))
    if (o->component<sky::Camera>()) {
      const sky::Transform& t = o->transform();
      const sky::Vector3 e = t.eulerAngles();
      // Pitch is kept signed, as the orbit drag clamps it to -89..89: an angle of 350 becomes -10.
      camera.pitch = e.x > 180 ? e.x - 360 : e.x;
      camera.yaw = e.y;
      camera.distance = 25;
      camera.target = t.position() + (t.rotation() * sky::Vector3::forward()) * camera.distance;
      return;
    }
}

void Editor::Impl::frameSelection() {
  // Only the target moves; the angles and the distance of the view stay as they were.
  if (sky::SceneObject* o = selection()) camera.target = o->transform().position();
}

void Editor::Impl::drawPlacementGuides() {
  for (sky::SceneObject* o : allObjects(*session)) {
    if (!o->activeInHierarchy()) continue;
    const sky::Transform& t = o->transform();
    if (auto* g = o->component<GridPositioner>(); g && g->boxCollider()) {
      sky::BoxCollider& b = *g->boxCollider();
      boxLines(t, b.centre, b.size, kGridColor);
      cells(t, b.centre - b.size * 0.5f, g->Count(), g->Spacing());
    }
    if (auto* g = o->component<OrvGrid>(); g && g->boxCollider()) {
      sky::BoxCollider& b = *g->boxCollider();
      boxLines(t, b.centre, b.size, kGridColor);
      sky::Vector3 count, pad = g->Padding;
      for (int a = 0; a < 3; ++a) {
        // With UseCount the spacing follows from the count, so the last cell lands on the far
        // face: size 10 and count 5 give 10 / 4 = 2.5. A single cell has no gap to divide, hence
        // 0.
        if (g->UseCount) {
          count[a] = std::max(1.0f, std::floor(g->Count[a]));
          pad[a] = count[a] != 1 ? b.size[a] / (count[a] - 1) : 0;
        } else {
          // Otherwise the count follows from the spacing: size 10 and padding 3 give floor(4.33) =
          // 4 cells, at 0, 3, 6 and 9. Zero padding gives a count of 0, for which cells() draws
          // nothing.
          count[a] = g->Padding[a] != 0 ? std::floor(b.size[a] / g->Padding[a] + 1) : 0;
        }
      }
      cells(t, b.centre - b.size * 0.5f, count, pad);
    }
    if (auto* c = o->component<CirclePositioner>(); c && c->sphereCollider()) {
      sky::SphereCollider& s = *c->sphereCollider();
      circleLines(t, s.centre, s.radius, kCircleColor);
      const int n = c->ChildCount();
      // DynamicAngle() is used as a fraction of a full turn, and RotationOffset shifts the start
      // by half steps. A fraction of 0.25 makes a step of 90 degrees, and an offset of 1 starts at
      // 45.
      const float step = c->DynamicAngle() * 360, base = step * 0.5f * static_cast<float>(c->RotationOffset);
      for (int i = 0; i < n && i < 720; ++i) {
        const float a = (base + step * i) * kPi / 180;
        cross(t, s.centre + sky::Vector3{s.radius * std::sin(a), 0, s.radius * std::cos(a)}, 0.2f, kPlaceColor);
      }
    }
    if (auto* c = o->component<OrvCircle>(); c && c->sphereCollider()) {
      const float r = c->sphereCollider()->radius;
      circleLines(t, {}, r, kCircleColor);
      // Without a positive count there is no step to work out, and above 720 only the circle is
      // drawn.
      if (c->Count > 0 && c->Count <= 720) {
        const float step = 360.0f / static_cast<float>(c->Count), base = step * 0.5f * static_cast<float>(c->RotationOffset);
        for (int i = 0; i < c->Count; ++i) {
          const float a = (base + step * i) * kPi / 180;
          cross(t, {r * std::sin(a), 0, r * std::cos(a)}, 0.4f, kPlaceColor);
        }
      }
    }
    // The route draws itself every authoring frame; the selected one again, brighter.
    if (o->id() == selected)
      if (auto* l = o->component<OrvLine>()) l->DrawGizmos(true);
  }
}

void Editor::Impl::drawHandles() {
  sky::SceneObject* o = selection();
  if (!o) return;
  const sky::Vector3 p = o->transform().position();
  // The length grows with the distance to the camera, so the handle keeps about the same size on
  // screen. viewportMouse() uses the same formula to find the handle under the pointer; the two
  // must change together.
  const float len = std::max(0.3f, (p - camera.position()).length() * 0.15f);
  for (int a = 0; a < 3; ++a) {
    const sky::Color c = dragAxis == a ? sky::Color{1, 1, 1, 1} : kAxisColors[a];
    if (handleMode == HandleMode::Move) {
      line(p, p + kAxes[a] * len, c);
    } else if (handleMode == HandleMode::Scale) {
      // An axis with a small cross at its end; the centre's cross scales all three.
      line(p, p + kAxes[a] * len, c);
      // u and v are the other two axes, found by wrapping round: for z (2) they are x and y. They
      // give the end cross its two arms at right angles to the handle.
      const sky::Vector3 end = p + kAxes[a] * len, u = kAxes[(a + 1) % 3] * (len * 0.08f), v = kAxes[(a + 2) % 3] * (len * 0.08f);
      line(end - u, end + u, c);
      line(end - v, end + v, c);
      const sky::Color mid = dragAxis == 3 ? sky::Color{1, 1, 1, 1} : sky::Color{0.9f, 0.9f, 0.9f, 1};
      // Each pass of the loop adds one of the three lines of the centre cross.
      line(p - kAxes[a] * (len * 0.1f), p + kAxes[a] * (len * 0.1f), mid);
    } else {
      const sky::Vector3 u = kAxes[(a + 1) % 3], v = kAxes[(a + 2) % 3];
      // The ring lies in the plane at right angles to its axis, as 48 chords. The hit test in
      // viewportMouse() walks the same chords, so what is drawn is what can be grabbed.
      for (int i = 0; i < 48; ++i) {
        const float a0 = 2 * kPi * i / 48, a1 = 2 * kPi * (i + 1) / 48;
        line(p + (u * std::cos(a0) + v * std::sin(a0)) * len, p + (u * std::cos(a1) + v * std::sin(a1)) * len, c);
      }
    }
  }
}

// Handles the mouse for one frame, with drags carried from frame to frame in members. A left press
// either grabs a handle or selects and starts a box; the later blocks then advance the box, the
// handle drag and the view. drawViewport() calls it after setting viewportHovered.
void Editor::Impl::viewportMouse() {
  ImGuiIO& io = ImGui::GetIO();
  const float mx = io.MousePos.x, my = io.MousePos.y;
  sky::SceneObject* o = selection();
  if (viewportHovered && ImGui::IsMouseClicked(0)) {
    // dragAxis is -1 for no drag, 0 to 2 for one axis, and 3 for scaling all axes evenly.
    dragAxis = -1;
    if (o) {
      const sky::Vector3 p = o->transform().position();
      const float len = std::max(0.3f, (p - camera.position()).length() * 0.15f);
      // best starts as the reach of a grab and shrinks with each closer handle, so the nearest one
      // wins and a press further off than ui(8) grabs none.
      float ox, oy, best = ui(8);
      if (project(p, ox, oy))
        for (int a = 0; a < 3; ++a) {
          if (handleMode != HandleMode::Rotate) {
            float tx, ty;
            if (!project(p + kAxes[a] * len, tx, ty)) continue;
            const float dist = segmentDistance(mx, my, ox, oy, tx, ty);
            if (dist < best) best = dist, dragAxis = a;
          } else {
            const sky::Vector3 u = kAxes[(a + 1) % 3], v = kAxes[(a + 2) % 3];
            for (int i = 0; i < 48; ++i) {
              float x0, y0, x1, y1;
              const float a0 = 2 * kPi * i / 48, a1 = 2 * kPi * (i + 1) / 48;
              if (!project(p + (u * std::cos(a0) + v * std::sin(a0)) * len, x0, y0) ||
                  !project(p + (u * std::cos(a1) + v * std::sin(a1)) * len, x1, y1))
                continue;
              const float dist = segmentDistance(mx, my, x0, y0, x1, y1);
              if (dist < best) best = dist, dragAxis = a;
            }
          }
        }
    }
    // The scale handle's centre, grabbed near the object's origin, scales evenly.
    if (o && handleMode == HandleMode::Scale) {
      float ox, oy;
      // This overrides an axis found above. All three axes meet at the origin, so a press there
      // would otherwise always go to one of them.
      if (project(o->transform().position(), ox, oy) && std::hypot(mx - ox, my - oy) < ui(7)) dragAxis = 3;
    }
    if (dragAxis >= 0) {
      dragStartX = mx, dragStartY = my;  // the handle goes by the pointer's travel from here, never jumps
      // The drag works from these starting values each frame, not from the last frame's result.
      // Snapping and rounding therefore do not add up, and bringing the pointer back restores the
      // start.
      dragStartScales.clear();
      for (sky::SceneObject* m : selectionSet()) dragStartScales.emplace_back(m->id(), m->transform().localScale());
      dragStartPosition = o->transform().position();
      dragStartRotation = o->transform().rotation();
      dragStartPositions.clear(), dragStartRotations.clear();
      for (sky::SceneObject* m : selectionSet()) {
        dragStartPositions.emplace_back(m->id(), m->transform().position());
        dragStartRotations.emplace_back(m->id(), m->transform().rotation());
      }
      // Opens the edit that commitEdit() closes when the button is released, so the whole drag is
      // committed once under one label.
      session->beginEdit();
    } else {
      // Alt+click takes the very object under the pointer, not the template copy it belongs to.
      sky::SceneObject* hit = pick(mx, my);
      // With nothing selected there is nothing to add to, so a Ctrl or Shift click then acts as a
      // plain click.
      boxAdds = (ctrl || shift) && !selected.empty();
      if (boxAdds) {
        // Ctrl click takes the object out of the selection or adds it, Shift click adds it; both take the
        // whole copy of a template (never one level inside), as a first click would.
        if (hit && !alt) {
          sky::SceneObject* top = hit;
          // The walk goes on to the root and the last match stays, which makes top the outermost
          // copy.
          for (sky::Transform* t = &hit->transform(); t; t = t->parent())
            if (!t->object().templateOrigin().empty()) top = &t->object();
          hit = top;
        }
        if (hit) {
          const std::string id = hit->id();
          if (!isSelected(id)) {
            also.push_back(id);
          } else if (ctrl && id == selected) {
            // Taking out the primary object promotes the first of the others, so selected is empty
            // only when nothing else is selected either.
            selected = also.empty() ? std::string() : also.front();
            if (!also.empty()) also.erase(also.begin());
          } else if (ctrl) {
            also.erase(std::find(also.begin(), also.end(), id));
          }
          const size_t n = selectionSet().size();
          say(n == 1 ? "1 object selected." : std::to_string(n) + " objects selected.");
        }
        boxing = true, boxX = mx, boxY = my;
      }
      sky::SceneObject* chosen = hit && !alt ? clickTarget(*hit) : hit;
      if (!boxAdds) selectOnly(chosen ? chosen->id() : std::string());
      if (chosen && !boxAdds) {
        std::string m = "Selected '" + pathOf(*chosen) + "'";
        if (!chosen->templateOrigin().empty()) m += ", a copy of " + chosen->templateOrigin();
        if (chosen != hit) m += " (click again to go inside it, Alt+click for the part under the pointer)";
        say(m + ".");
      }
      // A press that grabs no handle may become a box. The click's selection is already made at
      // this point, and a release without enough travel leaves it standing.
      boxing = true, boxX = mx, boxY = my;
    }
  }
  if (boxing) {
    const float x0 = std::min(boxX, mx), x1 = std::max(boxX, mx), y0 = std::min(boxY, my), y1 = std::max(boxY, my);
    const bool drawn = x1 - x0 > ui(4) || y1 - y0 > ui(4);  // a click is not a box
    if (drawn) {
      ImDrawList* dl = ImGui::GetWindowDrawList();
      dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), IM_COL32(90, 150, 255, 40));
      dl->AddRect(ImVec2(x0, y0), ImVec2(x1, y1), IM_COL32(90, 150, 255, 200));
    }
    if (!ImGui::IsMouseDown(0)) {
      boxing = false;
      if (drawn) {
        // Every shown object whose origin falls in the box; the one nearest the view leads.
        std::vector<std::pair<float, std::string>> in;
        for (sky::SceneObject* m : allObjects(*session)) {
          if (!m->activeInHierarchy()) continue;
          float px, py;
          const sky::Vector3 p = m->transform().position();
          // Only the origin counts, not the object's extent. project() also leaves out objects
          // behind the camera, whose coordinates would mean nothing.
          if (project(p, px, py) && px >= x0 && px <= x1 && py >= y0 && py <= y1)
            in.emplace_back((p - camera.position()).length(), m->id());
        }
        // Sorting by distance alone, and stably, keeps objects at equal distance in scene order.
        std::stable_sort(in.begin(), in.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (boxAdds) {
          // A box drawn with Ctrl or Shift held adds to what is selected.
          for (const auto& [d, id] : in)
            if (!isSelected(id)) also.push_back(id);
          say(std::to_string(selectionSet().size()) + " objects selected.");
        } else {
          // The nearest object becomes the primary one, and the rest follow in order of distance.
          // An empty box clears the selection.
          selectOnly(in.empty() ? std::string() : in.front().second);
          for (size_t i = 1; i < in.size(); ++i) also.push_back(in[i].second);
          say(in.empty() ? "Nothing in the box." : std::to_string(in.size()) + " objects selected.");
        }
      }
    }
  }
  // o was read before the press was handled, but a press that changes the selection leaves
  // dragAxis at -1. Inside this block o is therefore still the object whose handle was grabbed.
  if (dragAxis >= 0 && o) {
    if (ImGui::IsMouseDown(0)) {
      // Measured from the starting position, so the ratio of pointer travel to movement does not
      // shift as the object moves.
      const float len = std::max(0.3f, (dragStartPosition - camera.position()).length() * 0.15f);
      if (handleMode == HandleMode::Move) {
        float ox, oy, tx, ty;
        if (project(dragStartPosition, ox, oy) && project(dragStartPosition + kAxes[dragAxis] * len, tx, ty)) {
          const float ax = tx - ox, ay = ty - oy, l2 = ax * ax + ay * ay;
          // An axis pointing almost at the viewer is hardly a dot on screen. Dividing by its tiny
          // length would fling the object away, so the drag pauses instead.
          if (l2 > 1) {
            // The pointer's travel is projected onto the axis as seen on screen, then turned into
            // world units. If a len of 3 covers 50 units on screen, 25 units of travel along it
            // give 25 * 50 / 2500 * 3 = 1.5.
            const float s = ((mx - dragStartX) * ax + (my - dragStartY) * ay) / l2 * len;
            sky::Vector3 p = dragStartPosition + kAxes[dragAxis] * s;
            // Snapping puts the dragged coordinate on the grid; the other two stay as they were.
            if (snap) p[dragAxis] = std::round(p[dragAxis] / gridStep) * gridStep;
            // The rest of the selection moves by the same amount as the primary one.
            const sky::Vector3 by = p - dragStartPosition;
            // Objects are looked up by id each frame, and one that is no longer found is passed
            // over.
            for (const auto& [id, start] : dragStartPositions)
              if (sky::SceneObject* m = session->find(id)) m->transform().setPosition(start + by);
          }
        }
      } else if (handleMode == HandleMode::Scale) {
        // Dragging by the axis's own length doubles the size; the centre goes by the pointer's sideways travel.
        float factor = 1;
        float ox, oy, tx, ty;
        if (dragAxis == 3) {
          // Travel of ui(100) to the right doubles the size; travel to the left shrinks it.
          factor = 1 + (mx - dragStartX) / ui(100);
        } else if (project(dragStartPosition, ox, oy) && project(dragStartPosition + kAxes[dragAxis] * len, tx, ty)) {
          const float ax = tx - ox, ay = ty - oy, l2 = ax * ax + ay * ay;
          if (l2 > 1) factor = 1 + ((mx - dragStartX) * ax + (my - dragStartY) * ay) / l2;
        }
        factor = std::max(factor, 0.01f);  // never flat or turned inside out
        // Snapping goes in tenths of the starting size: 1.27 becomes 1.3. The lower limit keeps a
        // small factor from rounding to zero, so 0.03 becomes 0.1.
        if (snap) factor = std::max(0.1f, std::round(factor * 10) / 10);
        // Each object is multiplied from its own starting scale, so differences in size within the
        // selection remain. Positions are not touched.
        for (const auto& [id, start] : dragStartScales)
          if (sky::SceneObject* m = session->find(id)) {
            sky::Vector3 sc = start;
            for (int a = 0; a < 3; ++a)
              if (dragAxis == 3 || a == dragAxis) sc[a] = start[a] * factor;
            m->transform().setLocalScale(sc);
          }
      } else {
        // Rotation goes by sideways travel alone, half a degree per unit at layout scale 1: 80
        // units give 40 degrees. With an angleStep of 15 that snaps to round(2.67) * 15 = 45.
        float angle = (mx - dragStartX) * 0.5f / scale.layout;
        if (snap) angle = std::round(angle / angleStep) * angleStep;
        // The turn is multiplied in front of the starting rotation, so it goes about the world
        // axis that the ring shows. Each object turns about its own origin and keeps its position.
        for (const auto& [id, start] : dragStartRotations)
          if (sky::SceneObject* m = session->find(id))
            m->transform().setRotation(sky::Quaternion::angleAxis(angle, kAxes[dragAxis]) * start);
      }
    } else {
      const std::string what = dragStartPositions.size() > 1 ? std::to_string(dragStartPositions.size()) + " objects" : o->name();
      session->commitEdit((handleMode == HandleMode::Move     ? "Move "
                           : handleMode == HandleMode::Rotate ? "Rotate "
                                                              : "Scale ") +
                          what);
      dragAxis = -1;
    }
  }
  // The view: right drag orbits, middle drag (or shift and right drag) pans, the wheel zooms.
  if (viewportHovered || orbiting || panning) {
    const bool shift = io.KeyShift;
    // A view drag must begin over the viewport, but the condition above lets it go on once the
    // pointer has left. It ends when both the right and middle buttons are up.
    if (ImGui::IsMouseClicked(1) && viewportHovered) (shift ? panning : orbiting) = true;
    if (ImGui::IsMouseClicked(2) && viewportHovered) panning = true;
    if (!ImGui::IsMouseDown(1) && !ImGui::IsMouseDown(2)) orbiting = panning = false;
    if (orbiting) {
      // Dividing by the layout scale makes the view turn by the same angle for the same travel
      // measured in layout units, however large the interface is drawn.
      camera.yaw += io.MouseDelta.x * 0.3f / scale.layout;
      // Stopping short of 90 degrees keeps the view from tipping over the pole, where up and yaw
      // would lose their meaning.
      camera.pitch = std::clamp(camera.pitch + io.MouseDelta.y * 0.3f / scale.layout, -89.0f, 89.0f);
    }
    if (panning) {
      const sky::Quaternion q = camera.rotation();
      // Panning speed grows with the distance, so the scene follows the pointer at about the same
      // pace at any zoom.
      const float k = camera.distance * 0.0015f / scale.layout;
      // The target moves against the pointer, which makes the scene seem to be dragged along with
      // it. The up term has the opposite sign because window y grows downwards.
      camera.target = camera.target - (q * sky::Vector3::right()) * (io.MouseDelta.x * k) +
                      (q * sky::Vector3::up()) * (io.MouseDelta.y * k);
    }
    if (viewportHovered && io.MouseWheel != 0)
      camera.distance = std::clamp(camera.distance * std::pow(0.88f, io.MouseWheel), 0.5f, 2000.0f);
  }
}

// Draws one frame of the panel: the running game if there is one, otherwise the edited scene with
// its guides and handles. The picture is rendered first, then copied into a texture for ImGui, and
// the mouse is handled last.
void Editor::Impl::drawViewport() {
  ImGui::SetNextWindowPos(ImVec2(viewport.x, viewport.y));
  ImGui::SetNextWindowSize(ImVec2(viewport.w, viewport.h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin(game ? "Game" : "Viewport", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar();
  const ImVec2 at = ImGui::GetCursorScreenPos(), avail = ImGui::GetContentRegionAvail();
  // From here viewport is the area inside the window's frame, which project(), pick() and the
  // mouse code work in. At least 1 on each side keeps their divisions by width and height valid.
  viewport = Rect{at.x, at.y, std::max(1.0f, avail.x), std::max(1.0f, avail.y)};
  // The picture at the drawable's resolution, shown over the panel's window units.
  surface->setSize({std::floor(viewport.w * scale.pixels), std::floor(viewport.h * scale.pixels)});
  sky::HeadlessHost* host = game ? game.get() : session->host();
  if (!host || (!game && !session->isOpen())) {
    ImGui::TextDisabled("  Open a scene: Scene > Open...");
    ImGui::End();
    return;
  }
  host->runtime().makeCurrent();
  sky::Renderer* renderer = sky::Renderer::find();
  // Adds up the time of the frame or step and, below, of reading the picture back and uploading
  // it. The guides and handles are not counted.
  sceneSeconds = 0;
  auto timed = [this](auto&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    sceneSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  // A failed frame is reported and the function carries on, so that ImGui::End() still matches the
  // Begin() above.
  try {
    if (game) {
      const uint64_t now = SDL_GetTicks64();
      // The limits keep the game's step sensible: two frames within the same millisecond still
      // advance it by 0.001 s, and a stall of 2 s counts as a third of a second.
      const float dt = std::clamp(static_cast<float>(now - lastTicks) / 1000.0f, 0.001f, 1.0f / 3.0f);
      lastTicks = now;
      // The game's screen is its play area: the portrait strip on a wide viewport.
      game->input().setScreenSize(renderer ? renderer->drawableSize()
                                           : sky::Vector2{std::floor(viewport.w * scale.pixels),
                                                          std::floor(viewport.h * scale.pixels)});
      // Removes the view that the editing branch sets, so the game is not shown from the editor's
      // orbiting camera.
      if (renderer) renderer->setViewOverride(nullptr);
      timed([&] { game->frame(dt); });
    } else {
      // Kept current while editing, so that the first frame of a game does not count the time
      // spent in the editor as elapsed.
      lastTicks = SDL_GetTicks64();
      if (frameOnNext) {
        frameScene();
        frameOnNext = false;
      }
      sky::ViewPose p = pose();
      p.overlay = showUi;
      if (renderer) {
        // The canvases go where the game puts them: its portrait play area, the scene on beside it.
        if (showUi) keepPortrait(*host);
        else renderer->setWidestAspect(0);
        renderer->setViewOverride(&p);
      }
      // Guides and handles are submitted before the step, ahead of the picture being read back
      // below. They show the state left by the last frame's mouse handling, which runs at the end
      // of this function.
      drawPlacementGuides();
      drawHandles();
      timed([&] { host->step(); });
    }
  } catch (const std::exception& e) {
    fail(std::string("The frame failed: ") + e.what());
  }
  // Only the GL backend's picture is copied into the panel. Any other gets an empty item of the
  // same size, so hovering and the mouse still have something to work on.
  if (renderer && renderer->backendKind() == sky::RenderBackendKind::Gl) {
    const auto t0 = std::chrono::steady_clock::now();
    const sky::RenderImage img = renderer->readPixels();
    if (!viewTexture) glGenTextures(1, &viewTexture);
    glBindTexture(GL_TEXTURE_2D, viewTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage is allocated again only when the picture's size changes; otherwise the existing
    // texture is overwritten in place.
    if (img.width != viewTexW || img.height != viewTexH) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
      viewTexW = img.width, viewTexH = img.height;
    } else if (!img.rgba.empty()) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    sceneSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The vertical texture coordinates run from 1 to 0, which turns the picture over: its first
    // row is shown at the bottom.
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(viewTexture)), ImVec2(viewport.w, viewport.h),
                 ImVec2(0, 1), ImVec2(1, 0));
  } else {
    ImGui::Dummy(ImVec2(viewport.w, viewport.h));
  }
  viewportHovered = ImGui::IsItemHovered();
  // Must come before End(), since the selection box is drawn into this window's draw list. While a
  // game runs, the editor's mouse handling stays out of the way.
  if (!game) viewportMouse();
  ImGui::End();
}

}  // namespace skytoss::editor

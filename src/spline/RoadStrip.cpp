/*
 * Turns a holder's spline points into a ribbon mesh, two vertices per point and two triangles
 * between neighbours, and hands it to the MeshView on the same object. Rebuild finds the holder,
 * builds the mesh and then stores a digest of the inputs. Outside play, onFrame compares that
 * digest with a fresh one and rebuilds on a difference. So whatever the build reads must also go
 * into inputsDigest, or the editor keeps showing an old strip.
 */
#include "spline/RoadStrip.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshView.h"

namespace skytoss {

using namespace sky;

std::shared_ptr<sky::MeshData> RoadStrip::BuildStrip(const MeshDataHolder& holder, const sky::Transform& space,
                                                     float uvPerUnit) {
  auto mesh = std::make_shared<sky::MeshData>();
  BuildStrip(holder, space, uvPerUnit, *mesh);
  return mesh;
}

void RoadStrip::BuildStrip(const MeshDataHolder& holder, const sky::Transform& space, float uvPerUnit,
                           sky::MeshData& mesh) {
  mesh.name = "road strip";
  const auto& pts = holder.SplinePoints();
  // The empty case is split off because size() is unsigned and 0 - 1 would wrap to a huge reserve.
  // Three points give 6 vertices, 2 legs and 12 indices.
  const size_t vertices = 2 * pts.size(), legs = pts.empty() ? 0 : pts.size() - 1;
  mesh.positions.clear();
  mesh.normals.clear();
  mesh.uvs.clear();
  mesh.indices.clear();
  mesh.positions.reserve(vertices);
  mesh.normals.reserve(vertices);
  mesh.uvs.reserve(vertices);
  mesh.indices.reserve(6 * legs);
  float along = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    // Length is summed over straight legs, so the texture keeps its scale however unevenly the
    // points lie. With uvPerUnit 0.1, a point 25 units along gets v = 2.5.
    if (i > 0) along += Vector3::distance(pts[i - 1].position, pts[i].position);
    auto sides = SplinePoint::GetSideVerts(pts[i], holder.MeshWidth() * 0.5f);
    Vector3 up = space.inverseTransformDirection(pts[i].rotation * Vector3::up());
    for (int s = 0; s < 2; ++s) {
      mesh.positions.push_back(space.inverseTransformPoint(sides[static_cast<size_t>(s)]));
      mesh.normals.push_back(up);
      mesh.uvs.push_back({static_cast<float>(s), along * uvPerUnit});
    }
  }
  // Two triangles per leg, wound clockwise seen from above (left-handed space).
  for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
    // Relies on the left, right push order above. Leg 1 has l0 = 2, r0 = 3, l1 = 4, r1 = 5, giving
    // triangles 2, 4, 3 and 3, 4, 5.
    uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    mesh.indices.insert(mesh.indices.end(), {l0, l1, r0, r0, l1, r1});
  }
}

void RoadStrip::Rebuild() {
  MeshDataHolder* holder = road.empty() ? object().component<MeshDataHolder>() : road.get();
  if (!holder) throw sky::MissingObjectError(describe() + ": no MeshDataHolder for the road.");
  auto* view = object().component<sky::MeshView>();
  if (!view) view = &object().addComponent<sky::MeshView>();
  // A new mesh object each time (the renderer knows meshes by identity), but with the old one's
  // arrays when nothing else holds it, so rebuilding a long road does not allocate it afresh.
  auto mesh = std::make_shared<sky::MeshData>();
  // A count of 1 means this view is the sole owner; swapping the arrays out of a shared mesh would
  // empty it for its other holders.
  if (view->builtMesh && view->builtMesh.use_count() == 1) {
    mesh->positions.swap(view->builtMesh->positions);
    mesh->normals.swap(view->builtMesh->normals);
    mesh->uvs.swap(view->builtMesh->uvs);
    mesh->indices.swap(view->builtMesh->indices);
  }
  BuildStrip(*holder, transform(), uvPerUnit, *mesh);
  // Built, not authored: the view's own mesh field stays as the scene file has it.
  view->builtMesh = std::move(mesh);
  // Must follow every build; with a stale digest onFrame would rebuild on each editor frame.
  builtFrom_ = inputsDigest(holder);
}

void RoadStrip::onCreated() { Rebuild(); }

uint64_t RoadStrip::inputsDigest(const MeshDataHolder* holder) const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  // Hashes the pointer itself, so switching to another holder counts as a change even if its
  // points are equal.
  mix(&holder, sizeof holder);
  mix(&uvPerUnit, sizeof uvPerUnit);
  if (!holder) return h;
  const float width = holder->MeshWidth();
  mix(&width, sizeof width);
  for (const SplinePoint& p : holder->SplinePoints()) {
    mix(&p.position, sizeof p.position);
    mix(&p.rotation, sizeof p.rotation);
  }
  // Vertices are stored in this object's local space, so moving, turning or scaling the object
  // calls for new ones to keep the strip on the road.
  const Vector3 at = transform().position(), scale = transform().lossyScale();
  const Quaternion turn = transform().rotation();
  mix(&at, sizeof at);
  mix(&turn, sizeof turn);
  mix(&scale, sizeof scale);
  return h;
}

void RoadStrip::onFrame() {
  if (sky::applicationIsPlaying()) return Component::onFrame();  // the game builds once: no per-frame call
  MeshDataHolder* holder = road.empty() ? object().component<MeshDataHolder>() : road.tryGet();
  // With no holder the last built mesh stays in place, where Rebuild would throw.
  if (holder && inputsDigest(holder) != builtFrom_) Rebuild();
}

void RoadStrip::registerType(TypeRegistry& r) {
  r.component<RoadStrip>()
      .field("road", &RoadStrip::road)
      .hint("The road whose points the strip follows; empty: the holder on this object.")
      .field("uvPerUnit", &RoadStrip::uvPerUnit)
      .hint("Texture repeats per unit of length along the road.").method("Rebuild", &RoadStrip::Rebuild);
}

}  // namespace skytoss

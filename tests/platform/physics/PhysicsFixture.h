// A headless host with physics where one frame is one fixed step, and helpers to build bodies.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/MeshSource.h"
#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sky::test {

/// Records the reactions its object receives.
struct Recorder : Component {
  SKY_COMPONENT(Recorder)
  std::vector<Contact> triggers, collisions;
  void onTriggerEnter(const Contact& c) override { triggers.push_back(c); }
  void onCollisionEnter(const Contact& c) override { collisions.push_back(c); }
};

/// A mesh holder, as the renderer's mesh components are.
struct TestMesh : Component, MeshSource {
  SKY_COMPONENT(TestMesh)
  std::shared_ptr<MeshData> mesh;
  std::shared_ptr<const MeshData> meshData() const override { return mesh; }
};

/// A flat square of side `size` in the x-z plane, facing up.
inline std::shared_ptr<MeshData> floorMesh(float size) {
  auto m = std::make_shared<MeshData>();
  float h = size / 2;
  m->positions = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : host(options()), world(host.runtime().install<PhysicsWorld>()) {}
  static HostOptions options() {
    HostOptions o;
    o.frameTime = 0.02f;  // one frame, one fixed step
    return o;
  }

  SceneObject& object(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
    SceneObject& o = host.runtime().createObject(name, parent);
    o.transform().setPosition(pos);
    return o;
  }
  BoxCollider& box(SceneObject& o, const Vector3& size, bool trigger = false) {
    BoxCollider& b = o.addComponent<BoxCollider>();
    b.size = size;
    b.trigger = trigger;
    b.apply();
    return b;
  }
  RigidBody& body(SceneObject& o, float mass = 1, bool gravity = true) {
    RigidBody& rb = o.addComponent<RigidBody>();
    rb.mass = mass;
    rb.useGravity = gravity;
    rb.apply();
    return rb;
  }
  /// A static box of `size` whose top face is at y = 0.
  SceneObject& ground(float size = 40) {
    SceneObject& g = object("Ground", {0, -0.5f, 0});
    box(g, {size, 1, size});
    return g;
  }
  void steps(int n) { host.step(n); }

  HeadlessHost host;
  PhysicsWorld& world;
};

}  // namespace sky::test

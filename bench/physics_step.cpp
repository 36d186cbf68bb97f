// One fixed physics step with 200 dynamic boxes and 50 triggers: our world against bare Bullet.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

using namespace sky;

namespace {

constexpr int kBodies = 200;
constexpr int kTriggers = 50;
constexpr float kStep = 0.02f;
// 150 steps of 0.02 s make 3 s of simulated time.
constexpr int kWarmUp = 150;  // bodies land and settle, so both worlds measure the same resting scene

// Body i stands on a 20 x 10 grid, dropped from a little height; trigger j covers a patch of it.
Vector3 bodyAt(int i) { return {float(i % 20) * 1.5f - 15, 1.0f + float(i % 3) * 0.3f, float(i / 20) * 1.5f - 7.5f}; }
// Ten triggers to a row, 3 apart; the integer division picks the row. Trigger 49 lands at x 12, z
// 4.5, within the area of the bodies.
Vector3 triggerAt(int j) { return {float(j % 10) * 3.0f - 15, 0.5f, float(j / 10) * 3.0f - 7.5f}; }

void OurWorldStep(benchmark::State& state) {
  HostOptions o;
  o.frameTime = kStep;
  HeadlessHost host(o);
  PhysicsWorld& world = host.runtime().install<PhysicsWorld>();
  Runtime& rt = host.runtime();
  SceneObject& ground = rt.createObject("Ground");
  // The ground is 1 thick, so its centre at -0.5 puts the top at y = 0.
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<BoxCollider>().size = {100, 1, 100};
  for (int i = 0; i < kBodies; ++i) {
    SceneObject& b = rt.createObject("Body");
    b.transform().setPosition(bodyAt(i));
    b.addComponent<BoxCollider>();
    b.addComponent<RigidBody>();
  }
  for (int j = 0; j < kTriggers; ++j) {
    SceneObject& t = rt.createObject("Trigger");
    t.transform().setPosition(triggerAt(j));
    BoxCollider& c = t.addComponent<BoxCollider>();
    c.trigger = true;
  }
  // The world is stepped directly, here and in the timed loop, so the rest of a host frame stays
  // out of the figure.
  for (int i = 0; i < kWarmUp; ++i) world.physicsStep(kStep);
  for (auto _ : state) world.physicsStep(kStep);
}
BENCHMARK(OurWorldStep)->Unit(benchmark::kMicrosecond);

void BareBulletStep(benchmark::State& state) {
  // The world keeps pointers to these four parts. Being declared after them, it is destroyed
  // before them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet takes half extents: 50, 0.5, 50 is the same ground as the size 100, 1, 100 in the other
  // benchmark.
  btBoxShape groundShape(btVector3(50, 0.5f, 50));
  btCollisionObject groundObject;
  groundObject.setCollisionShape(&groundShape);
  groundObject.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
  world.addCollisionObject(&groundObject);
  btBoxShape unit(btVector3(0.5f, 0.5f, 0.5f));
  // Bullet stores raw pointers and takes no ownership, so these vectors keep the shapes and bodies
  // alive while the world uses them.
  std::vector<std::unique_ptr<btCompoundShape>> compounds;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < kBodies; ++i) {
    // The same shape our bodies get: a compound of their colliders.
    auto compound = std::make_unique<btCompoundShape>(true, 1);
    compound->addChildShape(btTransform::getIdentity(), &unit);
    btVector3 inertia;
    compound->calculateLocalInertia(1, inertia);
    // There is no motion state, so the start position has to go in through the construction info.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, compound.get(), inertia);
    Vector3 p = bodyAt(i);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    auto body = std::make_unique<btRigidBody>(info);
    // Bullet would otherwise put resting bodies to sleep after the warm-up, and the timed steps
    // would skip most of the work.
    body->forceActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    compounds.push_back(std::move(compound));
    bodies.push_back(std::move(body));
  }
  std::vector<std::unique_ptr<btCollisionObject>> triggers;
  for (int j = 0; j < kTriggers; ++j) {
    auto t = std::make_unique<btCollisionObject>();
    t->setCollisionShape(&unit);
    Vector3 p = triggerAt(j);
    t->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
    // Overlaps are still found, but the solver does not push bodies out of these objects, which
    // makes them triggers.
    t->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(t.get());
    triggers.push_back(std::move(t));
  }
  // With 0 substeps Bullet advances by exactly the time given, in one step, instead of cutting it
  // into its own fixed steps. One call is therefore one physics step, as in the other benchmark.
  for (int i = 0; i < kWarmUp; ++i) world.stepSimulation(kStep, 0);
  for (auto _ : state) world.stepSimulation(kStep, 0);
  // The vectors are destroyed before the world, whose destructor still visits the objects it
  // holds, so they must be taken out first.
  for (auto& t : triggers) world.removeCollisionObject(t.get());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&groundObject);
}
BENCHMARK(BareBulletStep)->Unit(benchmark::kMicrosecond);

}  // namespace

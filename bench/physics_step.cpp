// Physics: 200 boxes dropped onto the ground among 50 trigger boxes, stepped at 1/60 s from the drop,
// for 1 s (the fall and the landing) and for 4 s (until they rest), in our world against a bare
// Bullet world.
//
// Yardstick: the bare world is written as a Bullet user would write it: plain box shapes, a static
// ground body, default sleeping, one step per call with no substeps, and after each step a walk over
// the manifolds to count the boxes inside triggers (what any game must do to react to them). Ours
// does the same work through components: colliders, bodies, trigger reactions delivered. The ratio
// OurWorld / BareBullet is the cost of the platform; both report the outcome (mean resting height,
// boxes inside triggers, boxes asleep at the end) so a faster run that simulates something else shows.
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
constexpr float kStep = 1.0f / 60.0f;
// 60 steps: the fall and the landing, every body awake; 240: on until they rest and sleep.
constexpr int kStepCounts[] = {60, 240};

// Body i starts above a 20 x 10 grid at one of three heights; trigger j covers a patch of the grid.
Vector3 bodyAt(int i) { return {float(i % 20) * 1.5f - 15, 1.5f + float(i % 3) * 0.5f, float(i / 20) * 1.5f - 7.5f}; }
Vector3 triggerAt(int j) { return {float(j % 10) * 3.0f - 15, 0.5f, float(j / 10) * 3.0f - 7.5f}; }

void setCounters(benchmark::State& state, double meanHeight, int inTriggers, int asleep) {
  state.counters["us_per_step"] = benchmark::Counter(double(state.range(0)) * 1e-6,
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["mean_height"] = meanHeight;
  state.counters["in_triggers"] = inTriggers;
  state.counters["asleep"] = asleep;
}

struct Counter : Component {
  SKY_COMPONENT(Counter)
  int entered = 0;
  void onTriggerEnter(const Contact&) override { ++entered; }
};

void OurWorld(benchmark::State& state) {
  double height = 0;
  int inTriggers = 0, asleep = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<HeadlessHost>();
    PhysicsWorld& world = host->runtime().install<PhysicsWorld>();
    Runtime& rt = host->runtime();
    SceneObject& ground = rt.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {100, 1, 100};
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < kBodies; ++i) {
      SceneObject& b = rt.createObject("Body");
      b.transform().setPosition(bodyAt(i));
      b.addComponent<BoxCollider>();
      bodies.push_back(&b.addComponent<RigidBody>());
    }
    std::vector<Counter*> counters;
    for (int j = 0; j < kTriggers; ++j) {
      SceneObject& t = rt.createObject("Trigger");
      t.transform().setPosition(triggerAt(j));
      t.addComponent<BoxCollider>().trigger = true;
      counters.push_back(&t.addComponent<Counter>());
    }
    world.sync();
    state.ResumeTiming();
    for (int64_t i = 0; i < state.range(0); ++i) world.physicsStep(kStep);
    state.PauseTiming();
    height = 0;
    inTriggers = asleep = 0;
    for (RigidBody* b : bodies) {
      height += b->position().y / kBodies;
      asleep += b->asleep() ? 1 : 0;
    }
    for (Counter* c : counters) inTriggers += c->entered;
    host.reset();
    state.ResumeTiming();
  }
  setCounters(state, height, inTriggers, asleep);
}
BENCHMARK(OurWorld)->Arg(kStepCounts[0])->Arg(kStepCounts[1])->Unit(benchmark::kMillisecond);

// Boxes inside triggers now: pairs of a trigger and a box with a point in touch, as a game counts them.
int countInTriggers(btCollisionDispatcher& dispatcher) {
  int n = 0;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    bool trigger = !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse();
    if (!trigger) continue;
    for (int k = 0; k < m->getNumContacts(); ++k)
      if (m->getContactPoint(k).getDistance() < 0.01f) {
        ++n;
        break;
      }
  }
  return n;
}

void BareBullet(benchmark::State& state) {
  double height = 0;
  int inTriggers = 0, asleep = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      btDefaultCollisionConfiguration config;
      btCollisionDispatcher dispatcher(&config);
      btDbvtBroadphase broadphase;
      btSequentialImpulseConstraintSolver solver;
      btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
      world.setGravity(btVector3(0, -9.81f, 0));
      btBoxShape groundShape(btVector3(50, 0.5f, 50));
      btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &groundShape);
      groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
      btRigidBody groundBody(groundInfo);
      world.addRigidBody(&groundBody);
      btBoxShape unit(btVector3(0.5f, 0.5f, 0.5f));
      btVector3 inertia;
      unit.calculateLocalInertia(1, inertia);
      std::vector<std::unique_ptr<btRigidBody>> bodies;
      for (int i = 0; i < kBodies; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &unit, inertia);
        Vector3 p = bodyAt(i);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
      }
      std::vector<std::unique_ptr<btCollisionObject>> triggers;
      for (int j = 0; j < kTriggers; ++j) {
        auto t = std::make_unique<btCollisionObject>();
        t->setCollisionShape(&unit);
        Vector3 p = triggerAt(j);
        t->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
        t->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(t.get());
        triggers.push_back(std::move(t));
      }
      state.ResumeTiming();
      int counted = 0;
      for (int64_t i = 0; i < state.range(0); ++i) {
        world.stepSimulation(kStep, 0);
        counted = countInTriggers(dispatcher);
        benchmark::DoNotOptimize(counted);
      }
      state.PauseTiming();
      height = 0;
      asleep = 0;
      for (auto& b : bodies) {
        height += b->getWorldTransform().getOrigin().y() / kBodies;
        asleep += b->isActive() ? 0 : 1;
      }
      inTriggers = counted;
      for (auto& t : triggers) world.removeCollisionObject(t.get());
      for (auto& b : bodies) world.removeRigidBody(b.get());
      world.removeRigidBody(&groundBody);
    }
    state.ResumeTiming();
  }
  setCounters(state, height, inTriggers, asleep);
}
BENCHMARK(BareBullet)->Arg(kStepCounts[0])->Arg(kStepCounts[1])->Unit(benchmark::kMillisecond);

}  // namespace

// Physics components made and copied through the type registry behave like ones built in code.
#include "PhysicsFixture.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/PhysicsTypes.h"

namespace sky::test {
namespace {

TEST_F(PhysicsTest, RegisteredFieldsBuildAndCopyWorkingComponents) {
  TypeRegistry r;
  registerPhysicsTypes(r);
  ground();
  SceneObject& a = object("A", {0, 3, 0});
  BoxCollider& original = box(a, {2, 0.5f, 2});
  original.centre = {0, -0.25f, 0};
  RigidBody& rbA = body(a, 3);
  rbA.locks = MotionLocks::Rotation;
  rbA.apply();

  // A copy made field by field, as a template copy is.
  SceneObject& b = object("B", {5, 3, 0});
  Component& box = b.addComponent(r.create("BoxCollider"));
  r.copyFields(original, box);
  box.setEnabled(false);
  box.setEnabled(true);  // rebuilt from the copied fields
  Component& rbB = b.addComponent(r.create("RigidBody"));
  r.copyFields(rbA, rbB);
  static_cast<RigidBody&>(rbB).apply();
  EXPECT_EQ(static_cast<RigidBody&>(rbB).locks, MotionLocks::Rotation);
  EXPECT_FLOAT_EQ(static_cast<RigidBody&>(rbB).mass, 3);

  steps(100);
  // The box's bottom (centre 0.25 below the origin, half height 0.25) rests on the ground.
  EXPECT_NEAR(a.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);

  std::vector<std::string> names;
  for (const FieldInfo* f : r.fieldsOf(r.componentType("HingeJoint"))) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"connectedBody", "anchor", "axis", "useLimits", "minAngle", "maxAngle"}));
  EXPECT_NE(r.findMethod(r.componentType("MeshCollider"), "apply"), nullptr);
}

}  // namespace
}  // namespace sky::test

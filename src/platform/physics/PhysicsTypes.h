// Registers the physics components and their authored fields with the type registry.
#pragma once

namespace sky {

class TypeRegistry;

/// RigidBody, the colliders and HingeJoint, with their fields and "apply".
void registerPhysicsTypes(TypeRegistry& r);

}  // namespace sky

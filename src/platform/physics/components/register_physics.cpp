/*
 * Makes the physics enumerations and components known to the scene loader under the names given as
 * strings, then installs the engine hooks, so one call readies both loading and stepping.
 */
#include "platform/physics/components/register_physics.h"

#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/scene/describe.h"

namespace engine {

void RegisterPhysicsTypes() {
  RegisterEnum<ForceMode>({{"Force", 0}, {"Impulse", 1}, {"Acceleration", 2}, {"VelocityChange", 3}});
  RegisterEnum<CapsuleCollider::Direction>({{"X", 0}, {"Y", 1}, {"Z", 2}});
  RegisterComponent<Rigidbody>("Rigidbody");
  RegisterComponent<Collider>("Collider");
  // The four shapes also pass Collider, which is registered just above them.
  RegisterComponent<BoxCollider, Collider>("BoxCollider");
  RegisterComponent<SphereCollider, Collider>("SphereCollider");
  RegisterComponent<CapsuleCollider, Collider>("CapsuleCollider");
  RegisterComponent<MeshCollider, Collider>("MeshCollider");
  RegisterComponent<VisibilityBounds>("VisibilityBounds");
  Physics::Install();
}

}  // namespace engine

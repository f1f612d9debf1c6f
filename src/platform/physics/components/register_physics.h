#pragma once

namespace engine {
// Registers the physics components (Rigidbody, the colliders,
// VisibilityBounds) and their enumerations with the scene loader, and
// installs the physics hooks of the frame (once per process).
void RegisterPhysicsTypes();
}  // namespace engine

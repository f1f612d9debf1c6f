#pragma once

namespace engine {
// Registers the vehicle components (and the physics ones, through
// RegisterPhysicsTypes) with the scene loader.
void RegisterVehicleTypes();
}  // namespace engine

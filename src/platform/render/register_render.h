#pragma once

namespace engine {
// Registers the render component types with the scene loader and installs
// the visibility check after LateUpdate (once per process).
void RegisterRenderTypes();
}  // namespace engine

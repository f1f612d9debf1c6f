#pragma once

namespace engine {
// Registers the engine's own component types (Transform, RectTransform) and
// those of every engine module linked in; each module adds its function here.
void RegisterCoreTypes();
}  // namespace engine

#pragma once

namespace engine {
// Registers every UI component type (and its enumerations) with the scene
// loader, base types first. Call after RegisterCoreTypes().
void RegisterUiTypes();
}  // namespace engine

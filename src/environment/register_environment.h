#pragma once
// Registers the components and enumerations of this folder with the scene loader. Call after
// the engine's and the UI's types are registered.
void RegisterEnvironmentTypes();

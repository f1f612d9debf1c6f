#pragma once
// Registers the components, records and enumerations of this folder with the scene loader and
// sends detected edits of protected values to the log. Call after the engine's, the UI's, the
// render, audio and vehicle types and the environment's are registered.
void RegisterCarsTypes();

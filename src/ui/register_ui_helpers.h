#pragma once

// Registers the UI helper components with the scene loader.
void RegisterUiHelperTypes();

#pragma once
// Registers every race component and record with the scene loader (once per process).
void RegisterRaceTypes();

#pragma once
// Registers the race catalogue, briefing, career list and results types with the scene loader.
void RegisterEventsTypes();

#pragma once

// Registers the garage components with the scene loader and answers the garage hooks the race
// menus call (RaceMenuLinks: back to the main page or the car browser, the new-item pop-ups).
void RegisterGarageTypes();
// The hooks alone (tests that reset RaceMenuLinks install them again).
void InstallGarageLinks();

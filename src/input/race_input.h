// What the input folder adds to screens that lower folders build with engine types only: the
// HUD's keyboard and pad shortcuts and the gamepad scheme's driver when a race car is placed,
// and the pause menus' editor and remap screens, keys and pad buttons in their templates.
#pragma once

// Subscribes once (again after a test reset).
void InstallInput();
// The pieces above, at once (tests).
void AttachRaceInput();
void PatchMenuTemplates();

// What the game does after boot, by command line: the normal start-up scene,
// or one of the automation modes (autopilot drives, demo).
#pragma once

#include "app/options.h"

// Language, platform and server settings from the command line.
void ApplyStartOptions(const AppOptions& opt);
// Loads what the run starts with; false (with `exitCode`) when it can't.
bool StartGameMode(const AppOptions& opt, bool windowed, int& exitCode);
// Reports the run's result (autoplay modes print one JSON line).
void FinishGameMode(const AppOptions& opt, int& exitCode);

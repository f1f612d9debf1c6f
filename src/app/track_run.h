// A --track run in the frame loop (the player, a script or the autopilot at
// the wheel): measures the player's car every frame and, when the run ends,
// prints the same JSON line as the headless autopilot drive.
#pragma once

#include <string>

// Starts measuring; call once, after the track has loaded.
void BeginTrackRunReport(const std::string& track);
// Finishes the run and prints its JSON line on stdout.
void PrintTrackRunReport();

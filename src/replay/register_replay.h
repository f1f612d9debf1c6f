// The replay folder's component types, and its answers to the race scene's and the results
// screen's hooks (spawn side, ghost start, recording, saving, the replay button).
#pragma once

void RegisterReplayTypes();
// Fills RaceHooks and RaceMenuLinks with the recorder's operations; again after a test reset.
void InstallReplay();

// One race of the catalogue played headless by the autopilot, through the real screens: the
// career list opens the briefing, the tier is chosen there (a locked tier is refused), the start
// button loads the track and the tier's scene, the autopilot drifts the selected car until the
// run ends, and the results screen pays. The engine must be running with every game type
// registered.
#pragma once

#include <functional>
#include <string>

// Exit codes of RunAutoplayRace.
enum AutoplayRaceCode : int {
  kAutoplayRaceDone = 0,        // the race was run and paid (won or lost)
  kAutoplayRaceFailed = 1,      // content missing, or the run did not end in time
  kAutoplayRaceBadArgs = 2,     // no such race or tier
  kAutoplayRaceTierLocked = 3,  // the tier is locked: the one below it is not won
  kAutoplayRaceCarRefused = 4,  // the selected car does not meet the race's restrictions
};

// The game's start-up as its first scene load makes it (environment, race context, the showroom's
// game manager when no garage ran), for headless commands that drive the real screens.
void StartHeadlessGame();

// Plays race `race`, tier `tier` ("Easy", "Normal", "Hard"). On success `json` is one line
// {"race": 1, "tier": "Easy", "score": 2400, "credits_paid": 6200, "won": true, "laps": 0,
//  "time_s": 61.25}; otherwise `json` holds the message for the player.
// `atResults`, when given, runs once the results screen is open, before it pays and leaves (the
// run's record is still held then).
// `openBriefing`, when given, opens the briefing instead of the career list (the online screen
// does, after fetching the event and its ghost) and returns "" or why it could not.
int RunAutoplayRace(int race, const std::string& tier, std::string& json,
                    const std::function<void()>& atResults = {},
                    const std::function<std::string()>& openBriefing = {});

// Free practice on a track scene driven by the autopilot in drift style, headless: what the
// end-to-end check and demos run. The engine must be running with every game type registered.
#pragma once

#include <string>

struct FreePracticeResult {
  bool ok = false;
  std::string error;
  std::string track;
  int overall_score = 0;   // banked drift points (the pending drift banked at the end)
  int credits_earned = 0;  // half of it
  int laps = 0;            // complete laps: forward crossings of the finish line after the first
  double distance_m = 0;      // m the car travelled
  double top_speed_kmh = 0;
  double drift_seconds = 0;   // s of game time with |driftAngle| > 0.35 rad
};

// Sets up free practice on `track` ("track_1"): the game manager when the garage was skipped,
// the track scene, a lap tally on the finish line, and with `autopilot` the autopilot taking
// the car once it spawns. The frame loop (window or headless) then runs it.
bool BeginFreePractice(const std::string& track, bool autopilot, std::string& error);

// Loads scene `track` ("track_1"), lets the car spawn and the counter run, then drives
// `seconds` of game time in total (counter included, 1/60 s frames) and finishes the run.
FreePracticeResult RunAutoplayFreePractice(const std::string& track, double seconds);

// Ends free practice begun with BeginFreePractice, whoever drove: the score of the finished run,
// or the banked drift points (the pending drift banked), the credits and the laps go into `r`;
// the distance, top speed and drift time are its caller's measure.
void FinishFreePractice(FreePracticeResult& r);

// {"track": "track_1", "overall_score": 1234, "credits_earned": 617, "laps": 2,
//  "distance_m": 1520.3, "top_speed_kmh": 98.4, "drift_seconds": 31.50}
std::string FreePracticeJson(const FreePracticeResult& r);

// The race context: the drive being prepared or run, filled in by the race menus before the
// track loads and read by everything in the track scene. Process-wide, main thread only.
#pragma once

#include <optional>
#include <string>

#include "environment/race_records.h"

class ChallengeSetup;  // the briefing screen, in the events folder

// The race and tier chosen on the briefing screen, kept after the screen is gone so restarts
// can read them.
struct RaceSelection {
  RaceSetup Race;
  RaceChallenge Challenge;
};

class RaceEnvironment {
 public:
  static inline int Challenge_ID = 0;     // chosen race; -1 after Reset
  static inline int TimeSeconds = 0;      // s, time limit of the tier; 0 = none
  static inline int SecretCarId = -1;     // prize car; -1 none
  static inline int SecretWheelId = -1;   // prize wheel; -1 none
  static inline int Laps = 0;             // 0 = not a lap race
  static inline int RaceLaps = 0;         // lap reached when the run ended
  static inline int Score = 0;            // target score of the tier
  static inline int RaceScore = 0;        // overall score of the finished run
  static inline int Credits = 0;          // prize credits, paid on a win
  static inline int RaceCredits = 0;      // credits earned by drifting in the run
  static inline bool isRace = false;      // false in free practice
  static inline bool isStart = false;     // from the end of the start counter to the finish
  static inline bool isFinish = false;
  static inline bool isWin = false;
  static inline bool isLoaded = false;    // the track and its additive scene are loaded
  static inline bool isLoading = false;   // a level load is under way
  static inline std::optional<RaceSelection> Setup;  // none until a briefing starts a race
  static inline std::string SceneName;    // track scene last loaded through the level loader
  static inline std::string AddSceneName; // its additive scene; "" none
  static inline float HitPenalty = 100;   // drift points lost per collision
  static inline bool OpenOnline = false;  // reopen the online event screen after the next load

  // Takes the race from the briefing screen; nothing when `setup` is null. Defined with the
  // briefing screen, which this folder cannot see.
  static void Init(const ChallengeSetup* setup);

  // No race: the results and targets go, the load state, the selection and the scene names stay.
  static void Reset();

  // Every field back to its value at process start (tests).
  static void ResetAllForTests();
};

/*
 * Puts the process-wide race fields back, either to "no race" or fully to their starting values.
 */
#include "environment/race_environment.h"

void RaceEnvironment::Reset() {
  Challenge_ID = -1;
  Score = TimeSeconds = Credits = Laps = RaceLaps = RaceScore = RaceCredits = 0;
  SecretCarId = SecretWheelId = -1;
  isRace = isStart = isFinish = isWin = false;
  HitPenalty = 100;
}

void RaceEnvironment::ResetAllForTests() {
  Reset();
  // Reset leaves -1, but the process starts with 0.
  Challenge_ID = 0;
  isLoaded = isLoading = false;
  Setup.reset();
  SceneName.clear();
  AddSceneName.clear();
  OpenOnline = false;
}

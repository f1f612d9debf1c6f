/*
 * Turns a race id and tier into the prefs key of its win flag and reads it: race 7 gives
 * Challenge_7_Complete_state on Easy, Challenge_7_Hard_Complete_state on Hard.
 */
#include "race/tier_flags.h"

#include "environment/my_player_prefs.h"

std::string TierName(RaceChallengetype type) {
  switch (type) {
    case RaceChallengetype::Easy: return "Easy";
    case RaceChallengetype::Normal: return "Normal";
    case RaceChallengetype::Hard: return "Hard";
  }
  return std::to_string(static_cast<int>(type));
}

std::string TierSuffix(RaceChallengetype type) {
  if (type == RaceChallengetype::Easy) return {};
  std::string out = "_";
  out += TierName(type);
  return out;
}

std::string CompletionKey(int raceId, RaceChallengetype type) {
  return "Challenge_" + std::to_string(raceId) + TierSuffix(type) + "_Complete_state";
}

// A flag never stored reads as 0, so the tier counts as not won.
bool TierWon(int raceId, RaceChallengetype type) { return MyPlayerPrefs::GetInt(CompletionKey(raceId, type), 0) == 1; }

// The tier completion flags ("Challenge_" + id + suffix + "_Complete_state") and the tier names
// the command line and the logs use; rules that follow from a race record alone.
#pragma once

#include <string>

#include "environment/race_records.h"

// "" for Easy, "_Normal", "_Hard" (and "_<number>" for a tier beyond Hard).
std::string TierSuffix(RaceChallengetype type);
// "Challenge_<id><suffix>_Complete_state", the flag set when that tier is won.
std::string CompletionKey(int raceId, RaceChallengetype type);
// The flag is 1.
bool TierWon(int raceId, RaceChallengetype type);
// The name of a tier as the command line and the logs write it ("Easy", "Normal", "Hard").
std::string TierName(RaceChallengetype type);

// The race catalogue: the "RaceList" template holds every race, searched by id. Also the rules
// that follow from a race record alone: its title and the keys of its tier completion flags.
#pragma once

#include <string>
#include <vector>

#include "environment/race_records.h"
#include "platform/core/component.h"

namespace engine {
template <class T>
class Describer;
}

class RaceList : public engine::Component {
 public:
  std::vector<RaceSetup> Race;  // every race of the game, in catalogue order

  static void describe(engine::Describer<RaceList>& d);
};

// The resource path of the catalogue template.
inline constexpr const char* kRaceListResource = "RaceList";

// The localised title; with AddNomToTitle "#<id> <title>".
std::string GetTitle(const RaceSetup& race);

// "" for Easy, "_Normal", "_Hard" (and "_<number>" for a tier beyond Hard).
std::string TierSuffix(RaceChallengetype type);
// "Challenge_<id><suffix>_Complete_state", the flag set when that tier is won.
std::string CompletionKey(int raceId, RaceChallengetype type);
// The flag is 1.
bool TierWon(int raceId, RaceChallengetype type);
// The name of a tier as the command line and the logs write it ("Easy", "Normal", "Hard").
std::string TierName(RaceChallengetype type);

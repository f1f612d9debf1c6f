// The race catalogue: the "RaceList" template holds every race, searched by id. Also its title;
// the tier completion flags are in race/tier_flags.h.
#pragma once

#include <string>
#include <vector>

#include "environment/race_records.h"
#include "platform/core/component.h"
#include "race/tier_flags.h"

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


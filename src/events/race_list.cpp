/*
 * Finds a race record by its id in the catalogue template and builds the title shown for a race.
 */
#include "events/race_list.h"

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "platform/core/format.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"

void RaceList::describe(engine::Describer<RaceList>& d) {
  d.field("Race", &RaceList::Race, "every race of the catalogue");
}

// Searches in catalogue order, so the first record with a given id wins. The result points into
// the template's own vector: callers must allow for null and must not delete it. Race is set only
// for the length of the search.
RaceSetup* GameEnvironment::GetRaceByIdx(int idx) {
  // The template is loaded once and kept, so the records it hands out stay valid.
  engine::GameObject* go = engine::Resources::Load(kRaceListResource);
  RaceList* list = go ? go->GetComponent<RaceList>() : nullptr;
  if (!list) return nullptr;
  Race = &list->Race;
  RaceSetup* found = nullptr;
  for (RaceSetup& r : list->Race)
    if (r.Challenge_ID == idx) {
      found = &r;
      break;
    }
  Race = nullptr;
  return found;
}

std::string GetTitle(const RaceSetup& race) {
  std::string title = GameEnvironment::LocalText(race.Title);
  // With the option set, race 12 titled "Sprint" becomes "#12 Sprint"; without it the title stays
  // "Sprint".
  if (!race.AddNomToTitle) return title;
  std::string out = "#";
  out += std::to_string(race.Challenge_ID);
  out += ' ';
  out += title;
  return out;
}

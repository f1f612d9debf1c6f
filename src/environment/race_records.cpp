/*
 * Binds the fields of a race and of its tiers to the names a describer knows them by. Each entry
 * pairs a name with a member pointer and a short help text; the bounded ones add a lowest and a
 * highest value. A race holds its tiers in Complicacy, so describing a RaceSetup leads on to the
 * description of RaceChallenge.
 */
#include "environment/race_records.h"

#include <climits>

#include "platform/core/game_object.h"
#include "platform/scene/describe.h"

// The lower bound of 1 shuts out a TimeSeconds of 0, while Credits may be 0 but not negative.
// INT_MAX is already the largest int, so neither field has a real upper limit.
void RaceChallenge::describe(engine::Describer<RaceChallenge>& d) {
  d.field("Type", &RaceChallenge::Type, "tier: Easy 0, Normal 1, Hard 2")
      .field("Score", &RaceChallenge::Score, "target score")
      // Every catalogue tier ends on its clock (lap races too), and a prize never takes credits.
      .bounded("TimeSeconds", &RaceChallenge::TimeSeconds, 1, INT_MAX, "time limit, s")
      .field("Laps", &RaceChallenge::Laps, "laps; 0 not a lap race")
      .bounded("Credits", &RaceChallenge::Credits, 0, INT_MAX, "prize credits")
      .field("SecretCarId", &RaceChallenge::SecretCarId, "prize car; -1 none")
      .field("SecretWheelId", &RaceChallenge::SecretWheelId, "prize wheel; -1 none")
      .field("SceneName", &RaceChallenge::SceneName, "additive scene of the tier");
}

// The quoted names must keep the JSON spelling even if a C++ member is renamed.
void RaceSetup::describe(engine::Describer<RaceSetup>& d) {
  d.field("Challenge_ID", &RaceSetup::Challenge_ID, "race id")
      .field("Title", &RaceSetup::Title, "localisation key of the title")
      .field("AddNomToTitle", &RaceSetup::AddNomToTitle, "prefix the title with the id")
      .field("TitlePic", &RaceSetup::TitlePic, "title picture")
      .field("ButtonPic", &RaceSetup::ButtonPic, "event menu button picture")
      .field("SceneName", &RaceSetup::SceneName, "track scene")
      .field("StartUI", &RaceSetup::StartUI, "briefing template")
      .field("FinishUI", &RaceSetup::FinishUI, "results template")
      .field("OnLine", &RaceSetup::OnLine, "stands for the online event")
      .field("OriginFilter", &RaceSetup::OriginFilter, "required origin")
      .field("AspirationFilter", &RaceSetup::AspirationFilter, "required aspiration")
      .field("CarTypeFilter", &RaceSetup::CarTypeFilter, "required drive layout")
      .field("CarEraFilter", &RaceSetup::CarEraFilter, "required era; -1 any")
      .field("CarIdFilters", &RaceSetup::CarIdFilters, "allowed car ids; empty any")
      .field("HitPenalty", &RaceSetup::HitPenalty, "points lost per collision")
      .field("Complicacy", &RaceSetup::Complicacy, "tiers")
      .field("OnlineBonus", &RaceSetup::OnlineBonus, "online prize, \"CarID\" + separator + id");
}

/*
 * Ties each component type of the race and event screens to the name it is known by in scene data.
 * The strings "RaceBlock" and "SpecialEvents" are also passed to BindClick as type names, so
 * changing one here means changing it there and in the data as well.
 */
#include "events/register_events.h"

#include "events/career_list.h"
#include "events/challenge_setup.h"
#include "events/event_banner.h"
#include "events/pro_events.h"
#include "events/race_block.h"
#include "events/special_events.h"
#include "events/race_list.h"
#include "platform/scene/describe.h"

void RegisterEventsTypes() {
  engine::RegisterComponent<RaceList>("RaceList");
  engine::RegisterComponent<ChallengeSetup>("ChallengeSetup");
  engine::RegisterComponent<StagePnl>("StagePnl");
  engine::RegisterComponent<RestrictionPnl>("RestrictionPnl");
  engine::RegisterComponent<RaceComplete>("RaceComplete");
  engine::RegisterComponent<EventMenu>("EventMenu");
  engine::RegisterComponent<CareerList>("CareerList");
  engine::RegisterComponent<RaceBlock>("RaceBlock");
  engine::RegisterComponent<leagueSetup>("leagueSetup");
  engine::RegisterComponent<SpecialEvents>("SpecialEvents");
  engine::RegisterComponent<ProEvents>("ProEvents");
  engine::RegisterComponent<ProWeekSwitch>("ProWeekSwitch");
  engine::RegisterComponent<JDMR_baner>("JDMR_baner");
}

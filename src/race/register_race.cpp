/*
 * Ties text names to the C++ types of the race code, so that the engine's scene side can find them
 * by name. The single function holds one enum and a flat list of components. The types come from
 * the headers included above, so a new component needs both its header and a line here.
 */
#include "race/register_race.h"

#include "platform/scene/describe.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/gear_readout.h"
#include "race/rcc.h"
#include "race/results/race_finish.h"
#include "race/sound_player.h"
#include "race/track_dressing.h"
#include "race/track_triggers.h"
#include "race/ui_timer.h"

void RegisterRaceTypes() {
  using engine::RegisterComponent;
  // Pairs the texts with the numbers 0 to 2. These must agree with the enum's own constants, so
  // reordering the enum means changing this table too.
  engine::RegisterEnum<TriggerActivator::TriggerAction::Type>({{"Activate", 0}, {"Deactivate", 1}, {"Switch", 2}});
  // The string is the lookup key and the template argument the type; renaming a class here must
  // leave its string as it is, or data that uses the old name no longer matches.
  RegisterComponent<SoundPlayer>("SoundPlayer");
  RegisterComponent<Drift_Score>("Drift_Score");
  RegisterComponent<ApplyDriftPoints>("ApplyDriftPoints");
  RegisterComponent<SlipRater>("SlipRater");
  RegisterComponent<RaceFinish>("RaceFinish");
  RegisterComponent<OnlineFinish>("OnlineFinish");
  RegisterComponent<GameGUI>("GameGUI");
  RegisterComponent<GearReadout>("GearReadout");
  RegisterComponent<Challenge_Level>("Challenge_Level");
  RegisterComponent<Level_Manager>("Level_Manager");
  RegisterComponent<LapCounter>("LapCounter");
  RegisterComponent<TriggerObject>("TriggerObject");
  RegisterComponent<TriggerActivator>("TriggerActivator");
  RegisterComponent<BlockActivator>("BlockActivator");
  RegisterComponent<ConusBlocker>("ConusBlocker");
  RegisterComponent<ConusVis>("ConusVis");
  RegisterComponent<UI_Timer>("UI_Timer");
  RegisterComponent<RCC>("RCC");
  RegisterComponent<CollisionSound>("CollisionSound");
  RegisterComponent<Gta_Damage>("Gta_Damage");
  RegisterComponent<Race_Start_Manager>("Race_Start_Manager");
  RegisterComponent<Player_Game_Manager>("Player_Game_Manager");
  RegisterComponent<TrackDressing>("TrackDressing");
}

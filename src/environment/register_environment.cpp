/*
 * Makes this folder's enumerations, records and components known to the engine. One function does
 * it in a single pass: the enumerations with their names and numbers, then the two records, then
 * each component under the text name given beside its type.
 */
#include "environment/register_environment.h"

#include "environment/cancel_closes.h"
#include "environment/car_classes.h"
#include "environment/game_environment.h"
#include "environment/local_components.h"
#include "environment/race_records.h"
#include "environment/splash.h"
#include "environment/start_components.h"
#include "platform/scene/describe.h"

void RegisterEnvironmentTypes() {
  using engine::RegisterEnum;
  // The numbers here and in the enumerations below are written out as literals, so they don't
  // follow a change to an enum's own values; both places have to be edited together.
  RegisterEnum<CarOrigin>({{"Any", 0}, {"Britain", 1}, {"Germany", 2}, {"Italy", 3}, {"Japan", 4}, {"USA", 5}});
  RegisterEnum<Aspiration>({{"Any", 0}, {"NA", 1}, {"Turbo", 2}, {"Twin_Turbo", 3}, {"Supercharged", 4}});
  RegisterEnum<CarType>({{"Any", 0}, {"FR", 1}, {"_4WD", 2}, {"MR", 3}, {"RR", 4}, {"FF", 5}});
  RegisterEnum<RaceChallengetype>({{"Easy", 0}, {"Normal", 1}, {"Hard", 2}});
  RegisterEnum<PCQSettings>({{"Ultra", 0}, {"Hi", 1}, {"Medium", 2}, {"Low", 3}, {"SwitchMedium", 4}});
  engine::RecordType<RaceChallenge>();
  engine::RecordType<RaceSetup>();

  engine::RegisterComponent<Settings>("Settings");
  engine::RegisterComponent<Dont_Destroy>("Dont_Destroy");
  engine::RegisterComponent<WaitLoadingScreen>("WaitLoadingScreen");
  engine::RegisterComponent<Loading_The_Game>("Loading_The_Game");
  engine::RegisterComponent<LocalTxt>("LocalTxt");
  engine::RegisterComponent<LocalImg>("LocalImg");
  engine::RegisterComponent<SplashProgress>("SplashProgress");
  engine::RegisterComponent<CancelCloses>("CancelCloses");
}

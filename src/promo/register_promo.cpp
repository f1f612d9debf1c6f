/*
 * Makes the promo components known to the engine by name, registering the car types first so that
 * one call covers both groups.
 */
#include "promo/register_promo.h"

#include "cars/register_cars.h"
#include "platform/scene/describe.h"
#include "promo/ads_enabled.h"
#include "promo/ads_show_plane.h"
#include "promo/promo_panels.h"
#include "promo/rate_schedule.h"
#include "promo/reward_controls.h"
#include "promo/sponsor_break.h"

void RegisterPromoTypes() {
  RegisterCarsTypes();
  // The string is the registered name and stands apart from the class name, so renaming a class
  // does not change it.
  engine::RegisterComponent<AdsShowPlane>("AdsShowPlane");
  engine::RegisterComponent<ADS_Enabled>("ADS_Enabled");
  engine::RegisterComponent<SponsorBreak>("SponsorBreak");
  engine::RegisterComponent<RewardControl>("RewardControl");
  engine::RegisterComponent<ClickReward>("ClickReward");
  engine::RegisterComponent<UI_Pnl_Baner>("UI_Pnl_Baner");
  engine::RegisterComponent<RateUs>("RateUs");
  engine::RegisterComponent<RatePromptSchedule>("RatePromptSchedule");
  engine::RegisterComponent<RealtimeDestroy>("RealtimeDestroy");
}

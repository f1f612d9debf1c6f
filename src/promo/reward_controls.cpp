/*
 * Two controls that lead to credits. One passes a press on to RewardedAds::Watch and keeps its
 * label in step with the plan's current reward; the other is armed by GiveReward and pays through
 * RewardedAds::PayCredits when the game next gains focus.
 */
#include "promo/reward_controls.h"

#include "environment/game_environment.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "promo/ads_show_plane.h"
#include "promo/rewarded_ads.h"

void RewardControl::Watch() { RewardedAds::Watch(); }

// Forgets what was shown, so the next Update rebuilds the text even for an unchanged reward.
void RewardControl::OnEnable() { shownReward_ = -1; }

void RewardControl::Update() {
  engine::Text* label = RewardLabel.get();
  if (!label) return;
  const AdsShowPlane* plan = AdsShowPlane::Get();
  const int reward = plan ? plan->GetReward() : 0;
  if (reward == shownReward_) return;
  shownReward_ = reward;
  label->text = "+" + std::to_string(reward) + " " + GameEnvironment::LocalText("CR") + ".";
}

void RewardControl::describe(engine::Describer<RewardControl>& d) {
  d.field("RewardLabel", &RewardControl::RewardLabel, "label naming the next break's reward");
  d.method("Watch", &RewardControl::Watch);
}

void ClickReward::OnApplicationFocus(bool focused) {
  if (!focused || !giv) return;
  // Disarmed before paying, so the next focus gain pays nothing; losing focus leaves it armed.
  giv = false;
  engine::Log::Info("Link reward: {0}", reward);
  RewardedAds::PayCredits(reward);
}

void ClickReward::describe(engine::Describer<ClickReward>& d) {
  d.field("reward", &ClickReward::reward, "credits paid on the return from the link")
      .field("giv", &ClickReward::giv, "a reward waits for the return");
  d.method("GiveReward", &ClickReward::GiveReward);
}

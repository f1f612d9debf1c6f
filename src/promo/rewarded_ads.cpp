/*
 * Opens rewarded breaks and pays for them. Watch checks the plan, the block and whether a view is
 * open, then gives the provider a callback; a watched view pays first and is recorded after. One
 * provider is held for the whole program.
 */
#include "promo/rewarded_ads.h"

#include "cars/game_manager.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "promo/ads_enabled.h"
#include "promo/ads_show_plane.h"
#include "promo/sponsor_break.h"

using engine::Log;

namespace RewardedAds {

namespace {
std::unique_ptr<RewardedAdProvider>& Slot() {
  static std::unique_ptr<RewardedAdProvider> provider;
  return provider;
}
}  // namespace

void SetProvider(std::unique_ptr<RewardedAdProvider> provider) { Slot() = std::move(provider); }

RewardedAdProvider& Provider() {
  // An empty slot is filled on demand, which is how SetProvider(nullptr) brings the in-house break
  // back.
  if (!Slot()) Slot() = std::make_unique<SponsorBreakProvider>();
  return *Slot();
}

void PayCredits(int credits) {
  // A zero or negative amount leaves the balance alone and saves nothing.
  if (credits <= 0) return;
  if (GameManager* gm = GameManager::Instance.get()) {
    gm->Player_Money(gm->Player_Money() + credits);
    gm->Save_Game();
  } else {
    MyPlayerPrefs::SetInt(PrefKeys::Player_Money, MyPlayerPrefs::GetInt(PrefKeys::Player_Money, 0) + credits);
    MyPlayerPrefs::Save();
  }
}

bool Watch() {
  AdsShowPlane* plan = AdsShowPlane::Get();
  if (!plan || plan->List.empty()) {
    Log::Info("Sponsor break refused: the plan has no steps");
    return false;
  }
  if (AdSchedule::Blocked()) {
    Log::Info("Sponsor break refused: breaks are blocked");
    return false;
  }
  RewardedAdProvider& provider = Provider();
  if (provider.Showing()) return false;
  // A provider that reports twice must not pay twice.
  auto settled = std::make_shared<bool>(false);
  return provider.Show([settled](bool watched) {
    // The flag sits behind a shared pointer because std::function can be copied; a bool captured
    // by value would let each copy pay once.
    if (*settled) return;
    *settled = true;
    if (!watched) {
      Log::Info("Sponsor break closed early: no reward");
      return;
    }
    AdsShowPlane* p = AdsShowPlane::Get();
    // Read before ShowAds records the view, so the amount belongs to the step just watched.
    const int reward = p ? p->GetReward() : 0;
    Log::Info("Sponsor break watched: reward {0}", reward);
    PayCredits(reward);
    ADS_Enabled::ShowAds();
  });
}

}  // namespace RewardedAds

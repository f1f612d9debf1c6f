/*
 * Drives the overlays that cover reward controls. After a completed view, the next block time and
 * count go into the preferences, and then every listed blocker re-reads them, so the stored values
 * are the state the blockers share. A refresh shows or hides the overlay and, while a block lies
 * ahead, starts a routine that updates the label once a second. The first blocker whose routine
 * sees the wait end resets the stored time and refreshes the others.
 */
#include "promo/ads_enabled.h"

#include <algorithm>
#include <cstdio>

#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "promo/ads_show_plane.h"

using engine::DateTime;
using engine::TimeSpan;

void ADS_Enabled::ShowAds() {
  AdsShowPlane* plan = AdsShowPlane::Get();
  if (!plan) return;
  const AdSchedule::Next next =
      AdSchedule::AfterView(AdSchedule::StoredCount(plan->List), plan->List, engine::Clock::Now());
  MyPlayerPrefs::SetString(PrefKeys::NextShowAds, std::to_string(next.blockedUntil.ticks));
  MyPlayerPrefs::SetInt(PrefKeys::AdsShowCount, next.count);
  MyPlayerPrefs::Save();
  // Must follow the writes, because each Refresh reads the block time and count back from the
  // preferences.
  Enable();
}

void ADS_Enabled::Enable() {
  // Disabling a blocker does not take it off the list, so dead references are dropped here.
  std::erase_if(lst, [](const engine::Ref<ADS_Enabled>& r) { return !r; });
  // A copy: a refresh never registers, but the list must not move under the loop either way.
  const std::vector<engine::Ref<ADS_Enabled>> all = lst;
  for (const auto& r : all)
    if (ADS_Enabled* b = r.get()) b->Refresh();
}

std::string ADS_Enabled::TimeLeftText(TimeSpan left) {
  // A wait already past is shown as 00:00:00. For example, 3725 s gives 3725 / 3600 = 1, 62 % 60 =
  // 2 and 3725 % 60 = 5, so "01:02:05".
  const int64_t total = std::max<int64_t>(left.ticks / TimeSpan::kTicksPerSecond, 0);
  const int64_t days = total / 86400;
  char buf[48];
  if (days > 0)
    std::snprintf(buf, sizeof buf, "%lld.%02d:%02d:%02d", static_cast<long long>(days), static_cast<int>(total / 3600 % 24),
                  static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60),
                  static_cast<int>(total % 60));
  return std::string(buf).substr(0, 8);
}

void ADS_Enabled::Start() {
  lst.push_back(engine::Ref<ADS_Enabled>(this));
  registered_ = true;
  Refresh();
}

void ADS_Enabled::OnEnable() {
  // The first refresh waits for Start, where the blocker registers.
  if (registered_) Refresh();
}

void ADS_Enabled::OnDisable() { counting_ = false; }

void ADS_Enabled::Refresh() {
  AdsShowPlane* plan = AdsShowPlane::Get();
  const DateTime now = engine::Clock::Now();
  adsCount = plan ? AdSchedule::StoredCount(plan->List) : 0;
  NextTime = plan ? AdSchedule::BlockedUntil(plan->List, now) : DateTime{};
  engine::GameObject* block = Block.get();
  if (!plan || plan->List.empty()) {
    // Nothing to offer: the control stays covered, without a count-down.
    if (block) block->SetActive(true);
    if (engine::Text* t = Timer.get()) t->text.clear();
    return;
  }
  if (NextTime > now) {
    if (block) block->SetActive(true);
    if (engine::Text* t = Timer.get()) t->text = TimeLeftText(NextTime - now);
    // The flag keeps repeated refreshes from starting a second count-down on the same blocker.
    if (!counting_ && gameObject()->activeInHierarchy()) {
      // Set before the routine starts, since its loop runs only while the flag is true.
      counting_ = true;
      StartRoutine(CountDown());
    }
  } else if (block) {
    block->SetActive(false);
  }
}

engine::Routine ADS_Enabled::CountDown() {
  // Real time: the menus may stand with the game clock stopped.
  while (counting_) {
    // NextTime is read anew on each pass, so a refresh that moves the block also moves a running
    // count-down.
    const TimeSpan left = NextTime - engine::Clock::Now();
    if (left.ticks <= 0) {
      // Cleared before Enable, which refreshes this blocker too and may need to start a new
      // count-down.
      counting_ = false;
      MyPlayerPrefs::SetString(PrefKeys::NextShowAds, PrefKeys::kDefaultNextShowAds);
      Enable();
      co_return;
    }
    if (engine::Text* t = Timer.get()) t->text = TimeLeftText(left);
    co_await engine::WaitForSecondsRealtime(1);
  }
}

void ADS_Enabled::describe(engine::Describer<ADS_Enabled>& d) {
  d.field("Block", &ADS_Enabled::Block, "overlay covering the control while breaks are blocked")
      .field("Timer", &ADS_Enabled::Timer, "time-left label on the overlay");
}

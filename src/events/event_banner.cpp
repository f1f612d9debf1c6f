/*
 * Decides at start whether the banner of a race series shows or removes itself. Decide keeps a
 * visit count and the index of the last win announced in the saved values, so each call can change
 * the next answer.
 */
#include "events/event_banner.h"

#include <algorithm>

#include "environment/my_player_prefs.h"
#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/storage/stores.h"
#include "race/tier_flags.h"

engine::DateTime BannerStart() { return engine::DateTime::Make(2019, 7, 19); }

namespace {
bool Won(int id) { return TierWon(id, RaceChallengetype::Easy); }
}  // namespace

bool JDMR_baner::Decide() {
  // Before the start date nothing is counted and `first` stays unspent.
  if (engine::Clock::Now() < BannerStart()) return false;
  if (first) {
    first = false;
    return false;
  }
  engine::KeyValueStore& store = engine::PrefsStore();
  int visits = store.GetInt("JDM_MM", 0);
  store.SetInt("JDM_MM", visits + 1);
  // The old count is compared, so the fourth counted visit shows the banner whatever has been won.
  if (visits == 3) return true;
  // Runs once per save: the highest won index is stored, so earlier wins are not announced one by
  // one.
  if (!store.HasKey("JDMBaner")) {
    store.SetInt("JDMBaner", 1);
    bool any = false;
    for (size_t i = 0; i < raceid.size(); ++i)
      if (Won(raceid[i])) {
        MyPlayerPrefs::SetInt("LastShowJDMR", static_cast<int>(i));
        any = true;
      }
    return any;
  }
  // A hand-edited value below -1 reads as "none shown yet".
  int last = std::max(-1, MyPlayerPrefs::GetInt("LastShowJDMR", -1));
  // With index 1 stored, only a win in race 2 shows the banner.
  size_t next = static_cast<size_t>(last + 1);
  if (next < raceid.size() && Won(raceid[next])) {
    MyPlayerPrefs::SetInt("LastShowJDMR", static_cast<int>(next));
    return true;
  }
  return false;
}

void JDMR_baner::Start() {
  if (Decide()) {
    if (Pnl) Pnl->SetActive(true);
  } else {
    close();
  }
}

void JDMR_baner::close() { engine::Destroy(gameObject()); }

void JDMR_baner::describe(engine::Describer<JDMR_baner>& d) {
  d.field("raceid", &JDMR_baner::raceid, "the series' races in order");
  d.field("Pnl", &JDMR_baner::Pnl, "the banner panel");
  d.method("close", &JDMR_baner::close);
}

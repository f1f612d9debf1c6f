/*
 * Works out whether a race button is locked from the saved tier flags, and sets its cups, locks
 * and click to match. Nothing is watched: a button shows the flags as they were at its last
 * Refresh, so whoever changes Challenge_ID, the blocker lists or the flags must call Refresh
 * afterwards. The click is bound by method name to either Reject or EventBtn, and both act through
 * the league page currently registered.
 */
#include "events/race_block.h"

#include "cars/game_manager.h"
#include "events/calendar.h"
#include "events/special_events.h"
#include "environment/my_player_prefs.h"
#include "platform/core/game_object.h"
#include "platform/scene/bound_event.h"
#include "platform/scene/describe.h"
#include "platform/ui/selectable.h"
#include "race/tier_flags.h"
#include "race/ui_timer.h"

// Replaces the button's list of calls with a single one, so binding again on each refresh does not
// stack up calls. The type and method are plain strings, so they must match the names used in
// RegisterEventsTypes and in that type's describe. A null button is ignored.
void BindClick(engine::Button* button, engine::GameObject* target, const std::string& typeName,
               const std::string& method, int arg, bool withArg) {
  if (!button) return;
  engine::PersistentCall c;
  c.target = engine::Ref<engine::GameObject>(target);
  c.typeName = typeName;
  c.method = method;
  if (withArg) c.arg = arg;
  button->onClick.calls.assign(1, c);
}

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->SetActive(on);
}
}  // namespace

// The two lists ask for different things: an id in Blockers needs just its Easy tier, while each
// suffix in StrBlokers needs its own flag to be exactly 1. A flag that was never saved reads as 0
// and locks the race. The first unmet entry decides.
bool RaceBlock::Locked() const {
  for (int id : Blockers)
    if (!TierWon(id, RaceChallengetype::Easy)) return true;
  for (const std::string& s : calendar::ParseSuffixList(StrBlokers))
    if (MyPlayerPrefs::GetInt("Challenge_" + s + "_Complete_state", 0) != 1) return true;
  return false;
}

void RaceBlock::Refresh() {
  bool easy = TierWon(Challenge_ID, RaceChallengetype::Easy);
  bool normal = TierWon(Challenge_ID, RaceChallengetype::Normal);
  bool hard = TierWon(Challenge_ID, RaceChallengetype::Hard);
  Show(CupEasy, easy);
  Show(CupNormal, normal);
  Show(CupHard, hard);
  bool locked = Locked();
  Show(LockEasy, locked);
  if (locked)
    if (UI_Timer* t = TimerLock.get()) t->gameObject()->SetActive(false);
  // The tier locks follow the tier below and not the lock of the race: with Easy won and Normal
  // not, LockNormal is hidden and LockHard is shown.
  Show(LockNormal, !easy);
  Show(LockHard, !normal);
  BindClick(gameObject()->GetComponent<engine::Button>(), gameObject(), "RaceBlock", locked ? "Reject" : "EventBtn");
}

void RaceBlock::Reject() {
  if (leagueSetup* l = leagueSetup::Current()) l->Reject();
}

// Plays the click sound here because the league page's EventBtn plays none. With no league page
// registered the sound is the whole effect.
void RaceBlock::EventBtn() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIui);
  if (leagueSetup* l = leagueSetup::Current()) l->EventBtn(Challenge_ID);
}

void RaceBlock::describe(engine::Describer<RaceBlock>& d) {
  d.field("Blockers", &RaceBlock::Blockers, "races whose Easy tier must be won first");
  d.field("StrBlokers", &RaceBlock::StrBlokers, "flag suffixes that must be set, \",\" between");
  d.field("LockEasy", &RaceBlock::LockEasy, "shown while the race is locked");
  d.field("LockNormal", &RaceBlock::LockNormal, "shown while Easy is not won");
  d.field("LockHard", &RaceBlock::LockHard, "shown while Normal is not won");
  d.field("Challenge_ID", &RaceBlock::Challenge_ID, "the race");
  d.field("CupEasy", &RaceBlock::CupEasy, "shown when Easy is won");
  d.field("CupNormal", &RaceBlock::CupNormal, "shown when Normal is won");
  d.field("CupHard", &RaceBlock::CupHard, "shown when Hard is won");
  d.field("TimerLock", &RaceBlock::TimerLock, "count-down to the day the race opens");
  d.method("Reject", &RaceBlock::Reject);
  d.method("EventBtn", &RaceBlock::EventBtn);
  d.method("Refresh", &RaceBlock::Refresh);
}

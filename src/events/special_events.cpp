/*
 * Runs the special-event card and the league pages that briefings are opened from.
 * SpecialEvents::Rebuild takes the day from the clock and the DayEvent table, clears old flags
 * when a new week calls for it, fills in the weekend buttons and marks, and binds the card's click
 * to the daily race, the weekend page or a reject sound. Update repeats this when the stored
 * moment passes. League and Special, inherited from EventMenu as statics, record which page and
 * which menu are current, and opening a briefing hides the menu it came from.
 */
#include "events/special_events.h"

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "events/challenge_setup.h"
#include "events/race_block.h"
#include "events/race_list.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "race/tier_flags.h"
#include "race/ui_timer.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->SetActive(on);
}

void ShowArt(UI_Timer* t, bool on) {
  if (t && t->Art) t->Art->SetActive(on);
}

// Returns an empty string for an id the catalogue does not hold, so labels can be built without a
// check.
std::string TitleOf(int id) {
  const RaceSetup* r = GameEnvironment::GetRaceByIdx(id);
  return r ? GameEnvironment::LocalText(r->Title) : std::string();
}

// Opens the briefing of `Idx` under `parent`, hiding `menu` while it is open.
void OpenBriefing(EventMenu& menu, int Idx, engine::Transform* parent) {
  const RaceSetup* race = GameEnvironment::GetRaceByIdx(Idx);
  // A race's own briefing template goes before the menu's default one. With neither, the function
  // returns before the menu is hidden, so the player is not left with an empty screen.
  engine::GameObject* pref = race && race->StartUI ? race->StartUI.get() : menu.ChallengePref.get();
  if (!pref) return;
  menu.ShowMenu(false);
  engine::GameObject* go = OpenPanel(pref, parent);
  if (!go) return;
  if (auto* b = go->GetComponentInChildren<ChallengeSetup>(true)) b->Challenge_ID = Idx;
}

}  // namespace

// --- league pages ---------------------------------------------------------------------------

leagueSetup* leagueSetup::Current() { return dynamic_cast<leagueSetup*>(League.get()); }

void leagueSetup::EventBtn(int Idx) { OpenBriefing(*this, Idx, &transform()); }

void leagueSetup::Reject() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIReject);
}

// Keeps one league page open at a time. Switching the old page off runs its OnDisable, which
// clears League, so the new reference is stored after that.
void leagueSetup::OnEnable() {
  if (EventMenu* other = League.get(); other && other != this) other->gameObject()->SetActive(false);
  League = engine::Ref<EventMenu>(this);
}

// League is cleared only while it still points here, as another page may have taken over. The
// content is shown again because a briefing may have hidden it, and the page would otherwise
// reopen empty.
void leagueSetup::OnDisable() {
  if (League.get() == this) League.reset();
  ShowMenu(true);
}

void leagueSetup::describe(engine::Describer<leagueSetup>& d) {
  d.field("Menu", &EventMenu::Menu, "the page's content, hidden while a briefing is open");
  d.field("ChallengePref", &EventMenu::ChallengePref, "default briefing template");
  d.field("LoadingPref", &EventMenu::LoadingPref, "loading screen template");
  d.field("RestrictionPref", &EventMenu::RestrictionPref, "restriction panel template");
  d.method("EventBtn", &leagueSetup::EventBtn);
  d.method("Reject", &leagueSetup::Reject);
  d.method("ShowRestriction", &EventMenu::ShowRestriction);
  d.method("HideRestriction", &EventMenu::HideRestriction);
}

// --- the special-event card -------------------------------------------------------------------

void SpecialEvents::Awake() { Instance = engine::Ref<SpecialEvents>(this); }

// Special can belong to another menu by now, so each reference is cleared only if it is this
// object.
void SpecialEvents::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  if (Special.get() == this) Special.reset();
}

// The built_ test keeps an unset rebuildAt_ from being used. Rebuild moves rebuildAt_ forward, so
// one passing of midnight leads to one rebuild and not one per frame.
void SpecialEvents::Update() {
  if (built_ && !(engine::Clock::Now() < rebuildAt_)) Rebuild();
}

void SpecialEvents::SetMarks(bool a, bool b, bool c) {
  Show(Compleet, a);
  Show(Compleet1, b);
  Show(Compleet2, c);
}

void SpecialEvents::Rebuild() {
  Instance = engine::Ref<SpecialEvents>(this);
  built_ = true;
  const engine::DateTime now = engine::Clock::Now();
  // Drops the fraction of a second: 09:15:30.8 is kept as 09:15:30.
  builtAt_ = {now.ticks - now.ticks % engine::TimeSpan::kTicksPerSecond};
  day_ = calendar::ComputeSpecialDay(now, DayEvent);
  // Before the calendar starts the next change is the start itself; after that it is the coming
  // midnight.
  rebuildAt_ = now < calendar::SpecialStart() ? calendar::SpecialStart() : calendar::NextMidnight(now);
  if (engine::Text* t = DayText.get()) t->text = GameEnvironment::LocalText(std::string("Ev.Day.") + calendar::DayName(now));
  // Brings the count-downs back to their normal look first, since an earlier build may have
  // stopped them or hidden their art.
  for (auto& r : timer) {
    if (UI_Timer* t = r.get()) {
      ShowArt(t, true);
      t->noStart = true;
      t->Stop = false;
    }
  }
  // Tested once whatever the count-downs: a week count from before the start would index the
  // table with a negative number.
  if (!day_.running) {
    Show(ComingSoon, true);
    for (auto& r : timer) {
      ShowArt(r.get(), false);
      if (UI_Timer* t = r.get()) t->Stop = true;
    }
    SetMarks(false, false, false);
    Show(CompleetALL, false);
    if (engine::Text* t = EventTitle.get()) t->text = GameEnvironment::LocalText("Ev.ComingSoon");
    // action_ mirrors the click bound on the next line and is what the report prints, so the two
    // must be changed together, here and in the branches below.
    action_ = "reject";
    BindClick(EventButton.get(), gameObject(), "SpecialEvents", "Reject");
    return;
  }
  Show(ComingSoon, false);
  for (auto& r : timer)
    if (UI_Timer* t = r.get()) t->SetEndTime(calendar::NextMidnight(now));

  // Has to run before the Refresh calls and TierWon tests below, or they would still show last
  // week's wins. cleared_ is never set back to false, so it tells whether any build of this object
  // did a reset.
  if (calendar::ApplySpecialWeekReset(day_, DayEvent)) cleared_ = true;

  const std::string fridayTitle = TitleOf(day_.weekend[0]);
  for (size_t k = 0; k < Weekends.size() && k < 3; ++k) {
    RaceBlock* b = Weekends[k].get();
    if (!b) continue;
    b->Challenge_ID = day_.weekend[k];
    // Each weekend race waits for the Easy tier of the race numbered just below it.
    if (k > 0) {
      // Makes sure entry 0 exists before it is overwritten, so repeated builds replace the blocker
      // and do not add more. With weekend races 40, 41 and 42, Saturday's button waits for 40 and
      // Sunday's for 41, while Friday's list is left as it was.
      if (b->Blockers.empty()) b->Blockers.push_back(0);
      b->Blockers[0] = b->Challenge_ID - 1;
    }
    b->Refresh();
  }
  // The three labels share Friday's title and differ in number: for races 40, 41 and 42 the second
  // one reads "#41" followed by the title of race 40.
  for (size_t k = 0; k < WeekendsName.size() && k < 3; ++k)
    if (engine::Text* t = WeekendsName[k].get()) t->text = engine::Format("#{0} {1}", day_.weekend[k], fridayTitle);

  bool marks[3];
  // The three marks change meaning with the day. On a weekday they are the Easy, Normal and Hard
  // tiers of one race; on the weekend each stands for the Hard tier of one of the three races.
  if (!day_.weekendDay()) {
    action_ = "race";
    BindClick(EventButton.get(), gameObject(), "SpecialEvents", "StartRace", day_.dayRace, true);
    if (engine::Text* t = EventTitle.get()) t->text = engine::Format("#{0} {1}", day_.dayRace, TitleOf(day_.dayRace));
    marks[0] = TierWon(day_.dayRace, RaceChallengetype::Easy);
    marks[1] = TierWon(day_.dayRace, RaceChallengetype::Normal);
    marks[2] = TierWon(day_.dayRace, RaceChallengetype::Hard);
  } else {
    action_ = "weekend";
    BindClick(EventButton.get(), gameObject(), "SpecialEvents", "ShowWeekend");
    if (engine::Text* t = EventTitle.get()) t->text = GameEnvironment::LocalText("Ev.Weekend") + ": " + fridayTitle;
    for (int k = 0; k < 3; ++k) marks[k] = TierWon(day_.weekend[k], RaceChallengetype::Hard);
  }
  SetMarks(marks[0], marks[1], marks[2]);
  bool all = marks[0] && marks[1] && marks[2];
  Show(CompleetALL, all);
  // Overrides the click bound above: with the three marks set there is nothing left to win, so the
  // card only plays the reject sound until a later build finds otherwise.
  if (all) {
    action_ = "reject";
    BindClick(EventButton.get(), gameObject(), "SpecialEvents", "Reject");
    for (auto& r : timer) ShowArt(r.get(), false);
  }
}

// Bound as the card's weekday click, with the day's race id as its argument.
void SpecialEvents::StartRace(int Idx) {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIui);
  // The briefing comes back to the menu it was opened from.
  Special = engine::Ref<EventMenu>(this);
  // The briefing goes beside the menu page and not inside it, because OpenBriefing hides that page
  // and would hide a child along with it.
  engine::GameObject* menu = Menu.get();
  OpenBriefing(*this, Idx, menu ? menu->transform().parent() : &transform());
}

// Does whatever the last Rebuild bound to the card's button, so it follows the day without a test
// of its own.
void SpecialEvents::BtnClick() {
  if (engine::Button* b = EventButton.get()) b->onClick.Invoke();
}

void SpecialEvents::Reject() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIReject);
}

void SpecialEvents::ShowWeekend() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIui);
  ShowMenu(false);
  Show(WeekendPage, true);
}

void SpecialEvents::ShowPro() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIui);
  ShowMenu(false);
  Show(ProPage, true);
}

// Closing the league page clears League through its OnDisable. Special is claimed again here
// because another menu may have registered in the meantime. Unlike Open, this does not rebuild the
// card.
void SpecialEvents::ShowMain() {
  if (leagueSetup* l = leagueSetup::Current()) l->gameObject()->SetActive(false);
  Special = engine::Ref<EventMenu>(this);
  ShowMenu(true);
}

// Rebuilds before the menu is shown, so the card appears with the current day and flags.
void SpecialEvents::Open() {
  Special = engine::Ref<EventMenu>(this);
  Rebuild();
  ShowMenu(true);
}

// Leaves no event page visible before ToMainMenu tells the layers above to bring the main menu
// back.
void SpecialEvents::Close() {
  if (leagueSetup* l = leagueSetup::Current()) l->gameObject()->SetActive(false);
  ShowMenu(false);
  RaceMenuLinks::ToMainMenu.Invoke();
}

// The EventMenu fields are listed again under this type, next to its own. Restriction is left out
// because it is filled at run time and not from data.
void SpecialEvents::describe(engine::Describer<SpecialEvents>& d) {
  d.field("Menu", &EventMenu::Menu, "the events page, hidden while a briefing is open");
  d.field("ChallengePref", &EventMenu::ChallengePref, "default briefing template");
  d.field("LoadingPref", &EventMenu::LoadingPref, "loading screen template");
  d.field("RestrictionPref", &EventMenu::RestrictionPref, "restriction panel template");
  d.field("timer", &SpecialEvents::timer, "count-downs to midnight");
  d.field("ComingSoon", &SpecialEvents::ComingSoon, "shown before the calendar begins");
  d.field("DayEvent", &SpecialEvents::DayEvent, "race ids, 7 a week, Monday first");
  d.field("Weekends", &SpecialEvents::Weekends, "the weekend's race buttons");
  d.field("WeekendsName", &SpecialEvents::WeekendsName, "their labels");
  d.field("Compleet", &SpecialEvents::Compleet, "first mark");
  d.field("Compleet1", &SpecialEvents::Compleet1, "second mark");
  d.field("Compleet2", &SpecialEvents::Compleet2, "third mark");
  d.field("CompleetALL", &SpecialEvents::CompleetALL, "all three marks set");
  d.field("EventButton", &SpecialEvents::EventButton, "the card's button");
  d.field("EventTitle", &SpecialEvents::EventTitle, "the card's title");
  d.field("DayText", &SpecialEvents::DayText, "the day's name");
  d.field("WeekendPage", &SpecialEvents::WeekendPage, "the weekend event's league page");
  d.field("ProPage", &SpecialEvents::ProPage, "the pro week's league page");
  // Reject, StartRace and ShowWeekend are also the names Rebuild gives to BindClick, so a rename
  // must be made in both places.
  d.method("Rebuild", &SpecialEvents::Rebuild);
  d.method("StartRace", &SpecialEvents::StartRace);
  d.method("BtnClick", &SpecialEvents::BtnClick);
  d.method("Reject", &SpecialEvents::Reject);
  d.method("ShowWeekend", &SpecialEvents::ShowWeekend);
  d.method("ShowPro", &SpecialEvents::ShowPro);
  d.method("ShowMain", &SpecialEvents::ShowMain);
  d.method("Open", &SpecialEvents::Open);
  d.method("Close", &SpecialEvents::Close);
}

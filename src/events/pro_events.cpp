/*
 * Builds the page of the fortnightly race chain from the clock and keeps it up to date. Rebuild
 * computes the week from the start date and the two race sets, then either shows the off-week look
 * or fills in buttons, locks, count-downs and cups. Update calls it again once the stored week has
 * ended. ProWeekSwitch drives the same path by moving startEvents and rebuilding at once.
 */
#include "events/pro_events.h"

#include <algorithm>

#include "environment/game_environment.h"
#include "events/challenge_setup.h"
#include "events/race_block.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/storage/stores.h"
#include "platform/ui/graphic.h"
#include "race/ui_timer.h"

using engine::DateTime;
using engine::TimeSpan;

// The check keeps a page that is destroyed late from clearing the reference of a newer page that
// has already taken its place.
void ProEvents::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

// Before the first build week_ holds no real end to compare with, hence the built_ test. The
// moment weekEnd itself already counts as the new week.
void ProEvents::Update() {
  if (built_ && !(engine::Clock::Now() < week_.weekEnd)) Rebuild();
}

int ProEvents::DaysShown() const {
  if (week_.state != calendar::ProWeek::State::Event) return 0;
  return static_cast<int>(std::min(Days.size(), week_.races.size()));
}

void ProEvents::OffWeekLook() {
  if (Pic && WeekPic.size() > 0) Pic->SetSprite(WeekPic[0]);
  if (ComingSoon) ComingSoon->SetActive(true);
  // The parent is hidden to take the whole count-down block away. When the parent is this page's
  // own object it is left on, since switching it off would close the page with it.
  for (auto& r : Timer) {
    UI_Timer* t = r.get();
    if (!t) continue;
    t->Stop = true;
    engine::Transform* p = t->transform().parent();
    if (p && p->gameObject() != gameObject()) p->gameObject()->SetActive(false);
  }
  for (auto& d : Days)
    if (RaceBlock* b = d.get()) b->gameObject()->SetActive(false);
}

void ProEvents::Rebuild() {
  built_ = true;
  const DateTime now = engine::Clock::Now();
  // ComputeProWeek takes exactly two sets, so a list with fewer entries is filled up with empty
  // strings.
  std::array<std::string, 2> sets{Race.size() > 0 ? Race[0] : "", Race.size() > 1 ? Race[1] : ""};
  week_ = calendar::ComputeProWeek(now, startEvents, sets);
  if (week_.state != calendar::ProWeek::State::Event) {
    OffWeekLook();
    return;
  }
  if (ComingSoon) ComingSoon->SetActive(false);
  // Undoes what OffWeekLook hid, since the same page object can pass from an off week into an
  // event week.
  for (auto& r : Timer) {
    UI_Timer* t = r.get();
    if (!t) continue;
    engine::Transform* p = t->transform().parent();
    if (p) p->gameObject()->SetActive(true);
    t->SetEndTime(week_.weekEnd);
  }
  if (Pic && static_cast<int>(WeekPic.size()) > week_.set) Pic->SetSprite(WeekPic[week_.set]);
  const int shown = DaysShown();
  // Must come before the buttons and cups are refreshed below, because they read the flags this
  // may clear.
  calendar::ApplyProWeekReset(week_, shown);
  const DateTime monday = week_.weekEnd - TimeSpan::FromDays(7);
  for (int i = 0; i < static_cast<int>(Days.size()); ++i) {
    RaceBlock* b = Days[i].get();
    if (!b) continue;
    b->gameObject()->SetActive(i < shown);
    if (i >= shown) continue;
    const int id = week_.races[i];
    // Switched on before Refresh, which hides this count-down on a locked race but never shows it
    // again. The day at index i opens i days after the week's start: index 2 gets the start plus 2
    // days.
    if (UI_Timer* t = b->TimerLock.get()) {
      t->gameObject()->SetActive(true);
      t->SetEndTime(monday + TimeSpan::FromDays(i));
    }
    b->Challenge_ID = id;
    const RaceSetup* race = GameEnvironment::GetRaceByIdx(id);
    // The picture sits on the button's "Pic" child when it has one, over the button's own colour.
    engine::Transform* picAt = b->transform().Find("Pic");
    engine::GameObject* picObj = picAt ? picAt->gameObject() : b->gameObject();
    if (auto* img = picObj->GetComponent<engine::Image>(); img && race) img->SetSprite(race->ButtonPic);
    if (auto* txt = b->gameObject()->GetComponentInChildren<engine::Text>(true))
      txt->text = engine::Format("#{0}  {1}", id, GameEnvironment::LocalText("Main.ProEvent"));
    // The first day waits for nothing. For a later one, if the race before it is 12 the list reads
    // "12,12_Normal,12_Hard", so the three tiers of race 12 must be won. It has to be set before
    // Refresh, which works out the lock from it.
    b->StrBlokers = i == 0 ? std::string() : engine::Format("{0},{0}_Normal,{0}_Hard", week_.races[i - 1]);
    b->Refresh();
    if (i < static_cast<int>(Caps.size()))
      if (RaceComplete* cup = Caps[i].get()) {
        cup->Challenge_ID = id;
        cup->gameObject()->SetActive(true);
        cup->Check();
      }
  }
  // A set with fewer races than there are cups leaves the tail over; with 5 days shown and 7 cups,
  // indexes 5 and 6 are hidden.
  for (int i = shown; i < static_cast<int>(Caps.size()); ++i)
    if (RaceComplete* cup = Caps[i].get()) cup->gameObject()->SetActive(false);
}

void ProEvents::describe(engine::Describer<ProEvents>& d) {
  d.field("Timer", &ProEvents::Timer, "count-downs to the end of the event week");
  d.field("Days", &ProEvents::Days, "one race button per event day");
  d.field("Caps", &ProEvents::Caps, "one cup marker per day");
  d.field("Race", &ProEvents::Race, "race sets 0 and 1, ids separated by \",\"");
  d.field("Pic", &ProEvents::Pic, "the event picture");
  d.field("WeekPic", &ProEvents::WeekPic, "pictures of set 0 and set 1");
  d.field("ComingSoon", &ProEvents::ComingSoon, "shown in weeks without an event");
  d.method("Rebuild", &ProEvents::Rebuild);
}

// Remembers the start date before the first switch, so SwitchWeek has a value to return to. A page
// set in the scene data is preferred to the registered one.
void ProWeekSwitch::Start() {
  if (ProEvents* p = ev.get()) st = p->startEvents;
  else if (ProEvents* q = ProEvents::Instance.get()) {
    ev = engine::Ref<ProEvents>(q);
    st = q->startEvents;
  }
}

// Toggles between st and st minus 14 days: the first call moves back, the second restores st. Any
// other start date also goes to st.
void ProWeekSwitch::SwitchWeek() {
  ProEvents* p = ev.get();
  if (!p) return;
  p->startEvents = p->startEvents == st ? st - TimeSpan::FromDays(14) : st;
  // Kept for the record only; nothing reads it.
  engine::PrefsStore().SetString("startEvents", std::to_string(p->startEvents.ticks));
  p->Rebuild();
}

void ProWeekSwitch::describe(engine::Describer<ProWeekSwitch>& d) {
  d.field("ev", &ProWeekSwitch::ev, "the pro events");
  d.method("SwitchWeek", &ProWeekSwitch::SwitchWeek);
}

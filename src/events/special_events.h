// The calendar's event menus: the special-event card (a daily race Monday to Thursday, the
// weekend event Friday to Sunday, from a weekly table that repeats) and the league pages the
// weekend and pro races are listed on. Built when the garage starts, when the window gets its
// focus back and when the day's count-down ends at midnight, so a session left open overnight
// moves on by itself.
#pragma once

#include <string>
#include <vector>

#include "events/calendar.h"
#include "events/event_links.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class RaceBlock;
class UI_Timer;

// A page of race buttons (the weekend event, the pro week). One is shown at a time.
class leagueSetup : public EventMenu {
 public:
  // The league page registered, if any.
  static leagueSetup* Current();

  // Opens the briefing of race `Idx` on this page (no sound: the race button played it).
  void EventBtn(int Idx);
  void Reject();

  void OnEnable() override;
  void OnDisable() override;
  static void describe(engine::Describer<leagueSetup>& d);
};

class SpecialEvents : public EventMenu {
 public:
  static inline engine::Ref<SpecialEvents> Instance;

  std::vector<engine::Ref<UI_Timer>> timer;  // time left in the day
  engine::Ref<engine::GameObject> ComingSoon;  // shown before the calendar begins
  std::vector<int> DayEvent;  // race ids, 7 a week (Monday … Sunday), weeks one after the other
  std::vector<engine::Ref<RaceBlock>> Weekends;      // Friday, Saturday, Sunday
  std::vector<engine::Ref<engine::Text>> WeekendsName;  // their labels
  engine::Ref<engine::GameObject> Compleet, Compleet1, Compleet2;  // the three marks
  engine::Ref<engine::GameObject> CompleetALL;  // all three set
  engine::Ref<engine::Button> EventButton;  // the card's button, its click rebuilt by the day
  engine::Ref<engine::Text> EventTitle;     // the day's race or the weekend event
  engine::Ref<engine::Text> DayText;        // the day's name
  engine::Ref<engine::GameObject> WeekendPage;  // the weekend event's league page
  engine::Ref<engine::GameObject> ProPage;      // the pro week's league page

  // Where the calendar stood at the last build, and whether a build of this process cleared the
  // week's flags.
  const calendar::SpecialDay& day() const { return day_; }
  engine::DateTime builtAt() const { return builtAt_; }
  bool built() const { return built_; }
  bool cleared() const { return cleared_; }
  // What the card's click does now: "race", "weekend" or "reject".
  const std::string& action() const { return action_; }

  void Rebuild();
  void StartRace(int Idx);
  void BtnClick();
  void Reject();
  // The card's weekend click: the weekend page instead of the menu.
  void ShowWeekend();
  void ShowPro();
  // Back from a league page to the menu.
  void ShowMain();
  void Open();
  void Close();

  void Awake() override;
  void Start() override { Rebuild(); }
  // The day's count-down does not tick while the page is closed, so the page itself watches
  // for the moment it ends (midnight, or the calendar's start).
  void Update() override;
  void OnApplicationPause(bool) override { Rebuild(); }
  void OnApplicationFocus(bool focused) override {
    if (focused) Rebuild();
  }
  void OnDestroy() override;
  static void describe(engine::Describer<SpecialEvents>& d);

 private:
  void SetMarks(bool a, bool b, bool c);
  calendar::SpecialDay day_;
  engine::DateTime builtAt_;
  engine::DateTime rebuildAt_;
  bool built_ = false;
  bool cleared_ = false;
  std::string action_ = "reject";
};

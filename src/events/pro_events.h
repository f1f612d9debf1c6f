// The pro events: a daily race chain that runs every other week, alternating between two race
// sets (set 0, off, set 1, off). Each day opens once every tier of the day before is won; a new
// event week clears the week's flags once. Built when the garage starts and again when the
// window gets its focus back or the week's count-down ends.
#pragma once

#include <string>
#include <vector>

#include "events/calendar.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Image;
}  // namespace engine

class RaceBlock;
class RaceComplete;
class UI_Timer;

class ProEvents : public engine::Component {
 public:
  static inline engine::Ref<ProEvents> Instance;

  std::vector<engine::Ref<UI_Timer>> Timer;  // time left in the event week
  std::vector<engine::Ref<RaceBlock>> Days;  // one button per event day
  std::vector<engine::Ref<RaceComplete>> Caps;  // one cup marker per day
  std::vector<std::string> Race{"", ""};  // the two race sets, ids separated by ","
  engine::Ref<engine::Image> Pic;         // the event picture
  std::vector<std::string> WeekPic{"", ""};  // pictures of set 0 and set 1
  engine::Ref<engine::GameObject> ComingSoon;  // shown in weeks without an event
  engine::DateTime startEvents = calendar::ProStart();  // local

  const calendar::ProWeek& week() const { return week_; }
  bool built() const { return built_; }
  // Days shown this week (a set shorter than `Days` hides the rest).
  int DaysShown() const;

  void Rebuild();

  void Awake() override { Instance = engine::Ref<ProEvents>(this); }
  void Start() override { Rebuild(); }
  // The week's count-down does not tick while the page is closed: the page watches its end.
  void Update() override;
  void OnApplicationFocus(bool focused) override {
    if (focused) Rebuild();
  }
  void OnDestroy() override;
  static void describe(engine::Describer<ProEvents>& d);

 private:
  void OffWeekLook();
  calendar::ProWeek week_;
  bool built_ = false;
};

// A switch for testers: moves the pro calendar's start 14 days back (the other set, or an off
// week turned on) and back again.
class ProWeekSwitch : public engine::Component {
 public:
  engine::DateTime st;            // the start as it was when the switch started
  engine::Ref<ProEvents> ev;      // the pro events of the scene

  void SwitchWeek();
  void Start() override;
  static void describe(engine::Describer<ProWeekSwitch>& d);
};

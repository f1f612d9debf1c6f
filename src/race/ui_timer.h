// A count-down display of the menus: counts wall-clock time to an end moment, writes what is left
// into one text or into hour, minute and second texts, blinks objects while running and raises
// its end event at zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/scene/bound_event.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

class UI_Timer : public engine::Component {
 public:
  std::string TimerName;                 // label for the scene data
  engine::Ref<engine::Text> TimeString;  // the whole time in one text
  engine::Ref<engine::GameObject> Art;   // decoration the owners show or hide
  int Hours = 0, Minutes = 0, Seconds = 0;  // duration of a self-start
  bool sec = true;                       // show seconds; without them minutes round up
  bool DelOnEnd = false;                 // destroy the object at zero
  engine::Ref<engine::Text> TimeH, TimeM, TimeS;  // used when TimeString is absent
  std::vector<engine::Ref<engine::GameObject>> blink;  // toggled twice a second while running
  std::string ZeroTime;                  // shown at zero
  engine::BoundEvent EndCount;           // raised at zero when the scene set listeners
  bool noStart = false;                  // the owner gives the end moment
  engine::DateTime _endTime;             // local wall-clock time
  engine::TimeSpan _time;                // left, refreshed every frame
  bool Stop = false;                     // counting ended or halted

  int64_t EndTime() const { return _endTime.ticks; }
  void EndTime(int64_t ticks) { _endTime.ticks = ticks; }
  void SetEndTime(engine::DateTime st);
  int TotalMinutes() const { return static_cast<int>(_time.TotalMinutes()); }
  void ReStart(engine::TimeSpan st);
  void ReStart(int hh, int mm, int ss);
  void ReStart();
  void Done();

  // The text for `t` left: "hh:mm:ss" or "hh:mm", with "<days> d " in front from one day on.
  static std::string Format(engine::TimeSpan t, bool withSeconds);

  void OnEnable() override;
  void Start() override;
  void Update() override;
  static void describe(engine::Describer<UI_Timer>& d);

 private:
  void SelfStart();
  void Show();
  void StartBlinking();
  engine::Routine Blink();
  engine::RoutineId blinkId_;
  bool started_ = false;
};

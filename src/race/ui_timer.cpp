/*
 * Counts down to a fixed end moment and shows what is left in one text or in separate hour, minute
 * and second texts. The end comes from Hours, Minutes and Seconds through SelfStart, or from an
 * owner through SetEndTime, which sets noStart so that SelfStart leaves it alone. Update works out
 * the remainder from the clock, shows it and calls Done when nothing is left.
 */
#include "race/ui_timer.h"

#include <cstdio>

#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

using engine::Describer;

namespace {
struct Parts {
  int d, h, m, s;
};
// Days, hours (0-23), minutes and seconds of `t`; without seconds a started minute counts whole.
Parts Split(engine::TimeSpan t, bool withSeconds) {
  Parts p{t.Days(), t.Hours(), t.Minutes(), t.Seconds()};
  // Rounding up keeps a running timer from reading 00:00 in its last minute: 20 s shows 00:01, and
  // 1:59:20 carries into the hour as 02:00.
  if (!withSeconds && p.s != 0) {
    if (p.m == 59) {
      p.m = 0;
      p.h += 1;
    } else {
      p.m += 1;
    }
  }
  return p;
}
std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
}  // namespace

std::string UI_Timer::Format(engine::TimeSpan t, bool withSeconds) {
  Parts p = Split(t, withSeconds);
  std::string clock = Two(p.h) + ":" + Two(p.m);
  if (withSeconds) clock += ":" + Two(p.s);
  // 26 hours reads "1 d 02:00:00"; below one day the prefix is left out.
  if (t.TotalDays() >= 1) return std::to_string(p.d) + " d " + clock;
  return clock;
}

void UI_Timer::SetEndTime(engine::DateTime st) {
  _endTime = st;
  noStart = true;
  Stop = false;
}

void UI_Timer::ReStart(engine::TimeSpan st) {
  const int64_t T = st.ticks / engine::TimeSpan::kTicksPerSecond;
  // 3725 s splits into 1, 2 and 5. Fractions of a second are dropped and days fold into Hours, so
  // a day and two hours gives 26.
  Hours = static_cast<int>(T / 3600);
  Minutes = static_cast<int>(T / 60 - 60 * Hours);
  Seconds = static_cast<int>(T % 60);
  Stop = false;
  SelfStart();
}

void UI_Timer::ReStart(int hh, int mm, int ss) { ReStart(engine::TimeSpan::Make(0, hh, mm, ss)); }

void UI_Timer::ReStart() { SelfStart(); }

void UI_Timer::SelfStart() {
  // A ReStart after SetEndTime ends here too, so the owner's end moment stands.
  if (noStart) return;
  if (ZeroTime.empty()) ZeroTime = sec ? "00:00:00" : "00:00";
  if (engine::Text* t = TimeString.get()) t->text = ZeroTime;
  _endTime = engine::Clock::Now() + engine::TimeSpan::Make(0, Hours, Minutes, Seconds);
  _time = _endTime - engine::Clock::Now();
  Show();
  // Without stopping the earlier routine, a restart would leave two of them toggling the same
  // objects.
  if (blinkId_.id) StopRoutine(blinkId_);
  blinkId_ = {};
  if (!blink.empty()) StartBlinking();
}

void UI_Timer::Show() {
  if (engine::Text* t = TimeString.get()) {
    t->text = Format(_time, sec);
    return;
  }
  Parts p = Split(_time, sec);
  if (engine::Text* t = TimeH.get()) t->text = Two(p.h);
  if (engine::Text* t = TimeM.get()) t->text = Two(p.m);
  if (engine::Text* t = TimeS.get()) t->text = Two(p.s);
}

void UI_Timer::Done() {
  // Set first, so that Update does not come back here on the next frame.
  Stop = true;
  if (EndCount.GetPersistentEventCount() > 0) EndCount.Invoke();
  if (engine::Text* t = TimeString.get()) {
    t->text = ZeroTime;
  } else {
    for (auto* r : {&TimeH, &TimeM, &TimeS})
      if (engine::Text* t = r->get()) t->text = "00";
  }
  if (!blink.empty()) {
    if (blinkId_.id) StopRoutine(blinkId_);
    blinkId_ = {};
    // Blinking can be cut off while the objects are hidden, so they are left switched on.
    for (auto& b : blink)
      if (engine::GameObject* g = b.get()) g->SetActive(true);
  }
  if (DelOnEnd) engine::Destroy(gameObject());
}

// started_ holds back an enabling that comes before Start, as SelfStart begins the blinking itself
// and two routines would run.
void UI_Timer::OnEnable() {
  // Deactivation ended the blinking routine; it picks up again with the object.
  if (started_ && !blink.empty()) StartBlinking();
}

void UI_Timer::Start() {
  started_ = true;
  SelfStart();
}

void UI_Timer::Update() {
  if (Stop) return;
  // Taken afresh from the end moment, not reduced frame by frame, so slow or skipped frames add no
  // drift.
  _time = _endTime - engine::Clock::Now();
  Show();
  // Comes after Show, so the zero text replaces a remainder that has already passed zero.
  if (_time.ticks <= 0) Done();
}

void UI_Timer::StartBlinking() { blinkId_ = StartRoutine(Blink()); }

engine::Routine UI_Timer::Blink() {
  // While Stop is false each object flips every half second of real time. Once it is true, visible
  // objects stay on and hidden ones come back.
  while (true) {
    co_await engine::WaitForSecondsRealtime(0.5f);
    for (auto& b : blink)
      if (engine::GameObject* g = b.get()) g->SetActive(g->activeSelf() ? Stop : true);
  }
}

void UI_Timer::describe(Describer<UI_Timer>& d) {
  d.field("TimerName", &UI_Timer::TimerName, "label, no behaviour");
  d.field("TimeString", &UI_Timer::TimeString, "text for the whole time");
  d.field("Art", &UI_Timer::Art, "decoration the owner shows or hides");
  d.field("Hours", &UI_Timer::Hours, "h of a self-start");
  d.field("Minutes", &UI_Timer::Minutes, "min of a self-start");
  d.field("Seconds", &UI_Timer::Seconds, "s of a self-start");
  d.field("sec", &UI_Timer::sec, "show seconds (true)");
  d.field("DelOnEnd", &UI_Timer::DelOnEnd, "destroy the object at zero");
  d.field("TimeH", &UI_Timer::TimeH, "hour text, when TimeString is absent");
  d.field("TimeM", &UI_Timer::TimeM, "minute text");
  d.field("TimeS", &UI_Timer::TimeS, "second text");
  d.field("blink", &UI_Timer::blink, "objects blinking while running");
  d.field("ZeroTime", &UI_Timer::ZeroTime, "text at zero");
  d.field("EndCount", &UI_Timer::EndCount, "raised at zero");
  d.field("noStart", &UI_Timer::noStart, "the owner gives the end moment");
  d.method("ReStart", static_cast<void (UI_Timer::*)()>(&UI_Timer::ReStart));
  d.method("Done", &UI_Timer::Done);
}

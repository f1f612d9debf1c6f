/*
 * Turns the state the two event pages hold after their last build into one line of JSON, joined by
 * hand from strings. It only reads: the pages are passed as const pointers, and a null one is
 * written as null. The special card is read from its calendar day and from which mark objects are
 * switched on, the pro page from its week and the lock state of its buttons.
 */
#include "events/events_report.h"

#include "events/pro_events.h"
#include "events/race_block.h"
#include "events/special_events.h"
#include "platform/core/game_object.h"

namespace {

// Nothing is escaped, so the text must hold no quote or backslash.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }  // our own plain words only

std::string SpecialJson(const SpecialEvents& s) {
  const calendar::SpecialDay& d = s.day();
  auto on = [](const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf() ? "1" : "0"; };
  std::string out = "{\"state\": " + Quote(d.running ? "running" : "coming-soon");
  out += ", \"week\": " + std::to_string(d.g) + ", \"cycle\": " + std::to_string(d.c);
  out += ", \"day\": " + Quote(calendar::DayName(s.builtAt()));
  out += ", \"action\": " + Quote(s.action());
  // A negative dayRace means no daily race, so it is written as null, as it is before the calendar
  // runs.
  out += ", \"race\": " + (d.running && d.dayRace >= 0 ? std::to_string(d.dayRace) : std::string("null"));
  out += ", \"weekend\": [";
  if (d.running)
    out += std::to_string(d.weekend[0]) + ", " + std::to_string(d.weekend[1]) + ", " + std::to_string(d.weekend[2]);
  out += "], \"marks\": [" + std::string(on(s.Compleet)) + ", " + on(s.Compleet1) + ", " + on(s.Compleet2) + "]";
  out += std::string(", \"cleared\": ") + (s.cleared() ? "true" : "false") + "}";
  return out;
}

std::string ProJson(const ProEvents& p) {
  const calendar::ProWeek& w = p.week();
  std::string out = "{\"state\": " + Quote(calendar::StateName(w.state));
  out += ", \"week\": " + std::to_string(w.a) + ", \"set\": " + std::to_string(w.set) + ", \"days\": [";
  // DaysShown is bounded by both Days and the week's races, so indexing either by i stays in
  // range; in an off week it is 0 and the list comes out empty.
  int shown = p.DaysShown();
  for (int i = 0; i < shown; ++i) {
    const RaceBlock* b = p.Days[i].get();
    if (i) out += ", ";
    out += "{\"race\": " + std::to_string(w.races[i]) + ", \"locked\": " + (b && b->Locked() ? "true" : "false") + "}";
  }
  return out + "]}";
}

}  // namespace

std::string EventsReportJson(const SpecialEvents* special, const ProEvents* pro) {
  engine::DateTime at = special ? special->builtAt() : engine::Clock::Now();
  std::string out = "{\"now\": " + Quote(at.ToString());
  out += ", \"special\": " + (special ? SpecialJson(*special) : std::string("null"));
  out += ", \"pro\": " + (pro ? ProJson(*pro) : std::string("null"));
  return out + "}";
}

// The calendar of the special and pro events, as plain functions of the local date and time, so
// every rule can be checked for any day without a scene. Days and weeks are counted from local
// calendar dates (the clock's local ticks), never through UTC or week-of-year: a year boundary or
// a daylight-saving night at Monday 00:00 lands on the right day.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/time.h"

namespace calendar {

// Monday 4 December 2017, 00:00 local: week 1 of the special events.
engine::DateTime SpecialStart();
// Monday 28 January 2019, 00:00 local: week 0 of the pro events.
engine::DateTime ProStart();

// The local calendar day of `t` as a day count (0001-01-01 is 0).
int64_t DayNumber(engine::DateTime t);
// 0 Monday … 6 Sunday.
int WeekdayIndex(engine::DateTime t);
// Tomorrow 00:00.
engine::DateTime NextMidnight(engine::DateTime now);
// The coming Monday 00:00, never today.
engine::DateTime WeekEnd(engine::DateTime now);
// "Monday" … "Sunday".
const char* DayName(engine::DateTime t);

// Where the special events stand on one day.
struct SpecialDay {
  bool running = false;  // false: before the start, or a table without a whole week
  int g = 0;             // weeks since the start + 1 (the first week is 1)
  int weeks = 0;         // W: whole weeks in the table
  int c = 0;             // the table's week in use, 1 … W
  int weekday = 0;       // 0 Monday … 6 Sunday
  int dayRace = -1;      // Monday to Thursday: the day's race; else -1
  std::array<int, 3> weekend{-1, -1, -1};  // Friday, Saturday, Sunday races of week c
  bool weekendDay() const { return weekday >= 4; }
};
SpecialDay ComputeSpecialDay(engine::DateTime now, const std::vector<int>& dayEvent);

// Clears the three completion flags of week c's seven races when a new week has begun, and
// remembers it in "CurrentWeek" (c) and "CurrentWeekNo" (g). A new week is a week count above
// the stored one; without "CurrentWeekNo" (an older save), a c other than "CurrentWeek". So a
// return after whole cycles of the table clears, and a clock moved back never clears again.
// True when it cleared. Touches nothing when the events are not running.
bool ApplySpecialWeekReset(const SpecialDay& day, const std::vector<int>& dayEvent);

// Where the pro events stand in one week.
struct ProWeek {
  enum class State { BeforeStart, Off, Event };
  State state = State::BeforeStart;
  int a = 0;        // whole weeks since the start
  int set = 0;      // race set of an event week (0 also before the start and in off weeks)
  std::vector<int> races;  // the set's race ids, in day order
  engine::DateTime weekEnd;  // the coming Monday 00:00
};
ProWeek ComputeProWeek(engine::DateTime now, engine::DateTime start, const std::array<std::string, 2>& sets);

// Race ids of a "," list; blank and non-numeric entries are skipped.
std::vector<int> ParseIdList(const std::string& list);
// Flag suffixes of a "," list, trimmed; blank entries are skipped (an empty one would name
// "Challenge__Complete_state", which nothing sets, and lock a race for ever).
std::vector<std::string> ParseSuffixList(const std::string& list);

// In a new event week (a other than "ProWeek"), stores a and clears the flags of the week's
// races, both straight in the save store as the pro events always have. True when it cleared.
bool ApplyProWeekReset(const ProWeek& week, int days);

const char* StateName(ProWeek::State s);  // "before-start", "off", "event"

}  // namespace calendar

/*
 * Works out from a given date which special-event week and Pro week apply and which races they
 * hold, and clears the races' completion flags when a new week begins. The Compute functions take
 * the time and tables as arguments and return a plain result. The Apply functions take that result
 * and compare it with the week number kept in the preferences. They reset flags only when it
 * counts as new, then store it, so a second call in the same week changes nothing.
 */
#include "events/calendar.h"

#include <cctype>
#include <cstdlib>

#include "environment/my_player_prefs.h"
#include "platform/core/log.h"
#include "platform/storage/stores.h"
#include "race/tier_flags.h"

using engine::DateTime;
using engine::TimeSpan;
using engine::Log;

namespace calendar {

namespace {

constexpr RaceChallengetype kTiers[] = {RaceChallengetype::Easy, RaceChallengetype::Normal,
                                        RaceChallengetype::Hard};

// Floor division: the days before a start give negative weeks, never week 0 twice.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Empty pieces are dropped, so "3, ,5," gives just "3" and "5".
std::vector<std::string> SplitTrimmed(const std::string& list) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    std::string piece = Trim(list.substr(from, comma - from));
    if (!piece.empty()) out.push_back(piece);
    from = comma + 1;
  }
  return out;
}

}  // namespace

// This date and the Pro start are both Mondays. Weeks are counted as days since the start divided
// by 7, so a start on another weekday would move the week change away from Monday.
DateTime SpecialStart() { return DateTime::Make(2017, 12, 4); }
DateTime ProStart() { return DateTime::Make(2019, 1, 28); }

int64_t DayNumber(DateTime t) { return FloorDiv(t.ticks, TimeSpan::kTicksPerDay); }

// Turns a week counted from Sunday into one counted from Monday: Sunday goes from 0 to 6, Monday
// from 1 to 0.
int WeekdayIndex(DateTime t) { return static_cast<int>((static_cast<int>(t.dayOfWeek()) + 6) % 7); }

// At exactly midnight this gives the following midnight, not `now` itself.
DateTime NextMidnight(DateTime now) { return {(DayNumber(now) + 1) * TimeSpan::kTicksPerDay}; }

// The midnight that opens next Monday: a Wednesday (index 2) adds 5 days, a Monday adds the full
// 7.
DateTime WeekEnd(DateTime now) {
  return {(DayNumber(now) + 7 - WeekdayIndex(now)) * TimeSpan::kTicksPerDay};
}

const char* DayName(DateTime t) {
  static const char* names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  return names[WeekdayIndex(t)];
}

// The table holds seven entries a week: four races for Monday to Thursday, then three for the
// weekend. Entries beyond the last whole week are ignored, and from Friday on dayRace keeps its
// default.
SpecialDay ComputeSpecialDay(DateTime now, const std::vector<int>& dayEvent) {
  SpecialDay d;
  d.weekday = WeekdayIndex(now);
  d.weeks = static_cast<int>(dayEvent.size() / 7);
  if (now < SpecialStart()) return d;
  if (d.weeks == 0) {
    // A table without a whole week has no current week; the menu says "coming soon".
    static bool logged = false;
    if (!logged) Log::Warning("Special events: the day table holds {0} entries, less than a week", static_cast<int>(dayEvent.size()));
    logged = true;
    return d;
  }
  d.running = true;
  // g counts weeks from 1 without end, while c repeats through 1 to weeks. With a three-week
  // table, day 14 gives g = 3 and c = 3 (the remainder 0 is replaced), and day 21 gives g = 4 and
  // c = 1.
  d.g = static_cast<int>((DayNumber(now) - DayNumber(SpecialStart())) / 7) + 1;
  d.c = d.g % d.weeks;
  if (d.c == 0) d.c = d.weeks;
  size_t base = static_cast<size_t>(7 * (d.c - 1));
  if (d.weekday < 4) d.dayRace = dayEvent[base + d.weekday];
  for (int k = 0; k < 3; ++k) d.weekend[k] = dayEvent[base + 4 + k];
  return d;
}

bool ApplySpecialWeekReset(const SpecialDay& day, const std::vector<int>& dayEvent) {
  if (!day.running) return false;
  bool fresh;
  // Saves without the running count can only be compared by table week. The default -1 never
  // equals c, which is at least 1, so a save with neither key starts a new week. With the count, a
  // clock set back clears nothing.
  if (MyPlayerPrefs::HasKey("CurrentWeekNo"))
    fresh = day.g > MyPlayerPrefs::GetInt("CurrentWeekNo", 0);
  else
    fresh = day.c != MyPlayerPrefs::GetInt("CurrentWeek", -1);
  if (!fresh) {
    // An older save learns the week count here, so the next new week is told by it.
    if (!MyPlayerPrefs::HasKey("CurrentWeekNo")) MyPlayerPrefs::SetInt("CurrentWeekNo", day.g);
    return false;
  }
  size_t base = static_cast<size_t>(7 * (day.c - 1));
  for (size_t i = base; i < base + 7 && i < dayEvent.size(); ++i)
    for (RaceChallengetype t : kTiers) MyPlayerPrefs::SetInt(CompletionKey(dayEvent[i], t), 0);
  MyPlayerPrefs::SetInt("CurrentWeek", day.c);
  MyPlayerPrefs::SetInt("CurrentWeekNo", day.g);
  Log::Info("Special events: week {0} (table week {1}) begins; its flags are cleared", day.g, day.c);
  return true;
}

std::vector<int> ParseIdList(const std::string& list) {
  std::vector<int> out;
  for (const std::string& piece : SplitTrimmed(list)) {
    char* end = nullptr;
    long v = std::strtol(piece.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12a" is refused by the end check; a
    // number too large for long comes back as the largest long and fails the range check.
    if (*end != '\0' || v < 0 || v > 1'000'000) {
      Log::Warning("Race list \"{0}\": \"{1}\" is not a race number; skipped", list, piece);
      continue;
    }
    out.push_back(static_cast<int>(v));
  }
  return out;
}

std::vector<std::string> ParseSuffixList(const std::string& list) { return SplitTrimmed(list); }

ProWeek ComputeProWeek(DateTime now, DateTime start, const std::array<std::string, 2>& sets) {
  ProWeek w;
  w.weekEnd = WeekEnd(now);
  // The comparison is strict, so the exact start instant still counts as before the start. weekEnd
  // is already filled in by then.
  if (!(start < now)) return w;
  // Event and off weeks alternate, and so do the sets: week 0 uses set 0, week 1 is off, week 2
  // uses set 1, week 3 is off, week 4 is back to set 0.
  w.a = static_cast<int>((DayNumber(now) - DayNumber(start)) / 7);
  if (w.a % 2 == 1) {
    w.state = ProWeek::State::Off;
    return w;
  }
  w.state = ProWeek::State::Event;
  w.set = (w.a / 2) % 2 == 1 ? 1 : 0;
  w.races = ParseIdList(sets[w.set]);
  return w;
}

bool ApplyProWeekReset(const ProWeek& week, int days) {
  if (week.state != ProWeek::State::Event) return false;
  engine::KeyValueStore& store = engine::PrefsStore();
  // Any different number counts as new, including an earlier one.
  if (store.GetInt("ProWeek", -1) == week.a) return false;
  store.SetInt("ProWeek", week.a);
  // Clears at most `days` races, or fewer when the list is shorter.
  for (int i = 0; i < days && i < static_cast<int>(week.races.size()); ++i)
    for (RaceChallengetype t : kTiers) store.SetInt(CompletionKey(week.races[i], t), 0);
  Log::Info("Pro events: week {0} (set {1}) begins; its flags are cleared", week.a, week.set);
  return true;
}

const char* StateName(ProWeek::State s) {
  switch (s) {
    case ProWeek::State::BeforeStart: return "before-start";
    case ProWeek::State::Off: return "off";
    case ProWeek::State::Event: return "event";
  }
  return "?";
}

}  // namespace calendar

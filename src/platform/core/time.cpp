/*
 * Resets the frame clock and converts between calendar dates and 100 ns ticks counted from
 * 0001-01-01. The day-count helpers work from 1970, so callers shift by kDaysYear1To1970 on the
 * way in and out. Clock reads the system time unless Set has pinned it, in which case both Now and
 * UtcNow run from the pinned moment.
 */
#include "platform/core/time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0;
  time = unscaledTime = fixedTime = 0;
  timeScale = 1;
  fixedDeltaTime = 1.f / 120.f;
  maximumDeltaTime = 1.f / 3.f;
  frameCount = 0;
  realtimeSinceStartup = 0;
}

namespace {
// Days from 0001-01-01 in the proleptic Gregorian calendar (after H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the very end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The month term gives the days before a month, counted from 1 March: for May, (153 * 2 + 2) / 5
  // = 61, which is March's 31 plus April's 30.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;  // days since 1970-01-01
}
constexpr int64_t kDaysYear1To1970 = 719162;

void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 1460, the leap day closing the fourth
  // year, gives 1459 / 365 = 3 and so stays in that year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month term above: day 61 gives 307 / 153 = 2, which becomes May, while day 60
  // still gives 1, April.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yy + (m <= 2));
}

bool gPinned = false;
DateTime gPinnedAt;
double gPinnedRealtime = 0;

DateTime FromUnixSeconds(int64_t secs, int64_t nanos) {
  return {(secs + kDaysYear1To1970 * 86400) * TimeSpan::kTicksPerSecond + nanos / 100};
}
}  // namespace

// The time parts are simply added up, so hour 24 gives midnight of the following day.
DateTime DateTime::Make(int year, int month, int day, int hour, int minute, int second, int ms) {
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysYear1To1970;
  int64_t secs = days * 86400 + hour * 3600LL + minute * 60LL + second;
  return {secs * TimeSpan::kTicksPerSecond + ms * 10'000LL};
}

int DateTime::year() const {
  int y; unsigned m, d;
  CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysYear1To1970, y, m, d);
  return y;
}
int DateTime::month() const {
  int y; unsigned m, d;
  CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysYear1To1970, y, m, d);
  return static_cast<int>(m);
}
int DateTime::day() const {
  int y; unsigned m, d;
  CivilFromDays(ticks / TimeSpan::kTicksPerDay - kDaysYear1To1970, y, m, d);
  return static_cast<int>(d);
}
// Day 0 maps to 1, so the enum has to number Monday 1 and Sunday 0.
DayOfWeek DateTime::dayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<DayOfWeek>((ticks / TimeSpan::kTicksPerDay + 1) % 7);
}
int DateTime::dayOfYear() const {
  return static_cast<int>((*this - Make(year(), 1, 1)).ticks / TimeSpan::kTicksPerDay) + 1;
}
std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(), hour(), minute(), second());
  return buf;
}

DateTime Clock::UtcNow() {
  if (gPinned) {
    // A pinned clock has no time zone: local and universal time agree.
    return Now();
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() % 1'000'000'000;
  return FromUnixSeconds(secs, nanos);
}

DateTime Clock::Now() {
  if (gPinned) return gPinnedAt.AddSeconds(Time::realtimeSinceStartup - gPinnedRealtime);
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() % 1'000'000'000;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is the local offset east of UTC in seconds at this instant, daylight saving
  // included, so the ticks read as local wall time.
  return FromUnixSeconds(secs + local.tm_gmtoff, nanos);
}

void Clock::Set(DateTime localNow) {
  gPinned = true;
  gPinnedAt = localNow;
  // The baseline for Now: pinned when real time is 10 s, the clock reads three seconds past
  // localNow at 13 s.
  gPinnedRealtime = Time::realtimeSinceStartup;
}

void Clock::UseSystemClock() { gPinned = false; }
bool Clock::pinned() { return gPinned; }

}  // namespace engine

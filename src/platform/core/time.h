// Game time, real time and the wall clock.
// Game time (`time`, `deltaTime`) is scaled by `timeScale`: 0 freezes it, the
// fixed steps and every game-time wait. Real time (`unscaled*`,
// `realtimeSinceStartup`) always runs; headless runs advance it by the fixed
// frame time so tests are exact. Seconds throughout.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct Time {
  static inline float deltaTime = 0;          // s, scaled duration of the current frame
  static inline float unscaledDeltaTime = 0;  // s
  static inline double time = 0;              // s of game time since start-up
  static inline double unscaledTime = 0;      // s of real time at the start of this frame
  static inline float timeScale = 1;          // game clock speed, 0 pauses
  static inline float fixedDeltaTime = 1.f / 120.f;  // s per physics step
  static inline double fixedTime = 0;         // s, game time of the last fixed step
  static inline float maximumDeltaTime = 1.f / 3.f;  // s, longest frame the game clock accepts
  static inline int frameCount = 0;
  static inline double realtimeSinceStartup = 0;  // s, advances during a frame too
  static void Reset();
};

// A span of 100-ns ticks, as calendars and saved dates count.
struct TimeSpan {
  int64_t ticks = 0;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  static TimeSpan FromSeconds(double s) { return {static_cast<int64_t>(s * kTicksPerSecond)}; }
  static TimeSpan FromDays(double d) { return FromSeconds(d * 86400.0); }
  static TimeSpan Make(int days, int hours, int minutes, int seconds) {
    return {((static_cast<int64_t>(days) * 24 + hours) * 3600 + minutes * 60LL + seconds) * kTicksPerSecond};
  }
  double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  double TotalMinutes() const { return TotalSeconds() / 60.0; }
  double TotalHours() const { return TotalSeconds() / 3600.0; }
  double TotalDays() const { return TotalSeconds() / 86400.0; }
  // Components truncate toward zero like the calendar libraries they mirror.
  int Days() const { return static_cast<int>(ticks / kTicksPerDay); }
  int Hours() const { return static_cast<int>((ticks / (3600 * kTicksPerSecond)) % 24); }
  int Minutes() const { return static_cast<int>((ticks / (60 * kTicksPerSecond)) % 60); }
  int Seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }
  int Milliseconds() const { return static_cast<int>((ticks / 10'000) % 1000); }
  auto operator<=>(const TimeSpan&) const = default;
  TimeSpan operator+(TimeSpan o) const { return {ticks + o.ticks}; }
  TimeSpan operator-(TimeSpan o) const { return {ticks - o.ticks}; }
};

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A local calendar date and time: ticks of 100 ns since 0001-01-01 00:00.
struct DateTime {
  int64_t ticks = 0;
  static DateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int millisecond = 0);
  int year() const;
  int month() const;
  int day() const;
  int hour() const { return static_cast<int>((ticks / (3600 * TimeSpan::kTicksPerSecond)) % 24); }
  int minute() const { return static_cast<int>((ticks / (60 * TimeSpan::kTicksPerSecond)) % 60); }
  int second() const { return static_cast<int>((ticks / TimeSpan::kTicksPerSecond) % 60); }
  int millisecond() const { return static_cast<int>((ticks / 10'000) % 1000); }
  DayOfWeek dayOfWeek() const;
  int dayOfYear() const;
  DateTime date() const { return {ticks - ticks % TimeSpan::kTicksPerDay}; }
  DateTime AddSeconds(double s) const { return {ticks + TimeSpan::FromSeconds(s).ticks}; }
  DateTime AddDays(double d) const { return {ticks + TimeSpan::FromDays(d).ticks}; }
  TimeSpan operator-(const DateTime& o) const { return {ticks - o.ticks}; }
  DateTime operator+(const TimeSpan& s) const { return {ticks + s.ticks}; }
  DateTime operator-(const TimeSpan& s) const { return {ticks - s.ticks}; }
  auto operator<=>(const DateTime&) const = default;
  std::string ToString() const;  // "2026-12-23 08:30:00"
};

// The wall clock for calendars. Tests (and the headless harness) pin it to a
// moment; from then on it advances with real time (realtimeSinceStartup).
class Clock {
 public:
  static DateTime Now();     // local time
  static DateTime UtcNow();
  static void Set(DateTime localNow);
  static void UseSystemClock();
  static bool pinned();
};

}  // namespace engine

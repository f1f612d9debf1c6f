/*
 * Checks calendar arithmetic, the pinned clock, positional formatting and the seeded random
 * generator, mostly against literal expected values. For the clock, the harness runs two seconds
 * between two Clock::Now() reads, and the difference must be 2.0 within a microsecond.
 */
#include <gtest/gtest.h>

#include "platform/core/format.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "support/harness.h"

using namespace engine;

TEST(Clock, TicksCountFromYearOneAndPinnedClockAdvancesWithRealTime) {
  EXPECT_EQ(DateTime::Make(1, 1, 1).ticks, 0);
  // 2000-01-01 in 100-ns ticks, as calendars of other platforms write it.
  EXPECT_EQ(DateTime::Make(2000, 1, 1).ticks, 630822816000000000LL);
  DateTime d = DateTime::Make(2026, 12, 23, 9, 30, 15);
  EXPECT_EQ(d.year(), 2026);
  EXPECT_EQ(d.month(), 12);
  EXPECT_EQ(d.day(), 23);
  EXPECT_EQ(d.hour(), 9);
  EXPECT_EQ(d.minute(), 30);
  EXPECT_EQ(d.second(), 15);
  EXPECT_EQ(d.dayOfWeek(), DayOfWeek::Wednesday);
  // 2024 is a leap year, so February 29 exists and the day after it falls in March.
  EXPECT_EQ(DateTime::Make(2024, 2, 29).AddDays(1).month(), 3);
  cstest::Harness h;
  DateTime start = Clock::Now();
  h.seconds(2);
  EXPECT_NEAR((Clock::Now() - start).TotalSeconds(), 2.0, 1e-6);
  // The accessors give the parts, not totals: Hours() is 2 here, not 26.
  TimeSpan span = TimeSpan::Make(1, 2, 3, 4);
  EXPECT_EQ(span.Days(), 1);
  EXPECT_EQ(span.Hours(), 2);
  EXPECT_EQ(span.Minutes(), 3);
  EXPECT_EQ(span.Seconds(), 4);
}

// 2.25 is an exact tie in binary and becomes 2.2; an index without an argument leaves its
// placeholder in the text.
TEST(Format, PositionalPlaceholders) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {Format("Quality = {0}", 3), "Quality = 3"},
      {Format("{1}-{0}", "a", "b"), "b-a"},
      {Format("{0:D2}:{1:D2}", 3, 15), "03:15"},
      {Format("{0:F1}", 2.25), "2.2"},
      {Format("{0}", 0.5f), "0.5"},
      {Format("{{0}} {0}", true), "{0} True"},
      {Format("{3}", 1), "{3}"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RandomGen, SameSeedSameSequence) {
  Random::InitState(7);
  float a = Random::value();
  int b = Random::Range(0, 10);
  Random::InitState(7);
  EXPECT_EQ(Random::value(), a);
  EXPECT_EQ(Random::Range(0, 10), b);
  for (int i = 0; i < 1000; ++i) {
    // The upper bound is exclusive, so only 3, 4 and 5 may come up.
    int v = Random::Range(3, 6);
    ASSERT_TRUE(v >= 3 && v < 6);
  }
}

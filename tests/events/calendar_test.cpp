// The calendar rules as plain functions: which race, week and set a local date gives, and what
// the weekly resets clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "events/calendar.h"
#include "events/events_fixture.h"
#include "platform/storage/stores.h"

namespace eventstest {
namespace {

using calendar::ProWeek;

std::vector<int> TwoWeekTable() {
  std::vector<int> t;
  for (int id = 41; id <= 54; ++id) t.push_back(id);
  return t;
}
const std::array<std::string, 2> kSets{"55,56,57,58,59,60,61", "62,63,64,65,66,67,68"};

// The local zone must not matter: every count is made from local calendar dates. Run under a
// zone with a daylight-saving change at the start of a Monday's night.
class BerlinTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    had_ = tz != nullptr;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(BerlinTime, DatesThroughTheCalendar) {
  using engine::DateTime;
  struct Row {
    DateTime at;
    bool running;
    int g, c, weekday, dayRace, friday;
    ProWeek::State pro;
    int a, set;
  };
  const auto E = ProWeek::State::Event, O = ProWeek::State::Off, B = ProWeek::State::BeforeStart;
  const Row rows[] = {
      {DateTime::Make(2017, 11, 27, 12), false, 0, 0, 0, -1, -1, B, 0, 0},   // the week before the start
      {DateTime::Make(2017, 12, 4, 0, 0), true, 1, 1, 0, 41, 45, B, 0, 0},   // the first day, at midnight
      {DateTime::Make(2017, 12, 5, 18), true, 1, 1, 1, 42, 45, B, 0, 0},     // Tuesday: the table's entry 1
      {DateTime::Make(2017, 12, 15, 9), true, 2, 2, 4, -1, 52, B, 0, 0},     // a Friday, second week
      {DateTime::Make(2017, 12, 17, 23, 59, 59), true, 2, 2, 6, -1, 52, B, 0, 0},  // Sunday is weekend
      {DateTime::Make(2017, 12, 18, 0, 0), true, 3, 1, 0, 41, 45, B, 0, 0},  // week 3 uses week 1 again
      {DateTime::Make(2019, 1, 28, 0, 0), true, 61, 1, 0, 41, 45, B, 0, 0},  // the pro start is not past yet
      {DateTime::Make(2019, 1, 28, 0, 0, 1), true, 61, 1, 0, 41, 45, E, 0, 0},
      {DateTime::Make(2019, 2, 4, 10), true, 62, 2, 0, 48, 52, O, 1, 0},
      {DateTime::Make(2019, 2, 11, 10), true, 63, 1, 0, 41, 45, E, 2, 1},
      {DateTime::Make(2019, 2, 25, 10), true, 65, 1, 0, 41, 45, E, 4, 0},
      {DateTime::Make(2026, 12, 31, 23, 59), true, 474, 2, 3, 51, 52, O, 413, 0},
      {DateTime::Make(2027, 1, 1, 0, 0), true, 474, 2, 4, -1, 52, O, 413, 0},
      {DateTime::Make(2027, 1, 4, 0, 1), true, 475, 1, 0, 41, 45, E, 414, 1},
      // The night the clocks go forward in Berlin: Sunday ends and Monday starts at local midnight.
      {DateTime::Make(2027, 3, 28, 23, 59, 59), true, 486, 2, 6, -1, 52, O, 425, 0},
      {DateTime::Make(2027, 3, 29, 0, 0, 30), true, 487, 1, 0, 41, 45, E, 426, 1},
  };
  const std::vector<int> table = TwoWeekTable();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.at.ToString());
    calendar::SpecialDay d = calendar::ComputeSpecialDay(r.at, table);
    EXPECT_EQ(d.running, r.running);
    EXPECT_EQ(d.weekday, r.weekday);
    if (r.running) {
      EXPECT_EQ(d.g, r.g);
      EXPECT_EQ(d.c, r.c);
      EXPECT_EQ(d.dayRace, r.dayRace);
      EXPECT_EQ(d.weekend[0], r.friday);
      EXPECT_EQ(d.weekend[2], r.friday + 2);
    }
    ProWeek w = calendar::ComputeProWeek(r.at, calendar::ProStart(), kSets);
    EXPECT_EQ(w.state, r.pro);
    if (r.pro != B) EXPECT_EQ(w.a, r.a);
    EXPECT_EQ(w.set, r.set);
    if (r.pro == E) EXPECT_EQ(w.races.front(), r.set == 0 ? 55 : 62);
    // The count-downs end at the next local midnight and at the coming Monday, never today.
    EXPECT_EQ(calendar::NextMidnight(r.at), r.at.date().AddDays(1));
    engine::DateTime monday = calendar::WeekEnd(r.at);
    EXPECT_EQ(calendar::WeekdayIndex(monday), 0);
    EXPECT_GT(monday, r.at);
    EXPECT_LE((monday - r.at.date()).TotalDays(), 7.0);
  }
  // The Tuesday of the Part's example picks entry 1 whatever the table's length.
  std::vector<int> longTable(70);
  for (int i = 0; i < 70; ++i) longTable[i] = 100 + i;
  EXPECT_EQ(calendar::ComputeSpecialDay(engine::DateTime::Make(2017, 12, 5), longTable).dayRace, 101);
}

TEST(CalendarLists, BlankAndBrokenEntriesAreSkipped) {
  EXPECT_EQ(calendar::ParseIdList(" 55, ,56,,x7, 57 "), (std::vector<int>{55, 56, 57}));
  EXPECT_EQ(calendar::ParseSuffixList("12, ,12_Normal,"), (std::vector<std::string>{"12", "12_Normal"}));
  EXPECT_TRUE(calendar::ParseSuffixList("").empty());
}

class WeekReset : public EventsTest {
 protected:
  void SetAll(int id, int v) {
    for (RaceChallengetype t : {RaceChallengetype::Easy, RaceChallengetype::Normal, RaceChallengetype::Hard})
      MyPlayerPrefs::SetInt(CompletionKey(id, t), v);
  }
  int Won(int id) {
    int n = 0;
    for (RaceChallengetype t : {RaceChallengetype::Easy, RaceChallengetype::Normal, RaceChallengetype::Hard})
      n += TierWon(id, t) ? 1 : 0;
    return n;
  }
  calendar::SpecialDay Day(int y, int m, int d) {
    return calendar::ComputeSpecialDay(engine::DateTime::Make(y, m, d, 12), table);
  }
  std::vector<int> table = TwoWeekTable();
};

TEST_F(WeekReset, ClearsExactlyTheWeeksFlagsOnceAndNeverAfterTheClockGoesBack) {
  for (int id = 40; id <= 55; ++id) SetAll(id, 1);
  EXPECT_TRUE(calendar::ApplySpecialWeekReset(Day(2017, 12, 6), table));  // g 1, c 1
  for (int id = 41; id <= 47; ++id) EXPECT_EQ(Won(id), 0) << id;
  for (int id : {40, 48, 54, 55}) EXPECT_EQ(Won(id), 3) << id;
  EXPECT_EQ(MyPlayerPrefs::GetInt("CurrentWeek", -1), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt("CurrentWeekNo", -1), 1);

  SetAll(41, 1);
  EXPECT_FALSE(calendar::ApplySpecialWeekReset(Day(2017, 12, 10), table));  // same week
  EXPECT_EQ(Won(41), 3);
  // Back after one whole cycle of the table: c is 1 again, yet it is a new week.
  EXPECT_TRUE(calendar::ApplySpecialWeekReset(Day(2017, 12, 20), table));  // g 3, c 1
  EXPECT_EQ(Won(41), 0);
  EXPECT_EQ(MyPlayerPrefs::GetInt("CurrentWeekNo", -1), 3);
  // The clock set back to week 2 (c 2) clears nothing, and coming forward again neither.
  EXPECT_FALSE(calendar::ApplySpecialWeekReset(Day(2017, 12, 13), table));
  EXPECT_EQ(Won(48), 3);
  SetAll(41, 1);
  EXPECT_FALSE(calendar::ApplySpecialWeekReset(Day(2017, 12, 20), table));
  EXPECT_EQ(Won(41), 3);
}

TEST_F(WeekReset, AnOlderSaveFallsBackToTheStoredCycleAndLearnsTheCount) {
  MyPlayerPrefs::SetInt("CurrentWeek", 1);
  SetAll(41, 1);
  EXPECT_FALSE(calendar::ApplySpecialWeekReset(Day(2017, 12, 20), table));  // c 1 as stored
  EXPECT_EQ(Won(41), 3);
  EXPECT_EQ(MyPlayerPrefs::GetInt("CurrentWeekNo", -1), 3);
  EXPECT_TRUE(calendar::ApplySpecialWeekReset(Day(2017, 12, 27), table));  // g 4
  EXPECT_EQ(MyPlayerPrefs::GetInt("CurrentWeek", -1), 2);
}

TEST_F(WeekReset, ATableWithoutAWholeWeekIsComingSoonAndTouchesNoKey) {
  std::vector<int> shortTable{41, 42, 43, 44, 45, 46};
  calendar::SpecialDay d = calendar::ComputeSpecialDay(engine::DateTime::Make(2027, 1, 4), shortTable);
  EXPECT_FALSE(d.running);
  EXPECT_EQ(d.weeks, 0);
  EXPECT_FALSE(calendar::ApplySpecialWeekReset(d, shortTable));
  EXPECT_FALSE(MyPlayerPrefs::HasKey("CurrentWeek"));
  EXPECT_FALSE(MyPlayerPrefs::HasKey("CurrentWeekNo"));
}

TEST_F(WeekReset, ProWeekClearsItsShownDaysOnceStraightInTheStore) {
  for (int id = 55; id <= 62; ++id) SetAll(id, 1);
  ProWeek w = calendar::ComputeProWeek(engine::DateTime::Make(2019, 1, 30), calendar::ProStart(), kSets);
  ASSERT_EQ(w.state, ProWeek::State::Event);
  EXPECT_TRUE(calendar::ApplyProWeekReset(w, 5));
  for (int id = 55; id <= 59; ++id) EXPECT_EQ(Won(id), 0) << id;
  EXPECT_EQ(Won(60), 3);  // a day not shown keeps its flags
  EXPECT_EQ(Won(62), 3);  // the other set's
  EXPECT_EQ(engine::PrefsStore().GetInt("ProWeek", -1), 0);
  // Written outside the typed store's registry.
  bool registered = false;
  for (const auto& [key, letter] : MyPlayerPrefs::GetKeyList()) registered |= key == "ProWeek";
  EXPECT_FALSE(registered);
  SetAll(55, 1);
  EXPECT_FALSE(calendar::ApplyProWeekReset(w, 5));
  EXPECT_EQ(Won(55), 3);
}

}  // namespace
}  // namespace eventstest

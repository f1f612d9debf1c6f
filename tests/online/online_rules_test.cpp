// The weekly event's rules: week number and end of week, the leaderboard fill, the start
// button's ghost and the prize text.
#include <gtest/gtest.h>

#include "online/online_rules.h"

using engine::DateTime;
using online::TopListItem;

TEST(OnlineWeek, NumberAndEndOfWeek) {
  EXPECT_EQ(online::WeekNumber(DateTime::Make(2017, 12, 11)), 1);
  EXPECT_EQ(online::WeekNumber(DateTime::Make(2017, 12, 17, 23, 59)), 1);  // a Sunday
  EXPECT_EQ(online::WeekNumber(DateTime::Make(2017, 12, 18)), 2);          // a Monday
  EXPECT_EQ(online::WeekNumber(DateTime::Make(2017, 12, 10)), 0);
  struct Case {
    DateTime now, end;
  } cases[] = {
      {DateTime::Make(2017, 12, 17, 15, 30), DateTime::Make(2017, 12, 18)},  // Sunday: the next day
      {DateTime::Make(2017, 12, 18, 0, 0), DateTime::Make(2017, 12, 25)},    // Monday: 7 days on
      {DateTime::Make(2017, 12, 23, 23, 59), DateTime::Make(2017, 12, 25)},  // Saturday
  };
  for (const Case& c : cases) EXPECT_EQ(online::WeekEnd(c.now), c.end) << c.now.ToString();
}

namespace {
TopListItem Row(int id, int position, int score, bool me = false, int platform = -1) {
  TopListItem r;
  r.UserId = id;
  r.position = position;
  r.score = score;
  r.name = "P" + std::to_string(id);
  r.I_am = me;
  if (platform >= 0) {
    r.hasTag = true;
    r.Tag.Platform = platform;
  }
  return r;
}
}  // namespace

TEST(OnlineTopList, SkippedRowsDoNotShiftThePlayersRow) {
  // Another player's zero row comes first; the player's own zero row reads N/A.
  std::vector<TopListItem> rows = {Row(7, 1, 0), Row(3, 1, 900, false, 11), Row(5, 0, 0, true, 32)};
  online::TopFill f = online::FillTopList(rows, 6, 1000);
  ASSERT_EQ(f.lines.size(), 6u);
  EXPECT_EQ(f.lines[0].UserId, 3);
  EXPECT_TRUE(f.lines[0].icons[1]);
  EXPECT_TRUE(f.lines[0].buttons);
  EXPECT_EQ(f.lines[1].UserId, 5);
  EXPECT_EQ(f.lines[1].Nom, "N/A");
  EXPECT_FALSE(f.lines[1].buttons);
  // The player's own icons come from this device, the Switch icon from the tag.
  EXPECT_EQ(f.lines[1].icons, (std::array<bool, 4>{false, false, true, true}));
  EXPECT_EQ(f.meIdx, 2);  // the row index, not the line index
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(f.lines[i].UserId, 0);
}

TEST(OnlineTopList, StartRacesThePlayerAboveOrTheOwnGhostWhenFirst) {
  std::vector<TopListItem> second = {Row(1, 1, 900), Row(2, 2, 500, true)};
  EXPECT_EQ(online::StartGhostUser(online::FillTopList(second, 6, 13)), 1);
  std::vector<TopListItem> first = {Row(2, 1, 900, true), Row(1, 2, 500)};
  EXPECT_EQ(online::StartGhostUser(online::FillTopList(first, 6, 13)), 2);
  std::vector<TopListItem> none = {Row(1, 1, 900), Row(4, 2, 500)};
  EXPECT_EQ(online::StartGhostUser(online::FillTopList(none, 6, 13)), 4);
  EXPECT_EQ(online::StartGhostUser(online::FillTopList({}, 6, 13)), 0);
}

TEST(OnlineBonus, OnlyCarIdAndDigitsNameACar) {
  EXPECT_EQ(online::BonusCarId("CarID 7"), 7);
  EXPECT_EQ(online::BonusCarId("CarID_14"), 14);
  for (const char* bad : {"", "CarID", "CarID ", "CarID x", "CarID 7a", "Money 500", "CarID -1"})
    EXPECT_FALSE(online::BonusCarId(bad).has_value()) << bad;
}

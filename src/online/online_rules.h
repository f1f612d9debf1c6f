// The weekly event's rules that need no screen: the week number and the end of the week, how
// the leaderboard rows fill the lines, whose ghost the start button races, and what a bonus
// text grants. Pure functions; the screens apply them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "online/user_service_records.h"
#include "platform/core/time.h"

namespace online {

// Week 1 began on Monday 11 December 2017 (local time); the week of `today`.
int WeekNumber(engine::DateTime today);
// The start of next Monday, local time: Sunday gives the next day, Monday seven days on.
engine::DateTime WeekEnd(engine::DateTime now);

// What one leaderboard line shows.
struct LineFill {
  int UserId = 0;  // 0: the line received no row
  int row = -1;    // index of the row among the received rows
  std::string Nom, Name, Score;
  bool me = false;
  bool buttons = false;  // view and race
  std::array<bool, 4> icons{};  // Apple device, Android, code 1000, Nintendo Switch
};

struct TopFill {
  std::vector<LineFill> lines;  // one per line of the screen
  // Index among the received rows of the player's own row (-1: none shown). Rows, not lines:
  // a skipped row before the player's own must not shift what the race and result cards read.
  int meIdx = -1;
  std::string bonus;  // the player's own row's bonus
};

// Fills `lineCount` lines from `rows` in order: another player's row with score 0 is skipped,
// the player's own row with score 0 reads "N/A" without buttons, and the player's own icons
// come from this device's platform (`devicePlatform`) rather than the row's tag.
TopFill FillTopList(const std::vector<TopListItem>& rows, size_t lineCount, int devicePlatform);

// The user whose ghost the start button races: the player ranked just above the player's own
// row, the player's own when first, the last shown row when the player has none; 0 when the
// list shows nobody.
int StartGhostUser(const TopFill& fill);

// The car a bonus names: "CarID", one separator, then only digits. Anything else names none.
std::optional<int> BonusCarId(const std::string& bonus);

}  // namespace online

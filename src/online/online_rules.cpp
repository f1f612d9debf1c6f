/*
 * Works out the event's calendar, leaderboard lines, ghost and bonus car from the arguments alone.
 * The list functions form a chain: FillTopList turns received rows into screen lines and
 * StartGhostUser reads those lines, so it can pick only a user who is shown.
 */
#include "online/online_rules.h"

#include <charconv>

namespace online {

int WeekNumber(engine::DateTime today) {
  const engine::DateTime first = engine::DateTime::Make(2017, 12, 11);
  const int64_t days = (today.date() - first).ticks / engine::TimeSpan::kTicksPerDay;
  // Whole weeks, rounded down also before the first week.
  const int64_t weeks = days >= 0 ? days / 7 : -((-days + 6) / 7);
  // 10 December 2017 is day -1, which gives -((1 + 6) / 7) = -1 and so week 0; plain division
  // would give week 1.
  return static_cast<int>(weeks + 1);
}

engine::DateTime WeekEnd(engine::DateTime now) {
  const int weekday = static_cast<int>(now.dayOfWeek());  // Sunday 0 ... Saturday 6
  const int days = weekday == 0 ? 1 : 8 - weekday;
  return now.date().AddDays(days);
}

namespace {

// Icon flags of a platform code as the leaderboard tags them.
std::array<bool, 4> TagIcons(int platform) {
  return {platform == 1 || platform == 8, platform == 11, platform == 1000, platform == 32};
}

}  // namespace

TopFill FillTopList(const std::vector<TopListItem>& rows, size_t lineCount, int devicePlatform) {
  TopFill fill;
  fill.lines.resize(lineCount);
  size_t line = 0;
  for (size_t i = 0; i < rows.size() && line < lineCount; ++i) {
    const TopListItem& r = rows[i];
    if (r.score == 0 && !r.I_am) continue;
    LineFill& l = fill.lines[line++];
    l.UserId = r.UserId;
    l.row = static_cast<int>(i);
    l.Nom = std::to_string(r.position);
    l.Name = r.name;
    l.Score = std::to_string(r.score);
    l.me = r.I_am;
    l.buttons = !(r.I_am && r.score == 0);
    if (r.hasTag) l.icons = TagIcons(r.Tag.Platform);
    if (r.I_am) {
      fill.meIdx = static_cast<int>(i);
      fill.bonus = r.Bonus;
      if (r.score == 0) l.Nom = "N/A";
      l.icons[0] = devicePlatform == 8;
      l.icons[1] = devicePlatform == 11;
      l.icons[2] = devicePlatform == 1000;
    }
  }
  return fill;
}

int StartGhostUser(const TopFill& fill) {
  const LineFill* above = nullptr;
  const LineFill* last = nullptr;
  for (const LineFill& l : fill.lines) {
    if (!l.UserId) continue;
    if (l.me) return above ? above->UserId : l.UserId;
    above = last = &l;
  }
  return last ? last->UserId : 0;
}

std::optional<int> BonusCarId(const std::string& bonus) {
  // Seven characters are the least that can match: five for CarID, a separator that may be any
  // character, and one digit, as in "CarID:7".
  if (bonus.size() < 7 || bonus.compare(0, 5, "CarID") != 0) return std::nullopt;
  const char* begin = bonus.data() + 6;
  const char* end = bonus.data() + bonus.size();
  // from_chars would accept a minus sign, so every character is checked first. A number too large
  // for int is refused by the error code below.
  for (const char* c = begin; c != end; ++c)
    if (*c < '0' || *c > '9') return std::nullopt;
  int id = 0;
  auto [p, ec] = std::from_chars(begin, end, id);
  if (ec != std::errc() || p != end) return std::nullopt;
  return id;
}

}  // namespace online

#include "promo/rate_schedule.h"

#include <string>

#include "environment/my_player_prefs.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"
#include "promo/promo_panels.h"

namespace {
// One question per run at most: returning to the garage after every race must not nag.
bool askedThisRun = false;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

int RatePromptSchedule::RacesWon() {
  // Every tier's flag is "Challenge_<id>[_Normal|_Hard]_Complete_state"; weekly events clear
  // theirs again, which only makes the count cautious.
  int won = 0;
  for (const auto& [key, type] : MyPlayerPrefs::GetKeyList())
    if (type == "I" && key.rfind("Challenge_", 0) == 0 && EndsWith(key, "_Complete_state") &&
        MyPlayerPrefs::GetInt(key, 0) == 1)
      ++won;
  return won;
}

bool RatePromptSchedule::Due() const {
  if (MyPlayerPrefs::GetInt(RatePromptKeys::Rated, 0) == 1) return false;
  const int asks = MyPlayerPrefs::GetInt(RatePromptKeys::Asks, 0);
  if (asks >= MaxAsks) return false;
  const int won = RacesWon();
  if (asks == 0) return won >= WinsBeforeAsking;
  return won >= MyPlayerPrefs::GetInt(RatePromptKeys::AskedAtWins, 0) + WinsBetweenAsks;
}

void RatePromptSchedule::Start() {
  if (askedThisRun || !Due()) return;
  askedThisRun = true;
  // Counted when shown, so quitting over the prompt is an answer too.
  MyPlayerPrefs::SetInt(RatePromptKeys::Asks, MyPlayerPrefs::GetInt(RatePromptKeys::Asks, 0) + 1);
  MyPlayerPrefs::SetInt(RatePromptKeys::AskedAtWins, RacesWon());
  MyPlayerPrefs::Save();
  engine::Log::Info("Asking for a rating");
  RateUs::Show(Picture);
}

void RatePromptSchedule::MarkRated() {
  MyPlayerPrefs::SetInt(RatePromptKeys::Rated, 1);
  MyPlayerPrefs::Save();
}

void RatePromptSchedule::ResetForTests() { askedThisRun = false; }

void RatePromptSchedule::describe(engine::Describer<RatePromptSchedule>& d) {
  d.field("WinsBeforeAsking", &RatePromptSchedule::WinsBeforeAsking, "race tiers won before the first ask")
      .field("WinsBetweenAsks", &RatePromptSchedule::WinsBetweenAsks, "more wins before asking again")
      .field("MaxAsks", &RatePromptSchedule::MaxAsks, "asks in total")
      .field("Picture", &RatePromptSchedule::Picture, "index into the prompt's Sprites");
}

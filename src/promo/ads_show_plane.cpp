/*
 * Works out when the next rewarded break opens and what it pays, from a list of steps and two
 * stored preferences, a count and a block time in ticks. The count picks the step, and a completed
 * view yields the next count and block time, which the caller has to store. Reading the block time
 * back checks it and can rewrite the preference, so asking whether breaks are blocked may also
 * change what is stored.
 */
#include "promo/ads_show_plane.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"

using engine::DateTime;
using engine::Log;
using engine::TimeSpan;

void AdsShow::describe(engine::Describer<AdsShow>& d) {
  d.field("Time", &AdsShow::Time, "minutes of waiting before this step's break")
      .field("Reward", &AdsShow::Reward, "credits paid for this step's break");
}

int AdsShowPlane::GetReward() const {
  // StepIndex returns 0 for an empty plan too, so without this test List would be read out of
  // range.
  if (List.empty()) return 0;
  return List[AdSchedule::StepIndex(AdSchedule::StoredCount(List), static_cast<int>(List.size()))].Reward;
}
int AdsShowPlane::GetTime() const {
  if (List.empty()) return 0;
  return List[AdSchedule::StepIndex(AdSchedule::StoredCount(List), static_cast<int>(List.size()))].Time;
}

AdsShowPlane* AdsShowPlane::Get() {
  return dynamic_cast<AdsShowPlane*>(GameEnvironment::AdsPlane());
}

void AdsShowPlane::describe(engine::Describer<AdsShowPlane>& d) {
  d.field("List", &AdsShowPlane::List, "the plan: one step per break of the day");
}

namespace AdSchedule {

namespace {
// The last moment the calendar holds (9999-12-31 23:59:59.9999999).
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999LL;
}  // namespace

int StepIndex(int count, int planLength) {
  // std::clamp needs its upper bound to be no lower than its lower one, which a length of 0 would
  // break.
  if (planLength <= 0) return 0;
  return std::clamp(count, 0, planLength - 1);
}

Next AfterView(int count, const std::vector<AdsShow>& plan, DateTime now) {
  // With three steps, count 0 gives n = 1 and waits plan[1].Time minutes; count 2 gives n = 3,
  // past the end, so the block runs to midnight and the count returns to 0.
  const int n = std::max(count, 0) + 1;
  if (n < static_cast<int>(plan.size()))
    return {now + TimeSpan::FromSeconds(std::max(plan[n].Time, 0) * 60.0), n};
  return {now.date().AddDays(1), 0};
}

TimeSpan LongestBlock(const std::vector<AdsShow>& plan) {
  int longest = 0;
  for (const AdsShow& s : plan) longest = std::max(longest, s.Time);
  // Multiplying by 60.0 works in double, so a large number of minutes cannot overflow an int.
  return std::max(TimeSpan::FromDays(1), TimeSpan::FromSeconds(longest * 60.0));
}

int64_t ParseTicks(const std::string& stored) {
  int64_t ticks = 0;
  const char* end = stored.data() + stored.size();
  auto [ptr, ec] = std::from_chars(stored.data(), end, ticks);
  // Comparing ptr with end rejects trailing characters, as in "12x", which from_chars alone would
  // accept as 12.
  if (!stored.empty() && ec == std::errc() && ptr == end && ticks >= 0 && ticks <= kMaxTicks) return ticks;
  // A save edited by hand or written by a broken build; warn once per value, not every refresh.
  static std::set<std::string> warned;
  if (warned.insert(stored).second)
    Log::Warning("\"{0}\" holds \"{1}\", not a time; breaks are not blocked", PrefKeys::NextShowAds, stored);
  return 0;
}

DateTime BlockedUntil(const std::vector<AdsShow>& plan, DateTime now) {
  DateTime until{ParseTicks(MyPlayerPrefs::GetString(PrefKeys::NextShowAds, PrefKeys::kDefaultNextShowAds))};
  if (until.ticks == 0) return until;
  const DateTime limit = now + LongestBlock(plan);
  if (until > limit) {
    // Only a clock moved back (or an edited save) puts a block this far ahead; waiting it out
    // could take years.
    Log::Warning("The break block ended {0}, further ahead than a day; cut to {1}", until.ToString(), limit.ToString());
    until = limit;
    // Stored so the cut happens once. Otherwise each call would measure the limit from a later
    // now, and the block would keep sliding ahead.
    MyPlayerPrefs::SetString(PrefKeys::NextShowAds, std::to_string(until.ticks));
  }
  return until;
}

int StoredCount(const std::vector<AdsShow>& plan) {
  // The plan's full length is allowed, one past the last index; StepIndex brings it back to the
  // last step before it is used as an index.
  return std::clamp(MyPlayerPrefs::GetInt(PrefKeys::AdsShowCount, 0), 0, static_cast<int>(plan.size()));
}

bool Blocked() {
  AdsShowPlane* plan = AdsShowPlane::Get();
  if (!plan || plan->List.empty()) return true;
  const DateTime now = engine::Clock::Now();
  // A block that ends exactly now no longer counts, the same comparison the overlay's refresh
  // makes.
  return BlockedUntil(plan->List, now) > now;
}

}  // namespace AdSchedule

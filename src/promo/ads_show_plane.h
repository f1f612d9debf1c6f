// The rewarded-break plan and the schedule around it: how long each step waits, what it pays,
// and where the stored count and block time are read and written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/time.h"

namespace engine {
template <class T>
class Describer;
}

// One step of the plan.
struct AdsShow {
  int Time = 0;    // minutes of waiting before this step's break becomes available
  int Reward = 0;  // credits paid for this step's break
  static void describe(engine::Describer<AdsShow>& d);
};

// The plan, on the template "AdsShowPlane" (read through GameEnvironment::AdsPlane()).
class AdsShowPlane : public engine::Component {
 public:
  std::vector<AdsShow> List;

  // Reward and wait of the step the stored count points at (clamped into the plan); 0 when
  // the plan is empty.
  int GetReward() const;
  int GetTime() const;

  // The plan component of the template, or null (logged) when the template is missing.
  static AdsShowPlane* Get();
  static void describe(engine::Describer<AdsShowPlane>& d);
};

// The schedule's arithmetic, free of components so it can be checked case by case.
namespace AdSchedule {

// The step a stored count stands for: 0 for a negative count, the last step past the end.
int StepIndex(int count, int planLength);

struct Next {
  engine::DateTime blockedUntil;
  int count = 0;
};
// After a completed view at `now` with `count` steps used: the next step's wait, or tomorrow
// 00:00 local after the last step (the count starts over).
Next AfterView(int count, const std::vector<AdsShow>& plan, engine::DateTime now);

// The longest a block may lie ahead: a day, or the plan's longest wait when that is longer.
engine::TimeSpan LongestBlock(const std::vector<AdsShow>& plan);

// "NextShowAds" as stored: decimal ticks, "0" when unblocked. Anything else (not a number,
// negative, beyond the calendar) reads as 0 with one warning per bad value.
int64_t ParseTicks(const std::string& stored);

// The stored block moment, cut to now + LongestBlock (and written back) when it lies further
// ahead, as after the clock was moved back. 0 ticks = not blocked.
engine::DateTime BlockedUntil(const std::vector<AdsShow>& plan, engine::DateTime now);
// The stored count, clamped to 0 .. plan length.
int StoredCount(const std::vector<AdsShow>& plan);

// Whether rewards are refused right now: a block ahead, or a plan without steps.
bool Blocked();

}  // namespace AdSchedule

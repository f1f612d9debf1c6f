// Engine-internal: the list of running routines and timed calls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/routine.h"

namespace engine {

class Component;

struct RoutineEntry {
  uint64_t id = 0;
  Component* owner = nullptr;  // cleared (and the routine stopped) before the owner goes
  Routine::Handle handle;
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> pred;
  int suspendedFrame = 0;
  RoutineEntry* parent = nullptr;
  RoutineEntry* child = nullptr;
  bool childDone = false;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
};

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineId start(Component* owner, Routine::Handle h, RoutineEntry* parent = nullptr);
  // Returns true when the child already finished during its first run.
  bool startChild(RoutineEntry* parent, Routine::Handle child);
  void stop(uint64_t id);
  void stopOwner(Component* owner);
  // Resumes routines waiting on frames, game time, real time, predicates and children.
  void resumeFrame();
  void resumeEndOfFrame();
  size_t runningCount() const;
  void clear();

 private:
  friend void detail::SetWait(Routine::Handle, WaitKind, double, std::function<bool()>);
  void resume(RoutineEntry* e);
  void finish(RoutineEntry* e);
  void requestStop(RoutineEntry* e);
  void compact();
  std::vector<std::unique_ptr<RoutineEntry>> entries_;
  uint64_t nextId_ = 1;
  bool dirty_ = false;
  // Most routines sleep for seconds at a time: a frame walks the list only when one is polled
  // (next frame, a condition, a child that ended) or the earliest timed wait is due. The walk
  // itself is what it always was, so routines resume in the order they started.
  bool mustWalk_ = false;
  bool endOfFrameWaits_ = false;  // some routine waits for the end of the frame
  double nextGameDue_ = kNever;  // game time, s: the earliest GameSeconds wait
  double nextRealDue_ = kNever;  // real time, s: the earliest RealSeconds wait
  static constexpr double kNever = 1e300;
};

class TimerList {
 public:
  struct Timer {
    Component* owner = nullptr;
    detail::MethodKey key{};
    bool hasKey = false;
    std::function<void()> fn;
    double due = 0;   // game time, s
    float rate = 0;   // s between repeats; 0 = once
    bool cancelled = false;
  };
  void add(Timer t) {
    // A NaN due time never compares as later, so it runs at the next walk: make that walk happen.
    if (!(t.due >= nextDue_)) nextDue_ = t.due != t.due ? -1e300 : t.due;
    timers_.push_back(std::move(t));
  }
  void cancel(Component* owner, const detail::MethodKey* key);
  bool has(const Component* owner, const detail::MethodKey* key) const;
  void runDue();
  void clear() {
    timers_.clear();
    nextDue_ = 1e300;
    cancelled_ = 0;
  }

 private:
  std::vector<Timer> timers_;
  // The earliest due time of any timer (game time, s; cancelled ones may count): a frame
  // before it has nothing to call and walks nothing. Cancelled timers are swept by the next
  // walk, or at once when they pile up.
  double nextDue_ = 1e300;
  size_t cancelled_ = 0;
};

}  // namespace engine

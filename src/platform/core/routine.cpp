#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

namespace {
// Times within this margin count as reached, so a wait of 1 s resumes after
// sixty 1/60 s frames even though the sum of the frame times rounds below 1.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception("Routine ended by an exception: {0}", e.what());
  } catch (...) {
    Log::Exception("Routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  RoutineEntry* pe = parent.promise().entry;
  if (!pe) {
    // Awaited outside a started routine: nothing can resume it, so finish the child here.
    child.destroy();
    return false;
  }
  bool finished = World::get().routines().startChild(pe, child);
  return !finished;
}

void detail::SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred) {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->wait = kind;
  e->suspendedFrame = Time::frameCount;
  e->pred = std::move(pred);
  RoutineScheduler& s = World::get().routines();
  switch (kind) {
    case WaitKind::GameSeconds:
      e->until = Time::time + seconds;
      s.nextGameDue_ = std::min(s.nextGameDue_, e->until);
      break;
    case WaitKind::RealSeconds:
      e->until = Time::realtimeSinceStartup + seconds;
      s.nextRealDue_ = std::min(s.nextRealDue_, e->until);
      break;
    case WaitKind::NextFrame:
    case WaitKind::Until:
    case WaitKind::While:
      s.mustWalk_ = true;
      break;
    case WaitKind::EndOfFrame:
      s.endOfFrameWaits_ = true;
      break;
    default:
      break;
  }
}

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& e : entries_)
    if (e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  entries_.clear();
}

RoutineId RoutineScheduler::start(Component* owner, Routine::Handle h, RoutineEntry* parent) {
  if (!h) return {};
  auto entry = std::make_unique<RoutineEntry>();
  RoutineEntry* e = entry.get();
  e->id = nextId_++;
  e->owner = owner;
  e->handle = h;
  e->parent = parent;
  h.promise().entry = e;
  if (owner) ++owner->routineCount_;
  entries_.push_back(std::move(entry));
  resume(e);
  return {e->id};
}

bool RoutineScheduler::startChild(RoutineEntry* parent, Routine::Handle child) {
  parent->wait = WaitKind::Child;
  parent->childDone = false;
  RoutineId id = start(parent->owner, child, parent);
  for (auto& e : entries_)
    if (e->id == id.id && !e->done) {
      parent->child = e.get();
      return false;
    }
  parent->wait = WaitKind::None;
  return true;
}

void RoutineScheduler::resume(RoutineEntry* e) {
  if (e->done || !e->handle) return;
  e->wait = WaitKind::None;
  e->running = true;
  e->handle.resume();
  e->running = false;
  if (e->handle.done() || e->stopRequested) finish(e);
}

void RoutineScheduler::finish(RoutineEntry* e) {
  if (e->done) return;
  e->done = true;
  dirty_ = true;
  if (e->child) {
    RoutineEntry* c = e->child;
    e->child = nullptr;
    c->parent = nullptr;
    requestStop(c);
  }
  if (e->parent) {
    mustWalk_ = true;  // the parent resumes at the next walk
    e->parent->childDone = true;
    e->parent->child = nullptr;
    e->parent = nullptr;
  }
  if (e->owner) {
    --e->owner->routineCount_;
    e->owner = nullptr;
  }
  if (e->handle) {
    e->handle.destroy();
    e->handle = {};
  }
}

void RoutineScheduler::requestStop(RoutineEntry* e) {
  if (e->done) return;
  if (e->running) {
    e->stopRequested = true;  // its frame is on the stack: end it when it suspends
    return;
  }
  finish(e);
}

void RoutineScheduler::stop(uint64_t id) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->id == id) {
      requestStop(entries_[i].get());
      return;
    }
}

void RoutineScheduler::stopOwner(Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    RoutineEntry* e = entries_[i].get();
    if (e->owner == owner && !e->done) {
      if (e->running) {
        e->stopRequested = true;
        // The owner is going away: the routine must not touch it again.
        --owner->routineCount_;
        e->owner = nullptr;
      } else {
        finish(e);
      }
    }
  }
}

void RoutineScheduler::resumeFrame() {
  if (!mustWalk_ && Time::time + kTimeEpsilon < nextGameDue_ &&
      Time::realtimeSinceStartup + kTimeEpsilon < nextRealDue_) {
    if (dirty_) compact();
    return;
  }
  // Waits set from here on (by the routines resumed below, or started by them) count in again.
  mustWalk_ = false;
  nextGameDue_ = nextRealDue_ = kNever;
  size_t n = entries_.size();
  const int frame = Time::frameCount;
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = entries_[i].get();
    if (e->done || e->running) continue;
    bool ready = false;
    switch (e->wait) {
      case WaitKind::NextFrame:
        ready = e->suspendedFrame < frame;
        mustWalk_ |= !ready;
        break;
      case WaitKind::GameSeconds:
        ready = Time::time + kTimeEpsilon >= e->until;
        if (!ready) nextGameDue_ = std::min(nextGameDue_, e->until);
        break;
      case WaitKind::RealSeconds:
        ready = Time::realtimeSinceStartup + kTimeEpsilon >= e->until;
        if (!ready) nextRealDue_ = std::min(nextRealDue_, e->until);
        break;
      case WaitKind::Until:
        ready = e->pred && e->pred();
        mustWalk_ |= !ready;
        break;
      case WaitKind::While:
        ready = !e->pred || !e->pred();
        mustWalk_ |= !ready;
        break;
      case WaitKind::Child: ready = e->childDone; break;
      case WaitKind::None:
      case WaitKind::EndOfFrame: break;
    }
    if (ready) resume(entries_[i].get());
  }
  if (dirty_) compact();
}

void RoutineScheduler::resumeEndOfFrame() {
  if (endOfFrameWaits_) {
    endOfFrameWaits_ = false;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      RoutineEntry* e = entries_[i].get();
      if (e->done || e->wait != WaitKind::EndOfFrame) continue;
      if (e->running)
        endOfFrameWaits_ = true;  // on the stack of a frame run from inside it (tests): next time
      else
        resume(e);
    }
  }
  if (dirty_) compact();
}

void RoutineScheduler::compact() {
  dirty_ = false;
  // Only when no routine is on the stack, or entries would move under it.
  for (auto& e : entries_)
    if (e->running) return;
  size_t w = 0;
  for (size_t r = 0; r < entries_.size(); ++r)
    if (!entries_[r]->done) entries_[w++] = std::move(entries_[r]);
  entries_.resize(w);
}

size_t RoutineScheduler::runningCount() const {
  size_t n = 0;
  for (auto& e : entries_) n += !e->done;
  return n;
}

void TimerList::cancel(Component* owner, const detail::MethodKey* key) {
  for (auto& t : timers_)
    if (!t.cancelled && t.owner == owner && (!key || (t.hasKey && t.key == *key))) {
      t.cancelled = true;
      ++cancelled_;
    }
  // A component that keeps scheduling and cancelling far ahead would otherwise grow the list.
  if (cancelled_ > 64 && cancelled_ * 2 > timers_.size()) nextDue_ = -1e300;
}

bool TimerList::has(const Component* owner, const detail::MethodKey* key) const {
  for (auto& t : timers_)
    if (!t.cancelled && t.owner == owner && (!key || (t.hasKey && t.key == *key))) return true;
  return false;
}

void TimerList::runDue() {
  if (Time::time + kTimeEpsilon < nextDue_) return;
  size_t n = timers_.size();
  for (size_t i = 0; i < n; ++i) {
    // Copy what we need: the call may add timers and move the vector.
    for (int guard = 0; guard < 1000; ++guard) {
      Timer& t = timers_[i];
      if (t.cancelled || t.due > Time::time + kTimeEpsilon) break;
      std::function<void()> fn = t.fn;
      if (t.rate > 0)
        t.due += t.rate;
      else
        t.cancelled = true;
      fn();
      if (timers_[i].rate <= 0) break;
    }
  }
  // Survivors keep their order (calls due in the same frame run in the order they were made).
  double next = 1e300;
  size_t w = 0;
  for (size_t r = 0; r < timers_.size(); ++r) {
    if (timers_[r].cancelled) continue;
    const double due = timers_[r].due;
    if (!(due >= next)) next = due != due ? -1e300 : due;  // NaN: due at every walk, as ever
    if (w != r) timers_[w] = std::move(timers_[r]);
    ++w;
  }
  timers_.resize(w);
  nextDue_ = next;
  cancelled_ = 0;
}

}  // namespace engine

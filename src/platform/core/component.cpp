/*
 * Implements a component's enabled switch, routines and timers by forwarding to the current World,
 * which holds the scheduler and the timer list. Each routine or timer is registered with this
 * component as its owner, and that same pointer is what later stops, cancels or queries it. The
 * detail functions number classes and type queries from zero and use the two numbers as row and
 * column of growing tables, which remember type tests and cast offsets.
 */
#include "platform/core/component.h"

#include <typeindex>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace engine {

// The flag changes before World is told, so the callback already sees the new state; setting the
// same value again notifies nobody.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World::get().onEnabledChanged(this);
}

namespace detail {

namespace {
std::unordered_map<std::type_index, int>& ClassIndices() {
  static auto* m = new std::unordered_map<std::type_index, int>();  // never freed: lookups may run at exit
  return *m;
}
int gTypeQueries = 0;
}  // namespace

int ClassIndexOf(const std::type_info& type) {
  auto& m = ClassIndices();
  // The size is read before insertion, so the first class gets 0 and the next 1; a known class
  // keeps its number.
  auto [it, added] = m.try_emplace(std::type_index(type), static_cast<int>(m.size()));
  return it->second;
}

int NewTypeQuery() { return gTypeQueries++; }

bool IsASlow(const Component* c, int cls, int query, bool (*test)(const Component*)) {
  if (!TypeMemo::rows) TypeMemo::rows = new std::vector<std::vector<int8_t>>();
  auto& rows = *TypeMemo::rows;
  if (static_cast<size_t>(cls) >= rows.size()) rows.resize(static_cast<size_t>(cls) + 1);
  auto& row = rows[static_cast<size_t>(cls)];
  // New cells start at 0, meaning not tested yet, since a real answer is stored as 1 or -1. Query
  // 3 on an empty row grows it to four cells.
  if (static_cast<size_t>(query) >= row.size()) row.resize(static_cast<size_t>(query) + 1, 0);
  const bool yes = test(c);
  row[static_cast<size_t>(query)] = yes ? 1 : -1;
  return yes;
}

void* CrossCastSlow(Component* c, int cls, int query, void* (*cast)(Component*)) {
  void* t = cast(c);
  if (!t) return nullptr;  // not one after all: nothing to remember
  if (!CrossCastMemo::rows) CrossCastMemo::rows = new std::vector<std::vector<std::ptrdiff_t>>();
  auto& rows = *CrossCastMemo::rows;
  if (static_cast<size_t>(cls) >= rows.size()) rows.resize(static_cast<size_t>(cls) + 1);
  auto& row = rows[static_cast<size_t>(cls)];
  if (static_cast<size_t>(query) >= row.size()) row.resize(static_cast<size_t>(query) + 1, CrossCastMemo::kUnknown);
  // Stores a byte distance, not a pointer, because it is the same for all objects of one concrete
  // class: a component at 1000 whose target sits at 1016 gives 16.
  row[static_cast<size_t>(query)] = static_cast<char*>(t) - reinterpret_cast<char*>(c);
  return t;
}

}  // namespace detail

const TypeInfo* Component::typeInfo() const {
  // A null result is not kept as an answer, so the lookup runs again on the next call.
  if (!typeInfo_) typeInfo_ = TypeRegistry::Find(std::type_index(typeid(*this)));
  return typeInfo_;
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!routine.valid()) return {};
  if (destroying_ || !isActiveAndEnabled()) {
    // A routine can't run on an inactive object; it would never be resumed.
    Log::Warning("StartRoutine on inactive '{0}' ignored", gameObject_ ? gameObject_->name : std::string("?"));
    return {};
  }
  // Ownership leaves the Routine only here, after the checks above have passed.
  return World::get().routines().start(this, routine.release());
}

void Component::StopRoutine(RoutineId id) {
  if (id) World::get().routines().stop(id.id);
}

void Component::StopAllRoutines() { World::get().routines().stopOwner(this); }

void Component::addTimer(detail::MethodKey key, std::function<void()> fn, float delay, float rate) {
  TimerList::Timer t;
  t.owner = this;
  t.key = key;
  t.hasKey = true;
  t.fn = std::move(fn);
  // Due times are absolute: at time 10 a delay of 0.5 gives 10.5.
  t.due = Time::time + delay;
  t.rate = rate;
  World::get().timers().add(std::move(t));
}

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
  TimerList::Timer t;
  t.owner = this;
  t.fn = std::move(fn);
  t.due = Time::time + delaySeconds;
  World::get().timers().add(std::move(t));
}

void Component::InvokeRepeating(std::function<void()> fn, float delaySeconds, float rateSeconds) {
  TimerList::Timer t;
  t.owner = this;
  t.fn = std::move(fn);
  t.due = Time::time + delaySeconds;
  t.rate = rateSeconds;
  World::get().timers().add(std::move(t));
}

void Component::CancelInvoke() { World::get().timers().cancel(this, nullptr); }
void Component::cancelTimer(const detail::MethodKey& key) { World::get().timers().cancel(this, &key); }
bool Component::IsInvoking() const { return World::get().timers().has(this, nullptr); }
bool Component::isInvoking(const detail::MethodKey& key) const { return World::get().timers().has(this, &key); }

}  // namespace engine

/*
 * Lays tyre marks for the listed cars at each fixed step, in one entry per controller that is made
 * when its car is first seen. The entry holds a Ref to the controller, so it outlives the car and
 * keeps the marks until ClearSkidmarks drops it.
 */
#include "platform/vehicle/components/skidmarks_manager.h"

#include "platform/core/engine.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/vehicle_controller.h"

namespace engine {

void SkidmarksManager::describe(Describer<SkidmarksManager>& d) {
  d.field("maxSegmentsPerWheel", &SkidmarksManager::maxSegmentsPerWheel);
  d.field("minSegmentLength", &SkidmarksManager::minSegmentLength, "m");
  d.field("width", &SkidmarksManager::width, "m");
  d.field("layWhenHeadless", &SkidmarksManager::layWhenHeadless, "lay trails where nothing draws them");
  d.method("ClearSkidmarks", &SkidmarksManager::ClearSkidmarks);
}

void SkidmarksManager::Awake() {
  // The first manager to wake stays the Instance; a later one still works but is not reachable
  // through it.
  if (!Instance) Instance = this;
}

void SkidmarksManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void SkidmarksManager::FixedUpdate() {
  const Backend* backend = Engine::backend();
  if (!layWhenHeadless && (!backend || backend->headless())) return;
  for (VehicleController* c : VehicleController::All()) {
    if (!c->car()) continue;
    Entry* e = nullptr;
    for (auto& x : entries_)
      if (x.car.get() == c) e = &x;
    if (!e) {
      // Growing the vector may move the entries, so `e` is taken afterwards, and a pointer from
      // marksOf should not be kept across steps.
      entries_.push_back({Ref<VehicleController>(c), {}});
      e = &entries_.back();
    }
    e->marks.maxSegmentsPerWheel = maxSegmentsPerWheel;
    e->marks.minSegmentLength = minSegmentLength;
    e->marks.width = width;
    e->marks.Update(*c->car());
  }
}

const SkidMarks* SkidmarksManager::marksOf(const VehicleController* car) const {
  // The null test matters: entries of vanished cars hold an empty Ref, which would match a null
  // argument.
  for (auto& e : entries_)
    if (car && e.car.get() == car) return &e.marks;
  return nullptr;
}

size_t SkidmarksManager::segmentCount() const {
  size_t n = 0;
  for (auto& e : entries_) n += e.marks.segmentCount();
  return n;
}

void SkidmarksManager::ClearSkidmarks() {
  // Entries of live cars stay (a drawer may follow their version).
  std::erase_if(entries_, [](const Entry& e) { return !e.car; });
  for (auto& e : entries_) e.marks.Clear();
}

}  // namespace engine

// The skid marks of every car in the scene: one SkidMarks (a trail of
// segments per wheel) per controller, laid at each fixed step where the
// backend draws (see layWhenHeadless). Marks stay on the road after their
// car is gone, until cleared.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/skid_marks.h"

namespace engine {

class VehicleController;
template <class T>
class Describer;

class SkidmarksManager : public Component {
 public:
  int maxSegmentsPerWheel = 600;  // oldest segments go first
  float minSegmentLength = 0.3f;  // m between trail points
  float width = 0.22f;            // m, tyre contact width
  // Trails are laid where a backend draws them. Headless nobody sees them, and laying them every
  // step was a cost with no reader; true lays them there too (tests of the trails).
  bool layWhenHeadless = false;

  struct Entry {
    Ref<VehicleController> car;  // empty once the car is gone
    SkidMarks marks;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // The marks of one car, or null.
  const SkidMarks* marksOf(const VehicleController* car) const;
  size_t segmentCount() const;
  void ClearSkidmarks();

  static inline Ref<SkidmarksManager> Instance;

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  static void describe(Describer<SkidmarksManager>& d);

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine

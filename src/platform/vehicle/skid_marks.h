// Skid marks: a trail of segments per wheel laid where a tyre slides on a
// paved surface. Bounded per wheel; the oldest segments go first.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/core/math.h"

namespace engine {

class Car;

struct SkidSegment {
  Vec3 from, to;            // m, world, just above the surface
  Vec3 normal{0, 1, 0};     // surface normal
  float intensity = 0;      // 0..1, the mark's opacity
  float width = 0.22f;      // m
  bool joined = false;      // continues the previous segment of the same trail
};

class SkidMarks {
 public:
  int maxSegmentsPerWheel = 600;
  float minSegmentLength = 0.3f;  // m between trail points
  float lift = 0.02f;             // m above the ground, against z-fighting
  float width = 0.22f;            // m, tyre contact width

  // Call once per fixed step after the car's step.
  void Update(const Car& car);
  // Lays one segment on wheel `i`'s trail (what Update does where a tyre slides), dropping the
  // oldest beyond maxSegmentsPerWheel.
  void Lay(int i, const SkidSegment& s);
  void Clear();
  const std::deque<SkidSegment>& wheel(int i) const { return trails_[i]; }
  size_t segmentCount() const;
  uint64_t version() const { return version_; }  // changes whenever segments change
  // Segments ever laid by wheel `i`, cleared ones included: wheel(i)[k] is segment number
  // added(i) - wheel(i).size() + k, so a drawer can tell new segments from dropped ones.
  uint64_t added(int i) const { return added_[i]; }
  // Tells these marks from any other set made in this process (copies keep it).
  uint64_t uid() const { return uid_; }

 private:
  static inline uint64_t nextUid_ = 0;
  std::array<std::deque<SkidSegment>, 4> trails_;
  std::array<uint64_t, 4> added_{};
  uint64_t uid_ = ++nextUid_;
  std::array<Vec3, 4> last_{};
  std::array<bool, 4> active_{};
  uint64_t version_ = 0;
};

}  // namespace engine

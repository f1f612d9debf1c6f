/*
 * Turns each wheel's slide into a chain of segments. The first sliding step only records a start
 * point; later steps lay a segment once the contact has moved far enough from it. Lay bounds the
 * trail and bumps the version that drawers compare.
 */
#include "platform/vehicle/skid_marks.h"

#include "platform/vehicle/car.h"

namespace engine {

void SkidMarks::Update(const Car& car) {
  const auto& wheels = car.wheels();
  for (int i = 0; i < 4; ++i) {
    const WheelState& w = wheels[i];
    if (!w.grounded || w.skid <= 0) {
      active_[i] = false;  // the next mark starts a new trail
      continue;
    }
    Vec3 p = w.contactPoint + w.contactNormal * lift;
    if (!active_[i]) {
      last_[i] = p;
      active_[i] = true;
      continue;
    }
    if (Vec3::Distance(p, last_[i]) < minSegmentLength) continue;
    const auto& trail = trails_[i];
    SkidSegment s;
    s.from = last_[i];
    s.to = p;
    s.normal = w.contactNormal;
    s.intensity = w.skid;
    s.width = width;
    // An exact match with the last end point, so a slide that restarts elsewhere begins unjoined.
    s.joined = !trail.empty() && trail.back().to == s.from;
    Lay(i, s);
    last_[i] = p;
  }
}

void SkidMarks::Lay(int i, const SkidSegment& s) {
  auto& trail = trails_[i];
  trail.push_back(s);
  ++added_[i];
  while (static_cast<int>(trail.size()) > maxSegmentsPerWheel) trail.pop_front();
  ++version_;
}

void SkidMarks::Clear() {
  for (auto& t : trails_) t.clear();
  // Otherwise the next segment would start from a point recorded before the clear.
  active_ = {};
  ++version_;
}

size_t SkidMarks::segmentCount() const {
  size_t n = 0;
  for (const auto& t : trails_) n += t.size();
  return n;
}

}  // namespace engine

// The racing line's queries: the nearest point, a point at a distance, and the
// flat copy of its positions the autopilot searches every step.
#include <algorithm>

#include "platform/vehicle/track/nearest_on_loop.h"
#include "platform/vehicle/track/track.h"

namespace engine {

using track_detail::kLineAhead;
using track_detail::kLineBack;
using track_detail::LoopDistance;
using track_detail::NearestOnLoop;

int RacingLine::Nearest(const Vec3& p, int hint) const { return NearestOnLoop(points, p, hint, kLineBack, kLineAhead); }

RacingLinePositions::RacingLinePositions(const RacingLine& line) {
  const size_t n = line.points.size();
  x.resize(n);
  y.resize(n);
  z.resize(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = line.points[i].position.x;
    y[i] = line.points[i].position.y;
    z[i] = line.points[i].position.z;
  }
}

int RacingLinePositions::Nearest(const Vec3& p, int hint) const {
  const float* px = x.data();
  const float* py = y.data();
  const float* pz = z.data();
  const Vec3 at = p;  // a copy the writes below cannot alias, so the loop vectorises
  return NearestOnLoop(static_cast<int>(x.size()), hint, kLineBack, kLineAhead,
                       [px, py, pz, at](int first, int end, float* __restrict out) {
                         for (int i = first; i < end; ++i) out[i - first] = LoopDistance(px[i], py[i], pz[i], at);
                       });
}

RacingLinePoint RacingLine::At(float s) const {
  if (points.empty()) return {};
  s = Mathf::Repeat(s, length);
  // Points are evenly enough spaced for a bisection on distance.
  auto it = std::upper_bound(points.begin(), points.end(), s,
                             [](float v, const RacingLinePoint& p) { return v < p.distance; });
  int i1 = static_cast<int>(it - points.begin());
  int i0 = i1 - 1;
  if (i0 < 0) i0 = 0;
  int n = static_cast<int>(points.size());
  const RacingLinePoint& a = points[i0];
  const RacingLinePoint& b = points[i1 % n];
  float span = (i1 < n ? b.distance : length) - a.distance;
  float t = span > 1e-4f ? (s - a.distance) / span : 0.f;
  RacingLinePoint r = a;
  r.position = a.position + (b.position - a.position) * t;
  r.tangent = (a.tangent + (b.tangent - a.tangent) * t).normalized();
  r.curvature = a.curvature + (b.curvature - a.curvature) * t;
  r.offset = a.offset + (b.offset - a.offset) * t;
  r.distance = s;
  return r;
}

}  // namespace engine

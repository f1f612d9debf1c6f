// The nearest-point search on a closed loop of points, shared by the track's
// centre samples and the racing line (internal to the track folder).
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/math.h"

namespace engine::track_detail {

// The racing line's search window around a hint, in points.
constexpr int kLineBack = 8, kLineAhead = 24;

// Squared distance from `p` with the height counting a quarter. The flat part keeps the
// order of the sums of the full Vec3 form it replaced (whose y term was zero).
inline float LoopDistance(float x, float y, float z, const Vec3& p) {
  float dx = x - p.x, dz = z - p.z, dy = y - p.y;
  return dx * dx + dz * dz + 0.25f * (dy * dy);
}

// Index of the first nearest of `n` loop points. `distances(first, end, out)` writes
// LoopDistance of points [first, end) to out[0..]: a caller with plain arrays gets that
// loop vectorised, and the pick then runs on the figures in order. With a valid `hint` only
// the window [hint - back, hint + ahead] is searched (in order, as at most two straight runs,
// up to the loop's end and on from 0), which is what a car moving along the loop needs each step.
template <class Distances>
int NearestOnLoop(int n, int hint, int back, int ahead, Distances&& distances) {
  if (n <= 0) return -1;
  int best = 0;
  float bestD = 1e30f;
  constexpr int kChunk = 64;
  float d[kChunk];
  auto scan = [&](int first, int end) {
    for (int i = first; i < end; i += kChunk) {
      const int m = std::min(kChunk, end - i);
      distances(i, i + m, d);
      for (int k = 0; k < m; ++k)
        if (d[k] < bestD) {
          bestD = d[k];
          best = i + k;
        }
    }
  };
  if (hint < 0 || hint >= n) {
    scan(0, n);
    return best;
  }
  int first = ((hint - back) % n + n) % n;
  for (int left = back + ahead + 1; left > 0;) {
    const int end = std::min(n, first + left);
    scan(first, end);
    left -= end - first;
    first = 0;
  }
  return best;
}

// The search over points that carry a `position`.
template <class Point>
int NearestOnLoop(const std::vector<Point>& pts, const Vec3& p, int hint, int back, int ahead) {
  return NearestOnLoop(static_cast<int>(pts.size()), hint, back, ahead, [&](int first, int end, float* out) {
    for (int i = first; i < end; ++i) {
      const Vec3& q = pts[i].position;
      out[i - first] = LoopDistance(q.x, q.y, q.z, p);
    }
  });
}

}  // namespace engine::track_detail

#include "platform/vehicle/track/line_descent.h"

#include <algorithm>

namespace engine {

// Thousands of sweeps over every loop point make this the bulk of building a
// track, so it runs on plain x and z arrays with the wrap-around handled at the
// two ends: the inner loops then vectorise. Each sum keeps the order of the
// Vec3 form it replaced (the height terms were zero: an exact +0 stands in
// for them in the dot product), so the line comes out bit for bit the same.
std::vector<float> DescendLineOffsets(const std::vector<Vec3>& centre, const std::vector<Vec3>& right,
                                      const std::vector<Vec3>& acrossFlat, const std::vector<float>& limit,
                                      int iterations) {
  const int n = static_cast<int>(centre.size());
  std::vector<float> co(n, 0.f);
  std::vector<float> cx(n), cz(n), rx(n), rz(n), ax(n), az(n), lo(n), hi(n);
  for (int j = 0; j < n; ++j) {
    cx[j] = centre[j].x;
    cz[j] = centre[j].z;
    rx[j] = right[j].x;
    rz[j] = right[j].z;
    ax[j] = acrossFlat[j].x;
    az[j] = acrossFlat[j].z;
    lo[j] = -limit[j];
    hi[j] = limit[j];
  }
  std::vector<float> px(n), pz(n), lx(n), lz(n);
  float* const o = co.data();
  float* const Px = px.data();
  float* const Pz = pz.data();
  float* const Lx = lx.data();
  float* const Lz = lz.data();
  // Second difference of a closed loop: (a[j-1] - a[j] * 2) + a[j+1].
  auto bend = [n](const float* a, float* out) {
    out[0] = a[n - 1] - a[0] * 2.f + a[1];
    for (int j = 1; j < n - 1; ++j) out[j] = a[j - 1] - a[j] * 2.f + a[j + 1];
    out[n - 1] = a[n - 2] - a[n - 1] * 2.f + a[0];
  };
  auto step = [&](int j, float gx, float gz) {
    float dot = gx * ax[j] + 0.f + gz * az[j];
    o[j] = std::clamp(o[j] - 0.05f * dot, lo[j], hi[j]);
  };
  for (int iter = 0; iter < iterations; ++iter) {
    for (int j = 0; j < n; ++j) {
      Px[j] = cx[j] + rx[j] * o[j];
      Pz[j] = cz[j] + rz[j] * o[j];
    }
    bend(Px, Lx);
    bend(Pz, Lz);
    step(0, Lx[n - 1] - Lx[0] * 2.f + Lx[1], Lz[n - 1] - Lz[0] * 2.f + Lz[1]);
    for (int j = 1; j < n - 1; ++j)
      step(j, Lx[j - 1] - Lx[j] * 2.f + Lx[j + 1], Lz[j - 1] - Lz[j] * 2.f + Lz[j + 1]);
    step(n - 1, Lx[n - 2] - Lx[n - 1] * 2.f + Lx[0], Lz[n - 2] - Lz[n - 1] * 2.f + Lz[0]);
  }
  return co;
}

}  // namespace engine

// Small pieces both driving styles share (internal to the autopilot).
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/vehicle/autopilot/autopilot.h"

namespace engine::autopilot_detail {

constexpr float kGravity = 9.81f;
inline float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
inline float Sign(float v) { return v < 0 ? -1.f : 1.f; }

// Driving on grip towards `targetSpeed` (m/s) with the steering `pursuit`
// (rad of front-wheel angle; `lock` is the current lock in rad).
VehicleInput GripInput(float pursuit, float lock, float targetSpeed, float v, float lineFactor, float maxSlip,
                       float beta, const AutopilotParams& params);

}  // namespace engine::autopilot_detail

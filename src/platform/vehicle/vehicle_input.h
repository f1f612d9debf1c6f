// The one record every driver (keys, touch, gamepad, autopilot) writes and
// the car reads at each fixed step.
#pragma once

namespace engine {

struct VehicleInput {
  float steer = 0;      // -1 full left .. +1 full right (towards the car's +X)
  float gas = 0;        // 0..1 throttle pedal (in reverse gear: the brake)
  float brake = 0;      // 0..1 brake pedal; held at a standstill it selects reverse
  float handbrake = 0;  // 0..1, locks the rear wheels when high
  float boost = 0;      // 0 = off; 1 = full nitro; higher values push harder
};

}  // namespace engine

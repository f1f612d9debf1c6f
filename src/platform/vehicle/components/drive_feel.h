// How the player's hands become the car's input. Keys are all-or-nothing,
// so they are shaped: steering and pedals ramp, the steering a key reaches
// narrows with speed to what the front tyres can use, full throttle from
// rest is held near the grip of the driven wheels, steering into a slide
// aims the front wheels down the direction of travel, and a slide the
// player is not catching loses the throttle before it becomes a spin. An
// analog stick or pedal keeps its value (precision is the point of one):
// only the launch help caps a floored trigger from rest, and the
// countersteer and spin helps reach a stick when `analogSteerHelps` is set.
//
// One DriveFeel per driven car: it keeps the ramped values between steps.
#pragma once

#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {

class Car;

struct DriveFeel {
  // --- keys: ramps (input units per second; 1 = the whole range in 1 s)
  float steerInRate = 2.5f;      // 1/s towards the held side: full lock 0.4 s after the press
  float steerReturnRate = 5.f;   // 1/s back to centre on release, and through centre to the other side
  float throttleRiseRate = 3.f;  // 1/s: full throttle 0.33 s after the press
  float throttleFallRate = 8.f;  // 1/s: a lift is quick, so a slide can be trimmed with taps
  float brakeRiseRate = 5.f;     // 1/s
  float brakeFallRate = 10.f;    // 1/s

  // --- keys: speed-dependent steering limit. A held key reaches the front
  // angle the tyres turn into grip at this speed (the angle whose turn
  // radius needs `grip` g, plus the peak slip angle), times this margin,
  // as a fraction of the car's lock; never less than steerLimitFloor.
  bool speedSteerLimit = true;
  float steerLimitMargin = 1.25f;  // 1 = exactly the grip limit; above: a little past it
  float steerLimitFloor = 0.15f;   // fraction of the car's lock a key always reaches

  // --- launch help: while slower than launchHelpFullKmh the throttle is
  // capped near what the driven tyres can take (their grip against the
  // gear's full torque), and lower still while they slip past launchSlip;
  // the cap fades out by launchHelpEndKmh, where power-over slides are
  // wanted, and in a slide. Throttle under the cap passes as it is.
  bool launchHelp = true;
  float launchSlip = 0.15f;         // slip ratio ((wheel - ground) / ground speed) allowed
  float launchHelpFullKmh = 35.f;   // km/h
  float launchHelpEndKmh = 55.f;    // km/h
  float launchHelpSlideFromDeg = 6.f;  // degrees of drift angle where the help starts to step aside
  float launchHelpSlideToDeg = 15.f;   // degrees where it has (a slide is the player's to hold)
  float launchTrimRate = 12.f;      // 1/s the throttle cap falls per unit of excess slip
  float launchRecoverRate = 2.f;    // 1/s the cap rises again while the wheels hook up

  // --- countersteer help: steering into a slide (towards the side the car
  // travels to) aims the front wheels along the front axle's travel, led by
  // up to the tyres' peak slip angle while the slide still swings wider
  // (pushing the nose back) and trailing it once it swings back (so the catch
  // does not whip into a slide the other way). The player's input blends
  // with that aim by this weight: 0 off, 1 the aim alone once a key or stick
  // is a quarter of the way in.
  float countersteerHelp = 0.75f;
  float countersteerFromDeg = 4.f;  // degrees of drift angle where the help starts
  float countersteerFullDeg = 10.f; // degrees where it is at full strength
  float countersteerYawRate = 0.5f; // rad/s of yaw where the wheels lead (or trail) the travel by the peak slip angle

  // --- spin guard: in a slide the player is not countersteering, the
  // throttle fades from spinGuardFromDeg to nothing at spinGuardToDeg of
  // drift, so a held key and throttle make a slide rather than a spin.
  // spinGuardToDeg <= spinGuardFromDeg turns it off.
  float spinGuardFromDeg = 20.f;  // degrees of drift angle
  float spinGuardToDeg = 40.f;    // degrees

  bool analogLaunchHelp = true;   // the launch help caps a gamepad or pedal throttle too
  bool analogSteerHelps = false;  // the countersteer help and spin guard act on a stick too

  // Keys held this step -> input. `car` (may be null: no speed-aware shaping)
  // is the car driven.
  VehicleInput Keys(const KeyState& keys, const Car* car, float dt);
  // Stick and pedal values (-1..1 steer, 0..1 pedals) -> input.
  VehicleInput Analog(const VehicleInput& raw, const Car* car, float dt);
  // Forgets the ramps (a new car, a respawn).
  void Reset();

  // The fraction of the car's current lock a held key reaches (1 below the
  // speed where the lock itself is the limit).
  float KeySteerLimit(const Car& car) const;
  // 0..1, the launch help's slip feedback now (it multiplies the grip estimate).
  float throttleCap() const { return gasCap_; }

 private:
  float Countersteer(float steer, const Car& car) const;
  float LaunchCap(float gas, const Car& car, float dt);
  float SpinGuard(float steer, const Car& car) const;

  float steer_ = 0, gas_ = 0, brake_ = 0;
  float gasCap_ = 1;
};

}  // namespace engine

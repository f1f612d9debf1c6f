#include "platform/vehicle/components/drive_feel.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/car.h"
#include "platform/vehicle/surface.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
float Sign(float v) { return v < 0 ? -1.f : 1.f; }
}  // namespace

void DriveFeel::Reset() {
  steer_ = gas_ = brake_ = 0;
  gasCap_ = 1;
}

float DriveFeel::KeySteerLimit(const Car& car) const {
  if (!speedSteerLimit) return 1.f;
  const CarParams& p = car.params;
  float v = car.speed();
  float lock = car.steerLock();
  if (lock <= 0 || v < 1.f) return 1.f;
  // Front angle of a steady turn at `grip` g, plus the slip angle the front
  // tyres run at their peak: past that, more lock only scrubs or spins.
  float wheelbase = std::max(p.frontAxleZ - p.rearAxleZ, 0.5f);
  float useful = std::atan(wheelbase * p.grip * kGravity / (v * v)) + p.peakSlipAngleDeg * kDeg2Rad;
  return std::clamp(useful * steerLimitMargin / lock, std::clamp(steerLimitFloor, 0.f, 1.f), 1.f);
}

float DriveFeel::Countersteer(float steer, const Car& car) const {
  float drift = car.driftAngle();
  if (countersteerHelp <= 0 || steer * drift <= 0 || car.forwardSpeed() < 3.f || car.gear() < 0) return steer;
  float lock = car.steerLock();
  if (lock <= 0) return steer;
  float w = std::clamp(countersteerHelp, 0.f, 1.f) *
            Mathf::SmoothStep(0.f, 1.f, Mathf::InverseLerp(countersteerFromDeg, countersteerFullDeg, std::fabs(drift) * kRad2Deg));
  // The front axle travels at its own angle (the yaw swings it out further
  // than the car's centre); wheels turned a peak slip angle past it push the
  // nose back with the most force the tyres have.
  const CarParams& p = car.params;
  Quat rot = car.rotation();
  Vec3 axle = car.velocity() + Vec3::Cross(car.angularVelocity(), rot * Vec3{0, 0, p.frontAxleZ - p.centerOfMass.z});
  Vec3 local = rot.inverse() * axle;
  float axleAngle = std::atan2(local.x, std::max(local.z, 0.1f));
  // The margin follows the yaw: while the slide still swings wider they
  // push the nose back; once it swings back they trail the travel, so the
  // catch does not whip the car into a slide the other way.
  float yawInto = -Vec3::Dot(car.angularVelocity(), rot * Vec3::up()) * Sign(drift);  // rad/s, growing the slide
  float margin = std::clamp(yawInto / std::max(countersteerYawRate, 0.05f), -1.f, 1.f);
  float target = axleAngle + Sign(drift) * margin * p.peakSlipAngleDeg * kDeg2Rad;
  // A light touch on the key (or stick) asks for part of it.
  float reach = std::min(1.f, std::fabs(steer) * 4.f);
  float aim = std::clamp(target / lock, -1.f, 1.f) * reach;
  if (aim * drift <= 0) return steer;  // never steer out of the slide for the player
  return steer + (aim - steer) * w;
}

float DriveFeel::LaunchCap(float gas, const Car& car, float dt) {
  // A slide already under way is the player's: the throttle is what holds it.
  float fade = (1.f - Mathf::InverseLerp(launchHelpFullKmh, launchHelpEndKmh, car.kmh())) *
               (1.f - Mathf::InverseLerp(launchHelpSlideFromDeg, launchHelpSlideToDeg, std::fabs(car.driftAngle()) * kRad2Deg));
  // In reverse the throttle key is the brake: nothing to cap.
  if (!launchHelp || fade <= 0 || car.gear() <= 0) {
    gasCap_ = 1;
    return 1.f;
  }
  const CarParams& p = car.params;
  // What the driven tyres can push, against what full throttle sends them
  // in this gear: the cap starts where the wheels would just break loose.
  float traction = 0, slip = 0;
  int driven = 0;
  for (int i = 0; i < 4; ++i) {
    const WheelState& w = car.wheels()[i];
    if (!w.driven) continue;
    ++driven;
    if (!w.grounded) continue;
    float mu = p.grip * (i < 2 ? p.frontGrip : p.rearGrip) * PropertiesOf(w.surface).grip;
    traction += mu * w.load;
    slip = std::max(slip, w.slipRatio * static_cast<float>(car.direction()));
  }
  float ratio = 0;
  int g = car.gear();
  if (g > 0 && g <= static_cast<int>(p.gearRatios.size())) ratio = p.gearRatios[g - 1];
  float full = car.EngineTorqueAt(car.engineRPM()) * ratio * p.finalDrive * p.drivetrainEfficiency / std::max(p.wheelRadius, 0.05f);
  float feedForward = driven > 0 && full > 0 ? std::clamp(traction / full, 0.f, 1.f) : 1.f;
  // Feedback on top: the load shifts and the engine's own inertia make the
  // estimate loose, so the measured slip trims it.
  if (gas > 0 && slip > launchSlip)
    gasCap_ = std::max(0.1f, gasCap_ - launchTrimRate * (slip - launchSlip) * dt);
  else
    gasCap_ = std::min(1.f, gasCap_ + launchRecoverRate * dt);
  // A little over the estimate: the tyres' peak lies past the point where
  // they start to slip, and the feedback catches what is too much.
  constexpr float kPastGrip = 1.15f;
  float cap = std::min(1.f, feedForward * kPastGrip) * gasCap_;
  return 1.f + (cap - 1.f) * fade;
}

float DriveFeel::SpinGuard(float steer, const Car& car) const {
  float drift = std::fabs(car.driftAngle()) * kRad2Deg;
  if (spinGuardToDeg <= spinGuardFromDeg || car.gear() < 0) return 1.f;
  // Countersteering keeps the throttle: it is what holds a slide.
  if (steer * car.driftAngle() > 0) return 1.f;
  return 1.f - Mathf::InverseLerp(spinGuardFromDeg, spinGuardToDeg, drift);
}

VehicleInput DriveFeel::Keys(const KeyState& k, const Car* car, float dt) {
  float target = (k.right ? 1.f : 0.f) - (k.left ? 1.f : 0.f);
  if (car) target *= KeySteerLimit(*car);
  // Returning, or crossing to the other side, goes at the return rate.
  bool returning = target == 0 || (steer_ != 0 && Sign(target) != Sign(steer_)) || std::fabs(target) < std::fabs(steer_);
  steer_ = Mathf::MoveTowards(steer_, target, (returning ? steerReturnRate : steerInRate) * dt);
  gas_ = Mathf::MoveTowards(gas_, k.up ? 1.f : 0.f, (k.up ? throttleRiseRate : throttleFallRate) * dt);
  brake_ = Mathf::MoveTowards(brake_, k.down ? 1.f : 0.f, (k.down ? brakeRiseRate : brakeFallRate) * dt);
  VehicleInput in;
  in.steer = car ? Countersteer(steer_, *car) : steer_;
  in.gas = car ? std::min(gas_, LaunchCap(gas_, *car, dt)) * SpinGuard(in.steer, *car) : gas_;
  in.brake = brake_;
  in.handbrake = k.handbrake ? 1.f : 0.f;
  in.boost = k.boost ? 1.f : 0.f;
  return in;
}

VehicleInput DriveFeel::Analog(const VehicleInput& raw, const Car* car, float dt) {
  VehicleInput in = raw;
  steer_ = raw.steer;
  gas_ = raw.gas;
  brake_ = raw.brake;
  if (!car) return in;
  // A cap, not a scale: a trigger held short of the grip passes untouched.
  if (analogLaunchHelp) in.gas = std::min(in.gas, LaunchCap(in.gas, *car, dt));
  if (analogSteerHelps) {
    in.steer = Countersteer(raw.steer, *car);
    in.gas *= SpinGuard(in.steer, *car);
  }
  return in;
}

}  // namespace engine

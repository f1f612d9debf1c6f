#include "platform/vehicle/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/car.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
float Sign(float v) { return v < 0 ? -1.f : 1.f; }
}  // namespace

Autopilot::Autopilot(const RacingLine& line, const AutopilotParams& p) : params(p), line_(&line) {}

void Autopilot::PlanSpeeds(const Car& car) {
  const auto& pts = line_->points;
  const int n = static_cast<int>(pts.size());
  speed_.assign(n, 0.f);
  const CarParams& cp = car.params;
  float mu = cp.grip * std::min(cp.frontGrip, cp.rearGrip);
  float vmax = std::min(params.maxSpeedKmh / 3.6f, PredictTopSpeed(cp));
  for (int i = 0; i < n; ++i) {
    float k = std::max(std::fabs(pts[i].curvature), 1e-4f);
    // Loose and wet surfaces get extra margin: the engine is just as strong
    // there, so power and lift-off slides come much sooner.
    float grip = params.cornerGrip * mu * pts[i].grip * std::sqrt(pts[i].grip);
    float v = std::sqrt(grip * kGravity / k);
    if (params.style == DriveStyle::Drift && std::fabs(pts[i].curvature) > params.driftCurvature)
      v = std::sqrt(params.driftSpeedShare * mu * pts[i].grip * kGravity / k);
    speed_[i] = std::min(v, vmax);
  }
  // Acceleration: out of a corner the car can only gain speed so fast;
  // asking for more just spins the rear wheels.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      int j = (i + 1) % n;
      float ds = Vec3::Distance(pts[i].position, pts[j].position);
      float a = params.accelLimit * pts[i].grip;
      speed_[j] = std::min(speed_[j], std::sqrt(speed_[i] * speed_[i] + 2.f * a * ds));
    }
  }
  // Braking: walk backwards twice round the loop so the start line sees the
  // corners before it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = n - 1; i >= 0; --i) {
      int j = (i + 1) % n;
      float ds = Vec3::Distance(pts[i].position, pts[j].position);
      float a = params.brakeDecel * pts[i].grip;
      speed_[i] = std::min(speed_[i], std::sqrt(speed_[j] * speed_[j] + 2.f * a * ds));
    }
  }
  planned_ = true;
}

float Autopilot::SpeedAt(float s) const {
  RacingLinePoint p = line_->At(s);
  int i = line_->Nearest(p.position, nearest_);
  return speed_[i];
}

// Largest |curvature| over [from, from + span]; `signedPeak` gets its signed value.
float Autopilot::CurvatureAhead(float from, float span, float* signedPeak) const {
  float peak = 0, sp = 0;
  for (float d = 0; d <= span; d += 2.f) {
    float k = line_->At(from + d).curvature;
    if (std::fabs(k) > peak) {
      peak = std::fabs(k);
      sp = k;
    }
  }
  if (signedPeak) *signedPeak = sp;
  return peak;
}

VehicleInput Autopilot::Update(const Car& car, float dt) {
  VehicleInput in;
  if (line_->points.empty()) return in;
  if (!planned_) PlanSpeeds(car);
  const RacingLine& line = *line_;
  const Vec3 pos = car.position();
  const Quat inv = car.rotation().inverse();
  const float v = std::max(car.forwardSpeed(), 0.f);
  const float beta = car.driftAngle();

  nearest_ = line.Nearest(pos, nearest_);
  float s = line.points[nearest_].distance;
  if (progress_ == 0 && lastDistance_ == 0) lastDistance_ = s;
  float ds = s - lastDistance_;
  if (ds < -line.length * 0.5f) ds += line.length;
  if (ds > line.length * 0.5f) ds -= line.length;
  progress_ += ds;
  lastDistance_ = s;

  const CarParams& cp = car.params;
  const float wheelbase = std::max(cp.frontAxleZ - cp.rearAxleZ, 0.5f);
  const float lock = std::max(car.steerLock(), 0.05f);
  auto aim = [&](float lookAhead) {
    Vec3 local = inv * (line.At(s + lookAhead).position - pos);
    return std::atan2(local.x, local.z);
  };
  const float look = Clamp(v * params.lookAheadTime, params.minLookAhead, params.maxLookAhead);
  const float alpha = aim(look);
  // Pure pursuit, plus countersteer once the tail steps out further than a
  // car at the limit runs sideways anyway (countering that would push it wide).
  const float overSlip = Sign(beta) * std::max(std::fabs(beta) - 0.10f, 0.f);
  const float pursuit = std::atan(2.f * wheelbase * std::sin(alpha) / look) + 1.5f * overSlip;
  targetSpeed_ = SpeedAt(s + v * 0.25f);
  // Off the line (running wide): stop adding speed until it is back in
  // reach. Braking here would only unsettle the car further.
  float lineFactor;
  {
    Vec3 off = pos - line.points[nearest_].position;
    float lateral = std::sqrt(off.x * off.x + off.z * off.z);
    lineFactor = Clamp(1.f - (lateral - 1.5f) * 0.06f, 0.75f, 1.f);
  }

  float maxSlip = 0;
  for (const auto& w : car.wheels())
    if (w.driven && w.grounded) maxSlip = std::max(maxSlip, w.slipRatio);

  // Stuck against something: back off and try again.
  if (phase_ != Phase::Recover) {
    stuckTime_ = car.speed() < 1.f ? stuckTime_ + dt : 0.f;
    if (stuckTime_ > 2.5f) {
      phase_ = Phase::Recover;
      recoverTime_ = 0;
      stuckTime_ = 0;
    }
  }
  if (phase_ == Phase::Recover) {
    recoverTime_ += dt;
    in.brake = 1;  // at a standstill the brake backs the car up
    in.steer = -Sign(alpha);
    if (recoverTime_ > 1.5f) phase_ = Phase::Grip;
    lastBeta_ = beta;
    return in;
  }

  auto gripDrive = [&]() {
    in.steer = Clamp(pursuit / lock, -1.f, 1.f);
    float err = targetSpeed_ - v;
    float gas = Clamp(0.3f + 0.35f * (targetSpeed_ * lineFactor - v), 0.f, 1.f);
    if (err < -1.f) {
      in.brake = Clamp(-(err + 1.f) * 0.25f, 0.f, 1.f);
      gas = 0;
    }
    if (maxSlip > params.wheelspinLimit) gas *= Clamp(1.f - (maxSlip - params.wheelspinLimit) * 4.f, 0.15f, 1.f);
    // The tail is stepping out: ease off before it becomes a spin.
    // (At walking pace a tight turn alone reads as a large angle.)
    float slide = std::fabs(beta) * Clamp((v - 4.f) / 6.f, 0.f, 1.f);
    gas *= Clamp(1.f - (slide - 0.06f) * 6.f, 0.f, 1.f);
    // ...but not to nothing: engine braking on the rear wheels tightens a slide.
    if (slide > 0.12f) gas = std::max(gas, 0.15f);
    // Braking on a sliding car only makes the slide worse.
    in.brake *= Clamp(1.f - (slide - 0.08f) * 5.f, 0.f, 1.f);
    in.gas = gas;
  };

  phaseTime_ += dt;
  auto enter = [&](Phase p) {
    phase_ = p;
    phaseTime_ = 0;
  };
  if (params.style == DriveStyle::Grip) {
    phase_ = Phase::Grip;
    gripDrive();
    lastBeta_ = beta;
    return in;
  }

  // --- drift style
  float signedK = 0;
  float into = -beta * cornerSign_;  // slide angle in the corner's sense
  float rate = (into - (-lastBeta_ * cornerSign_)) / std::max(dt, 1e-4f);
  switch (phase_) {
    case Phase::Grip:
    case Phase::Approach: {
      gripDrive();
      // The corner starts within a short reach: throw the car in.
      float reach = std::max(v * 0.35f, 3.f);
      float k = CurvatureAhead(s, reach, &signedK);
      if (k > params.driftCurvature && v > params.driftMinSpeed) {
        cornerSign_ = Sign(signedK);
        enter(Phase::Entry);
      } else {
        phase_ = Phase::Approach;
      }
      break;
    }
    case Phase::Entry:
      in.steer = cornerSign_;
      in.handbrake = 1;
      in.gas = 0.5f;
      if (phaseTime_ > 0.3f || into > 0.3f) enter(Phase::Hold);
      break;
    case Phase::Hold: {
      // Front wheels point where the car should go; the throttle sets the angle.
      // Act on where the angle is heading, not where it is: the car's yaw
      // carries on for a moment after the throttle changes.
      float predicted = into + 0.3f * rate;
      float theta = aim(Clamp(v * 0.7f, 8.f, 25.f));
      float delta = theta - cornerSign_ * 0.6f * (predicted - params.driftAngleTarget);
      in.steer = Clamp(delta / lock, -1.f, 1.f);
      float e = params.driftAngleTarget - predicted;
      float gas = 0.55f + 1.8f * e;
      if (v > targetSpeed_ * 1.35f) gas *= 0.6f;
      in.gas = Clamp(gas, 0.f, 1.f);
      float k = CurvatureAhead(s, std::max(v * 0.8f, 6.f), nullptr);
      if (k < params.driftCurvature * 0.6f || v < params.driftMinSpeed * 0.8f || into < -0.2f) enter(Phase::Exit);
      break;
    }
    case Phase::Exit:
      in.steer = Clamp((pursuit + 0.5f * beta) / lock, -1.f, 1.f);
      in.gas = 0.35f;
      if (std::fabs(beta) < 0.12f || phaseTime_ > 1.5f) enter(Phase::Grip);
      break;
    case Phase::Recover:
      break;
  }
  lastBeta_ = beta;
  return in;
}

}  // namespace engine

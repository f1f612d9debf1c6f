#include "platform/vehicle/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/autopilot/autopilot_common.h"
#include "platform/vehicle/car.h"

namespace engine {

using namespace autopilot_detail;

Autopilot::Autopilot(const RacingLine& line, const AutopilotParams& p) : params(p), line_(&line) {}

void Autopilot::PlanSpeeds(const Car& car) {
  const auto& pts = line_->points;
  const int n = static_cast<int>(pts.size());
  positions_ = RacingLinePositions(*line_);
  speed_.assign(n, 0.f);
  const CarParams& cp = car.params;
  float mu = cp.grip * std::min(cp.frontGrip, cp.rearGrip);
  float vmax = std::min(params.maxSpeedKmh / 3.6f, PredictTopSpeed(cp));
  const bool drift = params.style == DriveStyle::Drift;
  if (drift) corners_ = FindDriftCorners(*line_, params.driftCurvature);
  std::vector<char> inSlide(n, 0);
  for (const DriftCorner& c : corners_) {
    if (!c.drifted) continue;
    for (int i = 0; i < n; ++i) {
      float d = pts[i].distance;
      if ((d >= c.start && d <= c.end) || (d + line_->length >= c.start && d + line_->length <= c.end)) inSlide[i] = 1;
    }
  }
  for (int i = 0; i < n; ++i) {
    float k = std::max(std::fabs(pts[i].curvature), 1e-4f);
    // Loose and wet surfaces get extra margin: the engine is just as strong
    // there, so power and lift-off slides come much sooner.
    float grip = params.cornerGrip * mu * pts[i].grip * std::sqrt(pts[i].grip);
    float v = std::sqrt(grip * kGravity / k);
    // A slide runs wide of the grip line unless it starts slower: the tyres
    // sliding sideways hold the car with less than their peak.
    // On a narrow road there is less room to run wide: slower still.
    if (inSlide[i]) {
      float room = pts[i].halfWidth > 0 ? Clamp(pts[i].halfWidth / 6.f, 0.7f, 1.f) : 1.f;
      v = std::sqrt(params.driftSpeedShare * room * mu * pts[i].grip * kGravity / k);
    }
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
  for (DriftCorner& c : corners_) {
    c.slideSpeed = vmax;
    for (int i = 0; i < n; ++i) {
      float d = pts[i].distance;
      if ((d >= c.turnIn && d <= c.end) || (d + line_->length >= c.turnIn && d + line_->length <= c.end))
        c.slideSpeed = std::min(c.slideSpeed, speed_[i]);
    }
  }
  planned_ = true;
}

float Autopilot::SpeedAt(float s) const {
  RacingLinePoint p = line_->At(s);
  int i = positions_.Nearest(p.position, nearest_);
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

Vec3 Autopilot::SteeringTarget(float s, float ahead) const {
  RacingLinePoint p = line_->At(s + ahead);
  if (obstacles.empty()) return p.position;
  const Vec3 right = Vec3::Cross(Vec3::up(), p.tangent);
  float shift = 0;
  for (const Vec3& o : obstacles) {
    Vec3 d = o - p.position;
    float along = Vec3::Dot(d, p.tangent), across = Vec3::Dot(d, right);
    // Only what the car is about to pass, and only what is close to the line.
    if (std::fabs(along) > 12.f || std::fabs(across) >= obstacleClearance) continue;
    float need = (obstacleClearance - std::fabs(across)) * (1.f - std::fabs(along) / 12.f);
    float away = across > 0 ? -need : need;
    if (std::fabs(away) > std::fabs(shift)) shift = away;
  }
  return p.position + right * shift;
}

VehicleInput Autopilot::Update(const Car& car, float dt) {
  VehicleInput in;
  if (line_->points.empty()) return in;
  if (!planned_) PlanSpeeds(car);
  const RacingLine& line = *line_;
  motion_ = car.motion();
  const Vec3 pos = motion_.position;
  const Quat inv = motion_.rotation.inverse();
  const float v = std::max(motion_.forwardSpeed, 0.f);
  const float beta = motion_.driftAngle;

  nearest_ = positions_.Nearest(pos, nearest_);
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
    Vec3 local = inv * (SteeringTarget(s, lookAhead) - pos);
    return std::atan2(local.x, local.z);
  };
  const float look = Clamp(v * params.lookAheadTime, params.minLookAhead, params.maxLookAhead);
  const float alpha = aim(look);
  // Pure pursuit, plus countersteer once the tail steps out further than a
  // car at the limit runs sideways anyway (countering that would push it wide).
  const float overSlip = Sign(beta) * std::max(std::fabs(beta) - 0.10f, 0.f);
  const float pursuit = std::atan(2.f * wheelbase * std::sin(alpha) / look) + 1.5f * overSlip;
  targetSpeed_ = SpeedAt(s + v * 0.25f);
  if (params.paceLimitKmh > 0) targetSpeed_ = std::min(targetSpeed_, params.paceLimitKmh / 3.6f);
  // Off the line (running wide): stop adding speed until it is back in
  // reach. Braking here would only unsettle the car further.
  float lineFactor;
  {
    const RacingLinePoint& np = line.points[nearest_];
    Vec3 off = pos - np.position;
    Vec3 right = Vec3::Cross(Vec3::up(), np.tangent);
    lateral_ = Vec3::Dot(off, right);
    float across = std::sqrt(off.x * off.x + off.z * off.z);
    lineFactor = Clamp(1.f - (across - 1.5f) * 0.06f, 0.75f, 1.f);
  }

  float maxSlip = 0;
  for (const auto& w : car.wheels())
    if (w.driven && w.grounded) maxSlip = std::max(maxSlip, w.slipRatio);

  // Stuck against something: back off and try again. (Not a car that has yet to move: it is
  // held on the line for the start, and backing up there would cost the start.)
  if (motion_.speed > 2.f) moved_ = true;
  if (phase_ != Phase::Recover && moved_) {
    // (Turning on the spot counts: a slide that has stopped going anywhere.)
    stuckTime_ = motion_.speed < 2.f ? stuckTime_ + dt : 0.f;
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

  if (params.style == DriveStyle::Grip) {
    phase_ = Phase::Grip;
    in = GripInput(pursuit, lock, targetSpeed_, v, lineFactor, maxSlip, beta, params);
    lastBeta_ = beta;
    return in;
  }

  s_ = s;
  v_ = v;
  beta_ = beta;
  lock_ = lock;
  pursuit_ = pursuit;
  alphaAim_ = alpha;
  in = GripInput(pursuit, lock, targetSpeed_, v, lineFactor, maxSlip, beta, params);
  DriftDrive(car, dt, in);
  lastBeta_ = beta;
  return in;
}

}  // namespace engine

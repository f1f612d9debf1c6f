/*
 * Turns driver input into forces on a rigid chassis that stands on four raycast wheels. One
 * FixedUpdate reads the body's pose and velocity, settles engine and gear, finds the ground under
 * the wheels, works out drive and brake torque, solves wheel spin against tyre grip and then adds
 * the resulting forces to the body. That order matters, because later stages use loads, pedals and
 * torques left by earlier ones. Traction control and ABS look at the slip stored by the previous
 * step, so wheel state has to survive between steps. The free functions hold the tyre and engine
 * curves, so torque and top speed can be computed from parameters without a car.
 */
#include "platform/vehicle/car.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/surface.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;
// Converts rad/s to rpm, about 9.55 rpm per rad/s.
constexpr float kRpmPerRadS = 60.f / (2.f * kPi);
// Rays start this far above the top of the travel, so a wheel pressed past
// its bump stop still finds the ground it is on.
constexpr float kRayLead = 0.25f;

float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
float Sign(float v) { return v < 0 ? -1.f : 1.f; }

// Normalised tyre force against normalised combined slip: rises to 1 at the
// peak (s = 1), then falls to the slide level and stays there.
float TyreCurve(float s, const CarParams& p) {
  // A parabola with zero slope at s = 1, so it meets the falling part without a kink; s = 0.5
  // already gives 0.75 of the peak.
  if (s <= 1.f) return s * (2.f - s);
  float t = std::min((s - 1.f) / std::max(p.slideFalloff - 1.f, 1e-3f), 1.f);
  // Smoothstep between peak and slide level. With slideFalloff 3 and slideGrip 0.85, s = 2 gives t
  // = 0.5 and a force of 0.925; from s = 3 on it stays at 0.85.
  t = t * t * (3.f - 2.f * t);
  return 1.f - (1.f - p.slideGrip) * t;
}
// TyreCurve(s) / s without the division at s = 0.
float TyreCurveOverS(float s, const CarParams& p) { return s <= 1.f ? 2.f - s : TyreCurve(s, p) / s; }

// Relies on the wheel order: 0 and 1 are the front axle. FR, MR and RR share the default case,
// since they differ in engine position and not in driven axle.
bool IsDriven(DriveLayout d, int wheel) {
  bool front = wheel < 2;
  switch (d) {
    case DriveLayout::FF: return front;
    case DriveLayout::_4WD: return true;
    default: return !front;
  }
}

// Must agree with IsDriven: FixedUpdate gives the rear axle one minus this share, so FF yields 1
// and the rear-driven layouts 0.
float FrontShare(const CarParams& p) {
  switch (p.driveLayout) {
    case DriveLayout::FF: return 1.f;
    case DriveLayout::_4WD: return Clamp(p.frontTorqueShare, 0.f, 1.f);
    default: return 0.f;
  }
}

}  // namespace

const char* DriveLayoutName(DriveLayout d) {
  switch (d) {
    case DriveLayout::FR: return "FR";
    case DriveLayout::MR: return "MR";
    case DriveLayout::RR: return "RR";
    case DriveLayout::FF: return "FF";
    case DriveLayout::_4WD: return "4WD";
  }
  // Reached only by a value outside the enum; it falls back to the default layout's name.
  return "FR";
}

// Two parabolas that meet at the torque peak. With the defaults, 2700 rpm is halfway from idle to
// peak, so the torque is 420 * (0.55 + 0.45 * 0.75) = 373 N*m. Below idle and above the limiter
// the end values are held; the rev cut itself is applied in FixedUpdate.
float EngineTorqueCurve(const CarParams& p, float rpm) {
  float peak = p.maxEngineTorque;
  if (rpm <= p.idleRPM) return peak * p.torqueAtIdle;
  if (rpm <= p.peakTorqueRPM) {
    float x = (rpm - p.idleRPM) / std::max(p.peakTorqueRPM - p.idleRPM, 1.f);
    return peak * (p.torqueAtIdle + (1.f - p.torqueAtIdle) * (1.f - (1.f - x) * (1.f - x)));
  }
  float x = std::min((rpm - p.peakTorqueRPM) / std::max(p.maxEngineRPM - p.peakTorqueRPM, 1.f), 1.f);
  return peak * (1.f - (1.f - p.torqueAtLimiter) * x * x);
}

// Scans the gears in steps of 0.02 m/s up to the speed at which the limiter is reached: default
// first gear, 3.40 * 3.70 = 12.58 overall, ends near 19.8 m/s. Returns 0 if there are no gears or
// none can overcome resistance at 0.5 m/s.
float PredictTopSpeed(const CarParams& p) {
  float best = 0;
  for (size_t g = 0; g < p.gearRatios.size(); ++g) {
    float total = p.gearRatios[g] * p.finalDrive;
    float limiterSpeed = p.maxEngineRPM / kRpmPerRadS / total * p.wheelRadius;
    for (float v = 0.5f; v <= limiterSpeed; v += 0.02f) {
      float rpm = v / p.wheelRadius * total * kRpmPerRadS;
      float drive = EngineTorqueCurve(p, rpm) * total * p.drivetrainEfficiency / p.wheelRadius;
      float resist = p.dragCoefficient * v * v +
                     p.rollingResistance * (p.mass * kGravity + p.downforceCoefficient * v * v);
      // Stops at the first speed where resistance wins, because the car could not accelerate
      // through it in this gear.
      if (drive < resist) break;
      best = std::max(best, v);
    }
  }
  return best;
}

// CreateBody reads params, world_ and userData_, so they are initialised first. The driven flags
// are set here so that wheels() reports them before the first step.
Car::Car(PhysicsWorld& world, const CarParams& p, const Vec3& position, const Quat& rotation, uint64_t userData)
    : params(p), world_(world), userData_(userData) {
  CreateBody(position, rotation);
  for (int i = 0; i < 4; ++i) wheels_[i].driven = IsDriven(params.driveLayout, i);
}

namespace {
// Limits the lift so that at least 10 cm of box height remains; a box already thinner than that
// gets no lift.
float ColliderLift(const CarParams& p) {
  return std::clamp(p.chassisColliderLift, 0.f, std::max(2.f * p.chassisHalfExtents.y - 0.1f, 0.f));
}
}  // namespace

Vec3 ChassisColliderHalfExtents(const CarParams& p) {
  Vec3 h = p.chassisHalfExtents;
  h.y -= ColliderLift(p) * 0.5f;
  return h;
}

// Raising the centre by half the lift while the half height shrinks by the same amount keeps the
// top in place. With the default box and a lift of 0.2 m, the bottom moves from 0.38 to 0.58 m and
// the top stays at 1.10 m.
Vec3 ChassisColliderCenter(const CarParams& p) {
  Vec3 c = p.chassisCenter;
  c.y += ColliderLift(p) * 0.5f;
  return c;
}

Car::~Car() { world_.DestroyBody(body_); }

void Car::CreateBody(const Vec3& position, const Quat& rotation) {
  const CarParams& p = params;
  BodyDesc d;
  d.type = BodyType::Dynamic;
  d.position = position;
  d.rotation = rotation;
  d.mass = p.mass;
  d.centerOfMass = p.centerOfMass;
  Vec3 size = p.chassisHalfExtents * 2.f;
  // Solid box inertia, m/12 times the sum of two squared side lengths per axis. It uses the full
  // body box and not the lifted collider, so changing the collider lift leaves the handling
  // inertia alone.
  float k = p.mass / 12.f * p.inertiaScale;
  d.inertia = {k * (size.y * size.y + size.z * size.z), k * (size.x * size.x + size.z * size.z),
               k * (size.x * size.x + size.y * size.y)};
  d.layer = p.layer;
  d.userData = userData_;
  d.angularDamping = 0.02f;
  // Forces come from the wheels every step; a sleeping chassis would ignore them.
  d.allowSleep = false;
  body_ = world_.CreateBody(d);
  ColliderDesc c;
  c.shape = ShapeType::Box;
  c.halfExtents = ChassisColliderHalfExtents(p);
  c.center = ChassisColliderCenter(p);
  c.friction = 0.35f;
  c.restitution = 0.1f;
  c.userData = userData_;
  chassis_ = world_.AddCollider(body_, c);
}

// Pose and velocities are read before the old body is destroyed, since they live in the world.
// Wheel spin, gear and rpm are members of the car and carry over untouched.
void Car::RebuildBody() {
  Vec3 p = position(), v = velocity(), w = angularVelocity();
  Quat r = rotation();
  world_.DestroyBody(body_);
  CreateBody(p, r);
  world_.SetLinearVelocity(body_, v);
  world_.SetAngularVelocity(body_, w);
  for (int i = 0; i < 4; ++i) wheels_[i].driven = IsDriven(params.driveLayout, i);
}

void Car::Teleport(const Vec3& position, const Quat& rotation) {
  world_.SetPose(body_, position, rotation);
  world_.SetLinearVelocity(body_, {});
  world_.SetAngularVelocity(body_, {});
  // Spin and slip are cleared because the next step reads the old slip for traction control and
  // ABS before computing a new one. Engine state, rpm and input are kept.
  for (auto& w : wheels_) {
    w.angularVelocity = 0;
    w.slipRatio = w.slipAngle = w.slipSpeed = 0;
  }
  gear_ = 1;
  shiftTimer_ = 0;
  steerAngle_ = 0;
}

// Does nothing on a running engine. The actual start happens in UpdateEngineState once
// engineStartTime has passed.
void Car::StartEngine() {
  if (!engineRunning) engineStarting = true;
}
// Clearing the timer makes the next start take its full time. With autoStartEngine on, a pressed
// pedal begins that start again on the next step.
void Car::KillEngine() {
  engineRunning = false;
  engineStarting = false;
  startTimer_ = 0;
}

namespace {
// Shared by the accessors and CarMotion so both give the same bits.
float ForwardSpeedOf(const Quat& rotation, const Vec3& velocity) {
  return Vec3::Dot(velocity, rotation * Vec3::forward());
}
// Rotates the velocity into the car frame and ignores its vertical part. Moving 3 m/s right and 4
// m/s forward gives 0.64 rad; rolling straight backwards gives a half turn. The 1 m/s threshold
// avoids an erratic angle near standstill.
float DriftAngleOf(const Quat& rotation, const Vec3& velocity) {
  Vec3 local = rotation.inverse() * velocity;
  return std::sqrt(local.x * local.x + local.z * local.z) < 1.f ? 0.f : std::atan2(local.x, local.z);
}
}  // namespace

CarMotion Car::motion() const {
  CarMotion m;
  world_.Pose(body_, &m.position, &m.rotation);
  m.velocity = world_.LinearVelocity(body_);
  m.forwardSpeed = ForwardSpeedOf(m.rotation, m.velocity);
  m.speed = m.velocity.length();
  m.driftAngle = DriftAngleOf(m.rotation, m.velocity);
  return m;
}

Vec3 Car::position() const { return world_.Position(body_); }
Quat Car::rotation() const { return world_.Rotation(body_); }
Vec3 Car::velocity() const { return world_.LinearVelocity(body_); }
Vec3 Car::angularVelocity() const { return world_.AngularVelocity(body_); }
Vec3 Car::forward() const { return rotation() * Vec3::forward(); }
// Reads the world at the time of the call, whereas forwardSpeed_, speed_ and driftAngle_ hold the
// values from the start of the last FixedUpdate.
float Car::forwardSpeed() const { return ForwardSpeedOf(rotation(), velocity()); }
float Car::speed() const { return velocity().length(); }
float Car::driftAngle() const { return DriftAngleOf(rotation(), velocity()); }

bool Car::anyWheelGrounded() const {
  for (const auto& w : wheels_)
    if (w.grounded) return true;
  return false;
}
bool Car::Smoke() const {
  for (const auto& w : wheels_)
    if (w.smoke > 0) return true;
  return false;
}

// Even indices are the left wheels (negative x) and indices below 2 the front ones.
Vec3 Car::wheelLocalMount(int i) const {
  float x = (i % 2 == 0 ? -0.5f : 0.5f) * params.trackWidth;
  float z = i < 2 ? params.frontAxleZ : params.rearAxleZ;
  return {x, params.suspensionMountHeight, z};
}

// Uses the speed and drift cached by FixedUpdate. With the defaults, 60 km/h is halfway along the
// blend and gives 29.5 degrees; at 120 km/h the lock is 14 degrees, but a 20 degree drift raises
// it to 30. A threshold speed of zero or less selects the high-speed angle throughout.
float Car::steerLock() const {
  float t = params.highSpeedSteerAngleAtKmh > 0 ? Clamp(speed_ * 3.6f / params.highSpeedSteerAngleAtKmh, 0.f, 1.f) : 1.f;
  float lock = (params.maxSteerAngleDeg + (params.highSpeedSteerAngleDeg - params.maxSteerAngleDeg) * t) * kDeg2Rad;
  // In a slide the driver gets the lock needed to point the front wheels
  // down the road again, whatever the speed: countersteer must be possible.
  float slide = std::fabs(driftAngle_) + 10.f * kDeg2Rad;
  return std::max(lock, std::min(slide, params.maxSteerAngleDeg * kDeg2Rad));
}

float Car::EngineTorqueAt(float rpm) const { return EngineTorqueCurve(params, rpm); }

void Car::UpdateEngineState(float dt) {
  if (engineRunning) {
    engineStarting = false;
    startTimer_ = 0;
    return;
  }
  // The brake counts as well, because holding it at a standstill selects reverse, where it acts as
  // the throttle.
  if (!engineStarting && params.autoStartEngine && canControl && (input.gas > 0.1f || input.brake > 0.1f))
    engineStarting = true;
  if (engineStarting) {
    startTimer_ += dt;
    if (startTimer_ >= params.engineStartTime) {
      engineRunning = true;
      engineStarting = false;
      startTimer_ = 0;
    }
  }
}

// Picks the gear first and then maps the pedals to it, so a change of direction swaps gas and
// brake in the same step.
void Car::UpdateGearbox(float dt, const VehicleInput& in) {
  const CarParams& p = params;
  shiftTimer_ = std::max(0.f, shiftTimer_ - dt);
  if (canControl) {
    // Arcade reverse: holding the brake at a standstill backs up, the
    // throttle at a standstill goes forward again.
    if (gear_ >= 0 && in.brake > 0.1f && in.gas < 0.1f && forwardSpeed_ < 0.5f) {
      gear_ = -1;
      shiftTimer_ = p.shiftTime;
    } else if (gear_ < 0 && in.gas > 0.1f && in.brake < 0.1f && forwardSpeed_ > -0.5f) {
      gear_ = 1;
      shiftTimer_ = p.shiftTime;
    }
  }
  // Neutral does not outlast this call; it becomes first gear.
  if (gear_ == 0) gear_ = 1;
  // Waiting for the timer keeps shifts from chaining, so a gear is held at least for the shift
  // time.
  if (gear_ >= 1 && !p.gearRatios.empty() && shiftTimer_ <= 0) {
    // The ratio list can be shortened while the car exists, and roadRpm indexes it by gear.
    gear_ = std::min<int>(gear_, static_cast<int>(p.gearRatios.size()));
    // Shift on road speed, not wheel speed: a car held in a powerslide keeps its gear.
    auto roadRpm = [&](int g) {
      return std::fabs(forwardSpeed_) / p.wheelRadius * p.gearRatios[g - 1] * p.finalDrive * kRpmPerRadS;
    };
    // With the defaults, 6800 rpm in first is reached at about 18.7 m/s.
    if (roadRpm(gear_) > p.shiftUpRPM && gear_ < static_cast<int>(p.gearRatios.size())) {
      ++gear_;
      // The gap below the upshift point stops the gearbox hunting between two gears. Default
      // second drops under 3300 rpm near 13.7 m/s, where first would turn at about 4990 rpm, well
      // below the 6500 allowed, so it shifts down.
      shiftTimer_ = p.shiftTime;
    } else if (gear_ > 1 && roadRpm(gear_) < p.shiftDownRPM && roadRpm(gear_ - 1) < p.shiftUpRPM - 300.f) {
      --gear_;
      shiftTimer_ = p.shiftTime * 0.5f;
    }
  }
  // In reverse the pedals trade roles: the brake drives and the gas slows the car.
  if (gear_ < 0) {
    throttle_ = in.brake;
    footBrake_ = in.gas;
  } else {
    throttle_ = in.gas;
    footBrake_ = in.brake;
  }
}

// Leaves forces on the body for the following world step to integrate; the pose does not change in
// here. The cached speeds must be set first, since the gearbox, steerLock and the assists read
// them.
void Car::FixedUpdate(float dt) {
  // The wheel solver divides by dt, so a zero step has to leave here.
  if (!world_.IsValid(body_) || dt <= 0) return;
  const CarParams& p = params;
  Vec3 pos;
  Quat rot;
  world_.Pose(body_, &pos, &rot);
  const Vec3 up = rot * Vec3::up(), fwd = rot * Vec3::forward(), right = rot * Vec3::right();
  const Vec3 vel = world_.LinearVelocity(body_);
  forwardSpeed_ = Vec3::Dot(vel, fwd);
  const float sideSpeed = Vec3::Dot(vel, right);
  const float groundSpeed = std::sqrt(forwardSpeed_ * forwardSpeed_ + sideSpeed * sideSpeed);
  speed_ = vel.length();
  driftAngle_ = groundSpeed < 1.f ? 0.f : std::atan2(sideSpeed, forwardSpeed_);

  // Works on a copy so the owner's input stays as written. The finite check comes before the clamp
  // because clamping does not remove NaN; boost has a floor of 0 but no upper limit.
  VehicleInput in = input;
  in.steer = Clamp(std::isfinite(in.steer) ? in.steer : 0.f, -1.f, 1.f);
  in.gas = Clamp(std::isfinite(in.gas) ? in.gas : 0.f, 0.f, 1.f);
  in.brake = Clamp(std::isfinite(in.brake) ? in.brake : 0.f, 0.f, 1.f);
  in.handbrake = Clamp(std::isfinite(in.handbrake) ? in.handbrake : 0.f, 0.f, 1.f);
  in.boost = std::max(std::isfinite(in.boost) ? in.boost : 0.f, 0.f);
  if (!canControl) in = VehicleInput{};

  UpdateEngineState(dt);
  UpdateGearbox(dt, in);
  // Has to follow UpdateGearbox, which writes both pedals.
  if (!canControl) {
    throttle_ = 0;
    footBrake_ = 1;  // held on the brakes, e.g. behind the start line
  }

  // Steering: the lock narrows with speed so a full stab at 150 km/h is not a spin.
  steerAngle_ = Mathf::MoveTowards(steerAngle_, in.steer * steerLock(), p.steeringSpeedDeg * kDeg2Rad * dt);

  // --- suspension
  const float rayLength = p.suspensionTravel + p.wheelRadius + kRayLead;
  // Per wheel, what the ground under it does: its kind, and the contact's velocity against it.
  // Nothing moves between the suspension and the tyres, so both use the one reading.
  BodyType groundType[4] = {BodyType::Static, BodyType::Static, BodyType::Static, BodyType::Static};
  // Filled for grounded wheels only; the tyre loop skips the others before reading it.
  Vec3 contactVelocity[4];
  // The four rays look down the chassis side by side: cast together, other bodies are looked
  // for once around all four.
  Vec3 rayOrigins[4];
  RayHit hits[4];
  bool grounded[4];
  for (int i = 0; i < 4; ++i) {
    WheelState& w = wheels_[i];
    w.steerAngle = i < 2 ? steerAngle_ : 0.f;
    w.mountPoint = pos + rot * wheelLocalMount(i);
    rayOrigins[i] = w.mountPoint + up * kRayLead;
  }
  world_.RaycastParallel(rayOrigins, 4, -up, rayLength, hits, grounded, p.wheelRayMask, QueryTriggers::Ignore, body_);
  for (int i = 0; i < 4; ++i) {
    WheelState& w = wheels_[i];
    const RayHit& hit = hits[i];
    w.grounded = grounded[i];
    // An airborne wheel hangs at full droop and carries no load. Its contact point, normal and
    // surface keep their old values, so check grounded before using them.
    if (!w.grounded) {
      w.compression = 0;
      w.suspensionForce = 0;
      w.load = 0;
      w.groundBody = {};
      w.groundCollider = {};
      w.center = w.mountPoint - up * p.suspensionTravel;
      continue;
    }
    w.contactPoint = hit.point;
    w.contactNormal = hit.normal;
    w.groundBody = hit.body;
    w.groundCollider = hit.collider;
    w.surface = hit.material;
    // The ray starts kRayLead above the mount, so that length is taken off again. With the default
    // car's origin on flat ground the hit is at 0.80 m, giving 0.63 - 0.55 = 0.08 m, and the wheel
    // centre below lands one radius above the ground.
    w.compression = (p.suspensionTravel + p.wheelRadius) - (hit.distance - kRayLead);
    w.center = w.mountPoint - up * (p.suspensionTravel - w.compression);
    Vec3 rel = world_.PointVelocity(body_, hit.point);
    groundType[i] = world_.Type(hit.body);
    // On a moving platform the spring, damper and tyres must see motion relative to it, or a car
    // parked on it would seem to slide.
    if (groundType[i] != BodyType::Static) rel -= world_.PointVelocity(hit.body, hit.point);
    contactVelocity[i] = rel;
    float compressionSpeed = -Vec3::Dot(rel, up);
    // The normal rate stops at full travel and a rate ten times stiffer takes over. At 0.32 m of
    // compression the defaults give 13500 + 9000 = 22500 N.
    float spring = p.springStiffness * std::min(w.compression, p.suspensionTravel);
    if (w.compression > p.suspensionTravel)  // bump stop
      spring += p.springStiffness * 10.f * (w.compression - p.suspensionTravel);
    // Negative while the suspension extends, so the sum may drop below zero here; it is floored
    // after the anti-roll bars have acted.
    float damper = (compressionSpeed > 0 ? p.damperBump : p.damperRebound) * compressionSpeed;
    w.suspensionForce = spring + damper;
  }
  // Anti-roll bars move load from the lighter to the heavier side of an axle.
  for (int axle = 0; axle < 2; ++axle) {
    WheelState& l = wheels_[axle * 2];
    WheelState& r = wheels_[axle * 2 + 1];
    float k = axle == 0 ? p.antiRollFront : p.antiRollRear;
    // With 0.10 m left and 0.06 m right at the front, the bar adds 16000 * 0.04 = 640 N on the
    // left and takes it off the right. An airborne wheel counts as fully extended and receives no
    // force.
    float diff = (l.grounded ? l.compression : 0.f) - (r.grounded ? r.compression : 0.f);
    if (l.grounded) l.suspensionForce += k * diff;
    if (r.grounded) r.suspensionForce -= k * diff;
  }
  for (auto& w : wheels_) {
    if (!w.grounded) continue;
    // The ground can push but not pull, and both damper and anti-roll bar can make the sum
    // negative.
    w.suspensionForce = std::max(w.suspensionForce, 0.f);
    w.load = w.suspensionForce * std::max(Vec3::Dot(up, w.contactNormal), 0.f);
  }

  // --- drivetrain
  const int gears = static_cast<int>(p.gearRatios.size());
  // A gear beyond the list gives ratio 0, which the code below treats as no drive.
  const float ratio = gear_ > 0 && gear_ <= gears ? p.gearRatios[gear_ - 1] : (gear_ < 0 ? p.reverseRatio : 0.f);
  const float total = ratio * p.finalDrive;
  const float gearSign = gear_ < 0 ? -1.f : 1.f;
  float drivenSpin = 0;
  int drivenCount = 0;
  float maxDrivenSlip = 0;
  for (auto& w : wheels_) {
    w.driven = IsDriven(p.driveLayout, static_cast<int>(&w - wheels_.data()));
    if (!w.driven) continue;
    drivenSpin += w.angularVelocity;
    ++drivenCount;
    // This slip is from the previous step. Multiplying by gearSign makes wheelspin positive in
    // reverse too.
    if (w.grounded) maxDrivenSlip = std::max(maxDrivenSlip, w.slipRatio * gearSign);
  }
  drivenSpin = drivenCount ? drivenSpin / drivenCount : 0.f;
  const float wheelRpm = std::fabs(drivenSpin) * total * kRpmPerRadS;
  const bool shifting = shiftTimer_ > 0;
  if (!engineRunning) {
    rpm_ = Mathf::MoveTowards(rpm_, 0.f, 4000.f * dt);
  } else if (total <= 0 || shifting) {
    // While the drive is interrupted the engine simply follows wheel speed between idle and the
    // limiter.
    rpm_ = std::max(p.idleRPM, std::min(wheelRpm, p.maxEngineRPM));
  } else {
    // Below the launch speed the clutch slips and holds the engine up.
    float clutchRpm = p.idleRPM + throttle_ * (p.launchRPM - p.idleRPM);
    // Half throttle at rest holds 900 + 0.5 * 2300 = 2050 rpm, so the car pulls away with more
    // than idle torque.
    rpm_ = std::max(wheelRpm, clutchRpm);
  }

  tcsActive_ = false;
  if (p.TCS && throttle_ > 0 && maxDrivenSlip > p.tcsSlip) {
    // A slip of 0.22 against the default 0.18 asks for 68 percent of the torque, with a floor of 5
    // percent. The factor falls quickly and recovers slowly, which keeps the torque from pulsing
    // as grip returns.
    float target = Clamp(1.f - (maxDrivenSlip - p.tcsSlip) * 8.f, 0.05f, 1.f);
    tcsFactor_ = Mathf::MoveTowards(tcsFactor_, target, 20.f * dt);
    tcsActive_ = true;
  } else {
    tcsFactor_ = Mathf::MoveTowards(tcsFactor_, 1.f, 3.f * dt);
  }

  espActive_ = false;
  float espBrake[4] = {0, 0, 0, 0};
  if (p.ESP && forwardSpeed_ > 5.f) {
    float wheelbase = std::max(p.frontAxleZ - p.rearAxleZ, 0.5f);
    float yawRate = Vec3::Dot(angularVelocity(), up);
    // The yaw rate the tyres can sustain is grip * g / v, about 0.54 rad/s at 20 m/s. Without this
    // cap, full lock at speed would ask for a turn the car cannot make.
    float limit = p.grip * kGravity / std::max(forwardSpeed_, 1.f);
    float wanted = Clamp(forwardSpeed_ * std::tan(steerAngle_) / wheelbase, -limit, limit);
    float error = yawRate - wanted;
    if (std::fabs(error) > 0.15f || std::fabs(driftAngle_) > p.espSlipAngle) {
      espActive_ = true;
      // Turning faster than wanted is oversteer and brakes a front wheel; turning too little
      // brakes a rear one. A yaw rate of 0.8 against a wanted 0.5 gives an error of 0.3, so the
      // front left wheel gets 1200 N*m.
      bool oversteer = yawRate * error > 0;
      bool left = error > 0;  // braking the left side turns the car left (negative yaw)
      int wheel = (oversteer ? 0 : 2) + (left ? 0 : 1);
      espBrake[wheel] = std::min(std::fabs(error) * 4000.f, p.brakeTorque);
      // Reduces throttle_ itself, so the engine torque below and the throttle() accessor both see
      // the cut. A drift of 0.22 rad leaves 60 percent.
      if (std::fabs(driftAngle_) > p.espSlipAngle)
        throttle_ *= Clamp(1.f - (std::fabs(driftAngle_) - p.espSlipAngle) * 4.f, 0.15f, 1.f);
    }
  }

  boosting_ = false;
  float crank = 0;
  if (engineRunning && total > 0 && !shifting) {
    // Fades the torque over 200 rpm instead of cutting it at once: full up to 100 rpm below the
    // limit, half at it, zero 100 rpm above.
    float limiter = Clamp((p.maxEngineRPM + 100.f - wheelRpm) / 200.f, 0.f, 1.f);
    float boost = throttle_ > 0 ? in.boost : 0.f;
    boosting_ = boost > 0;
    crank = throttle_ * EngineTorqueCurve(p, rpm_) * (1.f + p.boostTorque * boost) * limiter * tcsFactor_;
    // Engine braking applies only while the wheels turn the way the gear drives them; otherwise
    // subtracting it would push them further the wrong way.
    bool withGear = drivenSpin * gearSign >= 0;
    if (withGear && wheelRpm > p.idleRPM)
      crank -= (1.f - throttle_) * p.engineBraking * Clamp((wheelRpm - p.idleRPM) / (p.maxEngineRPM - p.idleRPM), 0.f, 1.f);
  }
  const float axleTorque = crank * total * p.drivetrainEfficiency * gearSign;
  // With the clutch closed the engine turns with the driven wheels.
  float clutchRpm = p.idleRPM + throttle_ * (p.launchRPM - p.idleRPM);
  const bool coupled = engineRunning && total > 0 && !shifting && wheelRpm >= clutchRpm && drivenCount > 0;
  // Engine inertia felt at a wheel grows with the square of the gearing. In default first gear it
  // is 0.12 * 12.58^2 / 2, about 9.5 kg*m^2 per driven wheel, against 1.2 for the wheel itself.
  const float drivenInertia = coupled ? p.engineInertia * total * total / drivenCount : 0.f;
  const float frontShare = FrontShare(p);

  // --- brakes
  absActive_ = false;
  // The factor 2 keeps the four-wheel total at four times brakeTorque whatever the bias. The
  // defaults give 3536 N*m per front wheel and 1664 per rear wheel.
  const float brakeFront = footBrake_ * p.brakeTorque * 2.f * p.brakeBias;
  const float brakeRear = footBrake_ * p.brakeTorque * 2.f * (1.f - p.brakeBias);
  float totalLoad = 0;
  for (const auto& w : wheels_) totalLoad += w.load;
  for (int i = 0; i < 4; ++i) {
    WheelState& w = wheels_[i];
    bool front = i < 2;
    w.driveTorque = w.driven ? axleTorque * (front ? frontShare : 1.f - frontShare) * 0.5f : 0.f;
    float b = front ? brakeFront : brakeRear;
    // With ABS the braking follows the load on each wheel (as brake-force
    // distribution does): a wheel lightened by pitch or roll is not locked.
    if (p.ABS && totalLoad > 0) b = footBrake_ * p.brakeTorque * 4.f * (w.load / totalLoad);
    // Releases the pedal brake for this step, judged on the slip of the last one. Handbrake, ESP
    // and rolling resistance are added afterwards and are therefore not released.
    if (p.ABS && b > 0 && w.grounded && groundSpeed > 1.f && w.slipRatio < -p.absSlip) {
      b = 0;
      absActive_ = true;
    }
    if (!front) b += in.handbrake * p.handbrakeTorque;
    b += espBrake[i];
    if (w.grounded)
      b += (p.rollingResistance + PropertiesOf(w.surface).rollingResistance) * w.load * p.wheelRadius;
    // Rolling resistance is included as brake torque, so it can bring a wheel to rest but not turn
    // it backwards.
    w.brakeTorque = b;
  }

  // --- tyres: wheel spin is solved implicitly against the tyre's grip so a
  // light wheel on a stiff tyre stays calm at 120 Hz.
  const float nominalLoad = p.mass * kGravity * 0.25f;
  const float peakAngle = std::max(p.peakSlipAngleDeg * kDeg2Rad, 1e-3f);
  const float peakRatio = std::max(p.peakSlipRatio, 1e-3f);
  const float wheelI = std::max(p.wheelInertia, 1e-3f);
  const float r = p.wheelRadius;
  // The contact frame and slip figures of one wheel, filled before the spin is solved and reused
  // when the forces are applied.
  struct Patch {
    Vec3 fw, side;
    float vx = 0, vy = 0, vden = 1, alpha = 0, fmax = 0;
  } patch[4];
  // Slip along and across the wheel shares one grip budget. With 0.6 of peak slip lengthwise and
  // 0.8 sideways the combined slip is 1, and the tyre gives 60 and 80 percent of fmax. kSecant is
  // the lengthwise force per rad/s away from free rolling, which the solver needs.
  auto tyre = [&](int i, float spin, float* fx, float* fy, float* kSecant) {
    const Patch& c = patch[i];
    float kappa = (spin * r - c.vx) / c.vden;
    float sx = kappa / peakRatio, sy = c.alpha / peakAngle;
    float s = std::sqrt(sx * sx + sy * sy);
    float ratio = TyreCurveOverS(s, p);
    *fx = c.fmax * ratio * sx;
    *fy = -c.fmax * ratio * sy;
    if (kSecant) *kSecant = c.fmax * ratio * r / (peakRatio * c.vden);
  };
  // The front wheels share one steering angle and the rear ones are straight (sin 0 and
  // cos 0 are exact), so the heading's trig is done once per step, not per wheel.
  const Vec3 frontHeading{std::sin(steerAngle_), 0.f, std::cos(steerAngle_)};
  for (int i = 0; i < 4; ++i) {
    WheelState& w = wheels_[i];
    const float I = wheelI + (w.driven ? drivenInertia : 0.f);
    if (!w.grounded) {
      float spin = w.angularVelocity + dt / I * w.driveTorque;
      float stop = dt / I * w.brakeTorque;
      // The brake may take the spin to zero but not past it.
      spin = std::fabs(spin) <= stop ? 0.f : spin - Sign(spin) * stop;
      w.angularVelocity = spin * (1.f - 0.5f * dt);  // air and bearing drag
      continue;
    }
    Patch& c = patch[i];
    Vec3 n = w.contactNormal;
    Vec3 heading = rot * (i < 2 ? frontHeading : Vec3::forward());
    // Projected onto the ground plane so that tyre forces stay in the surface on slopes and banks.
    c.fw = (heading - n * Vec3::Dot(heading, n)).normalized();
    c.side = Vec3::Cross(n, c.fw);
    const Vec3 rel = contactVelocity[i];
    c.vx = Vec3::Dot(rel, c.fw);
    c.vy = Vec3::Dot(rel, c.side);
    // The floor keeps slip finite as the car comes to rest.
    c.vden = std::max(std::fabs(c.vx), p.lowSpeedSlip);
    c.alpha = std::atan(c.vy / c.vden);
    float mu = p.grip * (i < 2 ? p.frontGrip : p.rearGrip) * PropertiesOf(w.surface).grip;
    if (i >= 2 && in.handbrake > 0) mu *= 1.f + (p.handbrakeSlide - 1.f) * in.handbrake;
    // Twice the nominal load gives a factor of 0.88, so an axle that takes on weight transfer
    // gains less grip than load.
    float loadFactor = Clamp(1.f - p.loadSensitivity * (w.load / nominalLoad - 1.f), 0.5f, 1.3f);
    c.fmax = mu * loadFactor * w.load;

    float spin = w.angularVelocity;
    float omega0 = c.vx / r;  // free rolling
    // Treats tyre force as k * (spin - omega0) and solves for the spin at the end of the step; the
    // second pass recomputes k at the first result. An explicit step could overshoot and flip the
    // force's sign from step to step.
    for (int iter = 0; iter < 2; ++iter) {
      float fx, fy, k;
      tyre(i, spin, &fx, &fy, &k);
      float a = I / dt + r * k;
      float free = I * w.angularVelocity / dt + w.driveTorque + r * k * omega0;
      // If the brake can absorb the whole remaining torque the wheel locks, rather than jittering
      // around zero.
      if (std::fabs(free) <= w.brakeTorque)
        spin = 0;  // the brake holds it
      else
        spin = (free - Sign(free) * w.brakeTorque) / a;
    }
    w.angularVelocity = spin;
  }
  // Differential: pull the driven wheels of an axle towards their mean.
  float lock = Clamp(p.differentialLock, 0.f, 1.f);
  for (int axle = 0; axle < 2; ++axle) {
    WheelState& l = wheels_[axle * 2];
    WheelState& rr = wheels_[axle * 2 + 1];
    if (!l.driven || !rr.driven) continue;
    // Spins of 60 and 40 rad/s with a lock of 0.65 become 53.5 and 46.5; their sum is unchanged.
    // This comes before the forces are computed, so those match the final spin. The two axles are
    // not coupled to each other.
    float mean = 0.5f * (l.angularVelocity + rr.angularVelocity);
    l.angularVelocity += lock * (mean - l.angularVelocity);
    rr.angularVelocity += lock * (mean - rr.angularVelocity);
  }

  // --- forces on the chassis
  for (int i = 0; i < 4; ++i) {
    WheelState& w = wheels_[i];
    // fmod returns an angle already inside the turn unchanged: the call is only made once a turn.
    const float spun = w.rotation + w.angularVelocity * dt;
    w.rotation = std::fabs(spun) < 2.f * kPi ? spun : std::fmod(spun, 2.f * kPi);
    if (!w.grounded) {
      // Cleared so that next step's traction control does not act on slip from before the wheel
      // left the ground.
      w.slipRatio = w.slipAngle = w.slipSpeed = 0;
      w.longitudinalForce = w.lateralForce = 0;
      w.smoke = w.skid = 0;
      continue;
    }
    const Patch& c = patch[i];
    float fx, fy;
    tyre(i, w.angularVelocity, &fx, &fy, nullptr);
    w.slipRatio = (w.angularVelocity * r - c.vx) / c.vden;
    w.slipAngle = c.alpha;
    w.longitudinalForce = fx;
    w.lateralForce = fy;
    // A real sliding speed in m/s, not divided by the slip floor, so smoke and skid marks respond
    // properly near standstill.
    float slide = w.angularVelocity * r - c.vx;
    w.slipSpeed = std::sqrt(slide * slide + c.vy * c.vy);
    // The suspension pushes along the chassis' up axis, while the tyre forces lie in the ground
    // plane.
    Vec3 force = c.fw * fx + c.side * fy + up * w.suspensionForce;
    world_.AddForceAtPosition(body_, force, w.contactPoint);
    // A loose body under the wheel receives the opposite force, so the car weighs on it and can
    // push it away.
    if (groundType[i] == BodyType::Dynamic) world_.AddForceAtPosition(w.groundBody, -force, w.contactPoint);

    const SurfaceProperties& sp = PropertiesOf(w.surface);
    // Linear between the two thresholds: 7.5 m/s of sliding gives half smoke with the defaults,
    // before the surface's own factor.
    float smoke = (w.slipSpeed - p.smokeSlipSpeed) / std::max(p.smokeFullSlipSpeed - p.smokeSlipSpeed, 0.1f);
    w.smoke = Clamp(smoke, 0.f, 1.f) * sp.smoke;
    w.skid = sp.paved ? Clamp((w.slipSpeed - p.skidSlipSpeed) / std::max(p.smokeFullSlipSpeed - p.skidSlipSpeed, 0.1f), 0.f, 1.f)
                      : 0.f;
  }

  // --- aero
  Vec3 aero = vel * (-p.dragCoefficient * speed_) - up * (p.downforceCoefficient * forwardSpeed_ * forwardSpeed_);
  // Both terms grow with the square of speed: at 40 m/s straight ahead the defaults give 640 N of
  // drag and 160 N of downforce. Drag opposes the full velocity, so it also slows a sideways slide
  // or a fall.
  world_.AddForce(body_, aero);
}

}  // namespace engine

// The car the game drives: a rigid chassis on four raycast wheels with
// spring-damper suspension, a slip-based tyre model, engine, automatic
// gearbox, differential by drive layout, brakes, handbrake and assists.
//
// The car is stepped by its owner before each physics step:
//   car.FixedUpdate(dt); world.Step(dt);
// It reads `input` (written by whichever driver is active) and leaves its
// state for dashboards, effects, sound and scoring to read.
//
// Car frame: origin on the ground plane under the middle of the wheelbase
// (at rest), +Z forward, +Y up, +X right. Wheels are indexed FL, FR, RL, RR.
#pragma once

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {

// Spelled as the car catalogue prints them.
enum class DriveLayout : uint8_t { FR, MR, RR, FF, _4WD };
const char* DriveLayoutName(DriveLayout d);  // "FR", ..., "4WD"

enum WheelIndex : int { kFL = 0, kFR = 1, kRL = 2, kRR = 3 };

// Every tunable, with its unit and default. A car template overrides a few
// of these to give a class its feel; the defaults are a 1300 kg, 243 kW
// front-engined rear-drive coupe.
struct CarParams {
  // --- body
  float mass = 1300.f;                        // kg
  Vec3 chassisHalfExtents{0.88f, 0.36f, 2.2f}; // m, the body's box: inertia, camera framing, collision
  Vec3 chassisCenter{0.f, 0.74f, 0.f};        // m, box centre in the car frame
  float chassisColliderLift = 0.f;            // m the collision box's bottom sits above the body box's, default 0:
                                              // the rounded underside and lips of a real body clear the
                                              // road on kerbs, dips and a wheel dropping off the edge
  Vec3 centerOfMass{0.f, 0.48f, 0.05f};       // m, in the car frame (low: stable)
  float inertiaScale = 1.f;                   // multiplies the box inertia; lower = livelier yaw
  int layer = 8;                              // physics layer of the chassis (8 = player car)
  uint32_t wheelRayMask = kAllLayers;         // layers the wheels stand on

  // --- wheels and suspension (symmetric left/right)
  float frontAxleZ = 1.30f;            // m, forward of the origin
  float rearAxleZ = -1.30f;            // m (negative: behind)
  float trackWidth = 1.56f;            // m, between left and right wheel centres
  float wheelRadius = 0.33f;           // m
  float wheelInertia = 1.2f;           // kg*m^2 per wheel, brake and drive share included
  float suspensionMountHeight = 0.55f; // m, car-frame height of the top of the wheel travel
  float suspensionTravel = 0.30f;      // m, wheel centre travel from full droop to the bump stop
  float springStiffness = 45000.f;     // N/m per wheel
  float damperBump = 3500.f;           // N*s/m, while compressing
  float damperRebound = 4500.f;        // N*s/m, while extending
  float antiRollFront = 16000.f;       // N/m of left-right compression difference
  float antiRollRear = 8000.f;         // N/m

  // --- tyres
  float grip = 1.10f;                 // peak friction coefficient on asphalt
  float frontGrip = 1.00f;            // multiplies `grip` on the front axle
  float rearGrip = 1.03f;             // multiplies `grip` on the rear axle (above 1: stable at the limit)
  float peakSlipRatio = 0.10f;        // longitudinal slip at peak force
  float peakSlipAngleDeg = 8.f;       // degrees, lateral slip at peak force
  float slideGrip = 0.85f;            // fraction of peak force left in a full slide
  float slideFalloff = 3.0f;          // normalised slip past the peak where the slide level is reached
  float loadSensitivity = 0.12f;      // fraction of friction lost per nominal load of extra weight
  float rollingResistance = 0.014f;   // coefficient (force / load)
  float lowSpeedSlip = 2.0f;          // m/s, slip is measured against at least this speed (calm at rest)

  // --- engine
  float maxEngineTorque = 420.f;   // N*m at peakTorqueRPM
  float peakTorqueRPM = 4500.f;    // rpm
  float idleRPM = 900.f;           // rpm
  float maxEngineRPM = 7200.f;     // rpm, rev limiter
  float torqueAtIdle = 0.55f;      // fraction of max torque at idle
  float torqueAtLimiter = 0.72f;   // fraction of max torque at the limiter
  float launchRPM = 3200.f;        // rpm the slipping clutch holds at full throttle from rest
  float engineInertia = 0.12f;     // kg*m^2 of crank, flywheel and gearbox input: in low gears it
                                   // weighs on the driven wheels many times their own inertia
  float engineBraking = 60.f;      // N*m at the crank at max rpm with the throttle closed
  float engineStartTime = 1.0f;    // s from "starting" to "running"
  bool autoStartEngine = true;     // a stopped engine starts when the throttle is pressed
  float boostTorque = 0.6f;        // extra fraction of engine torque at boost 1

  // --- gearbox and differential
  std::vector<float> gearRatios{3.40f, 2.25f, 1.65f, 1.27f, 1.00f, 0.80f};
  float reverseRatio = 3.30f;
  float finalDrive = 3.70f;
  float drivetrainEfficiency = 0.85f;  // wheel torque / crank torque
  float shiftUpRPM = 6800.f;           // rpm at road speed (wheelspin does not shift)
  float shiftDownRPM = 3300.f;         // rpm
  float shiftTime = 0.15f;             // s without drive during a shift
  DriveLayout driveLayout = DriveLayout::FR;
  float frontTorqueShare = 0.40f;      // _4WD only: fraction of the torque sent forward
  float differentialLock = 0.65f;      // 0 open .. 1 locked: how far the driven wheels are held together

  // --- brakes
  float brakeTorque = 2600.f;      // N*m per wheel at full pedal before the bias
  float brakeBias = 0.68f;         // front share of the braking (0.5 = even)
  float handbrakeTorque = 3500.f;  // N*m per rear wheel
  float handbrakeSlide = 0.5f;     // rear grip multiplier while the handbrake is pulled (easier slides)

  // --- steering
  float maxSteerAngleDeg = 45.f;          // degrees at standstill, and the most a slide may use
  float highSpeedSteerAngleDeg = 14.f;    // degrees at and above highSpeedSteerAngleAtKmh
  float highSpeedSteerAngleAtKmh = 120.f; // km/h
  float steeringSpeedDeg = 320.f;         // degrees per second the front wheels turn

  // --- aero
  float dragCoefficient = 0.40f;       // N/(m/s)^2: 0.5 * air density * Cd * frontal area
  float downforceCoefficient = 0.10f;  // N/(m/s)^2

  // --- assists
  bool ABS = true;             // keeps braked wheels from locking; brakes by load on each wheel
  bool TCS = false;            // trims drive torque when the driven wheels spin
  bool ESP = false;            // brakes single wheels against skids and cuts the throttle
  float absSlip = 0.12f;       // slip ratio below -absSlip releases a wheel's brake
  float tcsSlip = 0.18f;       // slip ratio above which the torque is trimmed
  float espSlipAngle = 0.12f;  // rad of drift angle where ESP starts acting

  // --- effects
  float smokeSlipSpeed = 3.f;      // m/s of contact-patch sliding where smoke begins
  float smokeFullSlipSpeed = 12.f; // m/s of sliding for full smoke
  float skidSlipSpeed = 2.f;       // m/s of sliding that leaves a skid mark
};

// The collision box in the car frame: the body box with its bottom raised by
// chassisColliderLift (never thinner than 10 cm).
Vec3 ChassisColliderHalfExtents(const CarParams& p);
Vec3 ChassisColliderCenter(const CarParams& p);

struct WheelState {
  bool grounded = false;
  Vec3 mountPoint;           // world, top of the travel
  Vec3 center;               // world, wheel centre (for drawing)
  Vec3 contactPoint;         // world, valid while grounded
  Vec3 contactNormal{0, 1, 0};
  BodyId groundBody;
  ColliderId groundCollider;
  uint32_t surface = 0;      // Surface id under the tyre
  float compression = 0;     // m, 0 = full droop
  float suspensionForce = 0; // N
  float load = 0;            // N, normal load on the tyre
  float steerAngle = 0;      // rad, towards +X positive
  float angularVelocity = 0; // rad/s, positive rolling forward
  float rotation = 0;        // rad, accumulated spin angle (for drawing)
  float slipRatio = 0;       // (wheel speed - ground speed) / ground speed
  float slipAngle = 0;       // rad
  float slipSpeed = 0;       // m/s, contact patch sliding speed
  float longitudinalForce = 0; // N
  float lateralForce = 0;      // N
  float driveTorque = 0;       // N*m reaching the wheel
  float brakeTorque = 0;       // N*m applied this step
  float smoke = 0;             // 0..1 emission rate of the tyre smoke
  float skid = 0;              // 0..1 skid-mark intensity
  bool driven = false;
};

// The chassis' motion as one read of the world, with the figures drivers derive from it. Each
// world read looks the body up and composes its pose, so a driver that needs several takes one
// of these; the figures are computed exactly as Car's own accessors compute them.
struct CarMotion {
  Vec3 position;       // m, car origin
  Quat rotation;
  Vec3 velocity;       // m/s, centre of mass
  float forwardSpeed;  // m/s along the heading, negative backwards
  float speed;         // m/s, magnitude
  float driftAngle;    // rad, as Car::driftAngle()
};

// The world must outlive the car; the car's body goes with it.
class Car {
 public:
  // `position` and `rotation` place the car origin; `userData` rides on the
  // chassis body and collider (for the owning object).
  Car(PhysicsWorld& world, const CarParams& params, const Vec3& position, const Quat& rotation,
      uint64_t userData = 0);
  ~Car();
  Car(const Car&) = delete;
  Car& operator=(const Car&) = delete;

  // Tunables; changes apply on the next step except mass, chassis and
  // centre of mass, which need RebuildBody().
  CarParams params;
  VehicleInput input;

  bool canControl = true;            // false: input ignored, brakes held
  bool engineRunning = true;
  bool engineStarting = false;       // running after engineStartTime
  bool lowBeamHeadLightsOn = false;

  void FixedUpdate(float dt);
  void RebuildBody();  // recreates the chassis body (new id), keeping pose and velocity
  void Teleport(const Vec3& position, const Quat& rotation);  // stops the car there
  void StartEngine();  // sets engineStarting
  void KillEngine();

  BodyId body() const { return body_; }
  ColliderId chassisCollider() const { return chassis_; }
  PhysicsWorld& world() const { return world_; }

  CarMotion motion() const;
  // Position and rotation from one read of the body: cheaper than both accessors, same bits.
  void pose(Vec3* position, Quat* rotation) const { world_.Pose(body_, position, rotation); }
  Vec3 position() const;
  Quat rotation() const;
  Vec3 velocity() const;        // m/s, centre of mass
  Vec3 angularVelocity() const; // rad/s
  Vec3 forward() const;
  float forwardSpeed() const;  // m/s, negative backwards
  float speed() const;         // m/s, magnitude
  float kmh() const { return speed() * 3.6f; }
  // Signed angle between heading and ground velocity, rad, positive when the
  // car moves towards its right; 0 below 1 m/s.
  float driftAngle() const;
  float engineRPM() const { return rpm_; }
  int gear() const { return gear_; }          // -1 reverse, 0 neutral, 1.. forward
  int direction() const { return gear_ < 0 ? -1 : 1; }
  bool shifting() const { return shiftTimer_ > 0; }
  float throttle() const { return throttle_; }      // 0..1 after gear logic and assists
  float brakePedal() const { return footBrake_; }   // 0..1 after gear logic
  bool absActive() const { return absActive_; }
  bool tcsActive() const { return tcsActive_; }
  bool espActive() const { return espActive_; }
  bool boosting() const { return boosting_; }
  bool anyWheelGrounded() const;
  bool Smoke() const;  // any wheel emits tyre smoke
  const std::array<WheelState, 4>& wheels() const { return wheels_; }
  Vec3 wheelLocalMount(int i) const;  // car frame

  // Current steering lock, rad: narrows with speed, but never below the
  // drift angle (plus 10 degrees) so a slide can always be caught.
  float steerLock() const;
  float EngineTorqueAt(float rpm) const;  // N*m at full throttle, without boost

 private:
  void CreateBody(const Vec3& position, const Quat& rotation);
  void UpdateEngineState(float dt);
  void UpdateGearbox(float dt, const VehicleInput& in);

  PhysicsWorld& world_;
  uint64_t userData_;
  BodyId body_;
  ColliderId chassis_;
  std::array<WheelState, 4> wheels_{};
  float forwardSpeed_ = 0, speed_ = 0, driftAngle_ = 0;
  float rpm_ = 0;
  int gear_ = 1;
  float shiftTimer_ = 0;
  float startTimer_ = 0;
  float steerAngle_ = 0;  // rad, front wheels
  float throttle_ = 0, footBrake_ = 0;
  float tcsFactor_ = 1;
  bool absActive_ = false, tcsActive_ = false, espActive_ = false, boosting_ = false;
};

// Road speed the gearing and power allow on flat ground, m/s: the highest
// speed at which some gear still pushes harder than drag and rolling
// resistance, capped by the rev limiter in that gear.
float PredictTopSpeed(const CarParams& params);
// Full-throttle engine torque of `params` at `rpm`, N*m.
float EngineTorqueCurve(const CarParams& params, float rpm);

}  // namespace engine

// A driver that follows a track's racing line: looks ahead along it, picks
// corner speeds from the car's grip, and either keeps the tyres gripping or
// drifts. In the drift style every corner worth it is drifted: the entry is
// chosen per corner from its radius, the car's drive layout and its power
// (handbrake, weight shift or power over), the slide is held at a target
// angle with throttle and countersteer (and the handbrake where the engine
// cannot keep the rear turning), S-bends are linked by swinging the car from
// one slide into the next, and the car straightens up on the straights. It
// only writes a VehicleInput; the car does the rest.
#pragma once

#include <vector>

#include "platform/vehicle/car.h"
#include "platform/vehicle/track/track.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {


enum class DriveStyle : uint8_t { Grip, Drift };

struct AutopilotParams {
  DriveStyle style = DriveStyle::Grip;
  float lookAheadTime = 0.45f;      // s of travel to the steering target
  float minLookAhead = 6.f;         // m
  float maxLookAhead = 28.f;        // m
  float cornerGrip = 0.70f;         // share of the tyres' grip used in corners
  float brakeDecel = 5.0f;          // m/s^2 assumed when planning braking (scaled by surface grip)
  float accelLimit = 3.5f;          // m/s^2 the plan allows out of corners (scaled by surface grip)
  float maxSpeedKmh = 240.f;        // km/h, planned once
  float paceLimitKmh = 0.f;         // km/h, a cap read afresh at every step (0: none); a follower keeps its gap with it
  float wheelspinLimit = 0.12f;     // driven-wheel slip ratio at which the throttle is eased (grip style)
  // Drift style
  float driftAngleTarget = 0.70f;   // rad held through a drifted corner
  float driftCurvature = 1.f / 200.f;// 1/m: corners tighter than this are drifted
  float driftSpeedShare = 0.62f;    // sideways acceleration planned in a slide, share of the tyres' grip
  float driftMinSpeed = 7.f;        // m/s below which a slide is abandoned
};

// How a slide is started.
enum class DriftEntry : uint8_t {
  Handbrake,    // pull the handbrake with the wheels turned in: tight corners, front drive, weak engines
  WeightShift,  // a flick away and back with a lift: the load moves forward and the tail steps out
  PowerOver,    // turn in on full throttle: the driven rear wheels break loose
};

// A stretch of the racing line that turns one way, drifted as one slide.
struct DriftCorner {
  float start = 0;        // m along the line where it begins
  float turnIn = 0;       // m where it tightens to near its peak: where the slide starts
  float end = 0;          // m where it ends (may exceed the line's length: wraps)
  float sign = 1;         // +1 turning right, -1 left
  float peak = 0;         // 1/m, the tightest curvature in it
  float turn = 0;         // rad of heading the line turns through it
  bool drifted = false;   // worth a slide (turns far enough)
  bool linked = false;    // the next corner turns the other way right after it: swing into it
  float slideSpeed = 0;   // m/s, the slowest planned speed through it
};

// Splits a closed racing line into corners (see DriftCorner). Corners turning
// the same way with little straight between them are one corner.
std::vector<DriftCorner> FindDriftCorners(const RacingLine& line, float minCurvature);

// The entry a skilled driver would use for a corner of `curvature` (1/m) at
// `speed` (m/s) in a car of `params`.
DriftEntry ChooseDriftEntry(const CarParams& params, float curvature, float speed);

class Autopilot {
 public:
  explicit Autopilot(const RacingLine& line, const AutopilotParams& params = {});

  AutopilotParams params;
  // Things on the road to keep clear of (cones), world positions, m. The steering target moves
  // aside so the car passes at least `obstacleClearance` from each.
  std::vector<Vec3> obstacles;
  float obstacleClearance = 3.2f;  // m, centre of the car to the obstacle

  // Call once per fixed step before the car's step; assign the result to car.input.
  VehicleInput Update(const Car& car, float dt);

  enum class Phase : uint8_t { Grip, Approach, Entry, Hold, Exit, Recover };
  Phase phase() const { return phase_; }
  int nearestIndex() const { return nearest_; }
  float targetSpeed() const { return targetSpeed_; }  // m/s
  // Planned speed at each racing-line point, m/s (empty before the first Update).
  const std::vector<float>& plannedSpeeds() const { return speed_; }
  // Metres driven along the line since the start, laps included.
  float progress() const { return progress_; }
  // The corners of the line (drift style; empty before the first Update).
  const std::vector<DriftCorner>& corners() const { return corners_; }
  // The corner of the slide in progress or last started (index into corners()), -1 for none.
  int cornerIndex() const { return corner_; }
  // The entry of the slide in progress or last started.
  DriftEntry entry() const { return entry_; }
  const RacingLine& line() const { return *line_; }
  // Signed metres the car is right of the racing line (from the last Update).
  float lateralOffset() const { return lateral_; }

 private:
  void PlanSpeeds(const Car& car);
  float SpeedAt(float s) const;
  float CurvatureAhead(float from, float span, float* signedPeak) const;
  // Index of the corner containing s, or of the next one ahead; its start
  // distance ahead of s (0 inside it) in `ahead`.
  int CornerAt(float s, float* ahead) const;
  void DriftDrive(const Car& car, float dt, VehicleInput& in);
  // The point `ahead` metres along the line from s, moved aside from obstacles near it.
  Vec3 SteeringTarget(float s, float ahead) const;

  const RacingLine* line_;
  RacingLinePositions positions_;  // the line's positions, copied when the speeds are planned
  std::vector<float> speed_;  // m/s per line point
  std::vector<DriftCorner> corners_;
  bool planned_ = false;
  int nearest_ = -1;
  float lastDistance_ = 0;
  float progress_ = 0;
  float targetSpeed_ = 0;
  float lateral_ = 0;
  Phase phase_ = Phase::Grip;
  float phaseTime_ = 0;
  float cornerSign_ = 0;
  int corner_ = -1;
  DriftEntry entry_ = DriftEntry::Handbrake;
  float lastBeta_ = 0;
  float betaRate_ = 0;  // rad/s, smoothed
  float lostTime_ = 0;  // s the held slide has been too shallow
  bool spinning_ = false;  // the slide went past what countersteer holds; caught on part throttle
  float exitedAt_ = -1e9f;  // progress (m) where the last slide ended
  float stuckTime_ = 0;
  bool moved_ = false;  // the car has got going since the first Update
  float recoverTime_ = 0;
  CarMotion motion_{};  // the car at this Update, read once
  // Set by the shared part of Update for the drift phases.
  float s_ = 0, v_ = 0, beta_ = 0, lock_ = 1, pursuit_ = 0, alphaAim_ = 0;
};

}  // namespace engine

// A driver that follows a track's racing line: looks ahead along it, picks
// corner speeds from the car's grip, and either keeps the tyres gripping or
// throws the car into a slide at corner entry and holds it with countersteer
// and throttle. It only writes a VehicleInput; the car does the rest.
#pragma once

#include <vector>

#include "platform/vehicle/track/track.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {

class Car;

enum class DriveStyle : uint8_t { Grip, Drift };

struct AutopilotParams {
  DriveStyle style = DriveStyle::Grip;
  float lookAheadTime = 0.45f;      // s of travel to the steering target
  float minLookAhead = 6.f;         // m
  float maxLookAhead = 28.f;        // m
  float cornerGrip = 0.70f;         // share of the tyres' grip used in corners
  float brakeDecel = 5.0f;          // m/s^2 assumed when planning braking (scaled by surface grip)
  float accelLimit = 3.5f;          // m/s^2 the plan allows out of corners (scaled by surface grip)
  float maxSpeedKmh = 240.f;        // km/h
  float wheelspinLimit = 0.12f;     // driven-wheel slip ratio at which the throttle is eased (grip style)
  // Drift style
  float driftAngleTarget = 0.62f;   // rad held through a drifted corner
  float driftCurvature = 1.f / 45.f;// 1/m: corners tighter than this are drifted
  float driftSpeedShare = 0.62f;    // entry speed as a share of the grip limit for the corner
  float driftMinSpeed = 7.f;        // m/s below which a slide is abandoned
};

class Autopilot {
 public:
  explicit Autopilot(const RacingLine& line, const AutopilotParams& params = {});

  AutopilotParams params;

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

 private:
  void PlanSpeeds(const Car& car);
  float SpeedAt(float s) const;
  float CurvatureAhead(float from, float span, float* signedPeak) const;

  const RacingLine* line_;
  std::vector<float> speed_;  // m/s per line point
  bool planned_ = false;
  int nearest_ = -1;
  float lastDistance_ = 0;
  float progress_ = 0;
  float targetSpeed_ = 0;
  Phase phase_ = Phase::Grip;
  float phaseTime_ = 0;
  float cornerSign_ = 0;
  float lastBeta_ = 0;
  float stuckTime_ = 0;
  float recoverTime_ = 0;
};

}  // namespace engine

// A car driven by the autopilot on a track, headless: what tests, demos,
// benchmarks and the --autoplay command run.
#pragma once

#include <memory>
#include <string>

#include "platform/physics/physics_world.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/car.h"
#include "platform/vehicle/track/track.h"

namespace engine {

class DriveSession {
 public:
  // Builds the track into a fresh world and puts the car on the spawn pose.
  bool Load(const std::string& trackPath, const CarParams& car, const AutopilotParams& pilot, std::string* error);
  // One fixed step: the autopilot writes the input, the car and then the
  // world advance, and the counters below are updated.
  void Step();

  float dt = 1.f / 120.f;
  PhysicsWorld world;
  Track track;
  TrackBodies bodies;
  std::unique_ptr<Car> car;
  std::unique_ptr<Autopilot> pilot;

  double time = 0;            // s simulated
  double distance = 0;        // m driven (path length of the car)
  double topSpeedKmh = 0;
  double driftSeconds = 0;    // s with |driftAngle| >= 0.25 rad above 5 m/s
  int crossings = 0;          // finish line crossings, forward minus backward
  double offRoadTime = 0;     // s the car has had no wheel on the road, now
  double longestOffRoad = 0;  // s, the longest such stretch
  bool onRoad() const;        // some wheel stands on the road surface
};

struct AutoDriveResult {
  bool ok = false;
  std::string error;
  double distance_m = 0;
  double top_speed_kmh = 0;
  double drift_seconds = 0;
  int laps = 0;  // complete laps (the first crossing only starts the count)
};

// Drives `seconds` of game time on the track file with the default car.
AutoDriveResult RunAutopilotDrive(const std::string& trackPath, float seconds, DriveStyle style = DriveStyle::Grip,
                                  const CarParams& car = {});

}  // namespace engine

// A racing line in the scene, and the autopilot driving a car along it.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/components/params_records.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/track/track.h"

namespace engine {

template <class T>
class Describer;

// A closed line to drive round, in world space and driving order: either
// `points` given in data (resampled every `spacing` metres when the object
// wakes) or a track's racing line handed over by code (the TrackBuilder).
class TrackLine : public Component {
 public:
  std::vector<Vec3> points;  // m, world, at least three, driving order; the last joins the first
  float spacing = 2.f;       // m between resampled points

  const RacingLine& line() const { return line_; }
  // Replaces the line (the track's); drivers following it start over.
  void SetLine(RacingLine line);
  // Rebuilds the line from `points`.
  void Rebuild();
  uint64_t version() const { return version_; }

  void Awake() override;
  static void describe(Describer<TrackLine>& d);

 private:
  RacingLine line_;
  uint64_t version_ = 0;
};

class AutopilotDriver : public Component, public VehicleInputSource {
 public:
  Ref<VehicleController> controller;  // empty: the controller on this object
  Ref<TrackLine> line;                // empty: the scene's first TrackLine
  DriveStyle style = DriveStyle::Grip;
  AutopilotParams params;             // tunables; `style` above wins over params.style

  // The autopilot while it drives (null before the first step or without a line).
  const Autopilot* autopilot() const { return pilot_.get(); }

  void WriteInput(VehicleController& car, VehicleInput& input, float dt) override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  static void describe(Describer<AutopilotDriver>& d);

 private:
  void Attach();
  Ref<VehicleController> target_;
  std::unique_ptr<Autopilot> pilot_;
  Ref<TrackLine> following_;
  uint64_t followingVersion_ = 0;
};

}  // namespace engine

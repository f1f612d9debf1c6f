/*
 * Drives one car round a track in fixed steps and totals up the run. Load must succeed before Step
 * or onRoad, which use the car and pilot it creates. Each Step passes the autopilot's input to the
 * car, advances the world, then updates the totals that RunAutopilotDrive reports.
 */
#include "platform/vehicle/autopilot/drive.h"

#include <cmath>

namespace engine {

bool DriveSession::Load(const std::string& trackPath, const CarParams& carParams, const AutopilotParams& pilotParams,
                        std::string* error) {
  if (!LoadTrack(trackPath, &track, error)) return false;
  bodies = AddTrackToWorld(world, track);
  car = std::make_unique<Car>(world, carParams, track.spawn.position, track.spawn.rotation);
  // The autopilot keeps a pointer to this racing line, so the track must outlive it.
  pilot = std::make_unique<Autopilot>(track.racingLine, pilotParams);
  return true;
}

bool DriveSession::onRoad() const {
  // One grounded wheel on the road is enough; a car in the air counts as off it.
  for (const auto& w : car->wheels())
    if (w.grounded && bodies.IsRoad(w.groundCollider)) return true;
  return false;
}

void DriveSession::Step() {
  Vec3 before = car->position();
  car->input = pilot->Update(*car, dt);
  car->FixedUpdate(dt);
  world.Step(dt);
  time += dt;
  distance += Vec3::Distance(before, car->position());
  topSpeedKmh = std::max(topSpeedKmh, static_cast<double>(car->kmh()));
  if (std::fabs(car->driftAngle()) >= 0.25f && car->speed() >= 5.f) driftSeconds += dt;
  if (onRoad()) {
    offRoadTime = 0;
  } else {
    offRoadTime += dt;
    longestOffRoad = std::max(longestOffRoad, offRoadTime);
  }
  for (const TriggerEvent& e : world.triggerEvents()) {
    if (e.trigger != bodies.finish || e.otherBody != car->body() || e.kind != TriggerEvent::Kind::Exit) continue;
    // Leaving the finish backwards takes one off, so reversing over it and driving on again gains
    // no lap.
    float along = Vec3::Dot(car->velocity(), track.finish.rotation * Vec3::forward());
    crossings += along >= 0 ? 1 : -1;
  }
}

AutoDriveResult RunAutopilotDrive(const std::string& trackPath, float seconds, DriveStyle style, const CarParams& car) {
  AutoDriveResult r;
  DriveSession session;
  AutopilotParams pilot;
  pilot.style = style;
  if (!session.Load(trackPath, car, pilot, &r.error)) return r;
  int steps = static_cast<int>(std::lround(seconds / session.dt));
  for (int i = 0; i < steps; ++i) session.Step();
  r.ok = true;
  r.distance_m = session.distance;
  r.top_speed_kmh = session.topSpeedKmh;
  r.drift_seconds = session.driftSeconds;
  // The first crossing only starts the count: 3 net crossings make 2 laps.
  r.laps = std::max(session.crossings - 1, 0);
  return r;
}

}  // namespace engine

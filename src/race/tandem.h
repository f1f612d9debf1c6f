// Tandem free practice: the autopilot leads in drift style and a second autopilot follows in
// a copy of the same car. The follower scores its slides like the leader does, and its points
// are doubled while it slides close behind: within 3 m of the path the leader drove, at an
// angle matching the leader's there. The base of a tandem mode for players.
#pragma once

#include <deque>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "race/autoplay.h"

namespace engine {
class AutopilotDriver;
class GameObject;
class VehicleController;
}  // namespace engine

// The follower's points: the leader's bands (per 0.125 s sample over 0.25, 0.35 and 0.5 rad of
// slip: 1, 2 and 3 times the multiplier, cumulative), a drift banked 3 s after it stops growing,
// a collision costing the penalty from the drift in progress, and the proximity bonus.
class TandemScore {
 public:
  float proximityRange = 3.f;   // m from a point of the leader's path
  float angleTolerance = 0.35f; // rad between the follower's slip and the leader's at that point
  float pathLife = 4.f;         // s a point of the leader's path stays followable
  float bonus = 1.f;            // extra share of a sample's points while in proximity
  float comboWindow = 3.f;      // s without points that banks a drift
  float pathSpacing = 0.1f;     // s between recorded points of the leader's path

  // The leader at game time `t` (s): where it is and its signed slip (rad).
  void RecordLeader(double t, const engine::Vec3& position, float driftAngle);
  // One sample of the follower at game time `t`; `interval` is the time since the last one (s).
  // Returns the points it earned (bonus included).
  float SampleFollower(double t, const engine::Vec3& position, float driftAngle, float multiplier, float interval);
  // A collision of the follower outside the 1 s lock-out.
  void Hit(double t, float penalty);
  // Banks the drift in progress (the end of the run).
  void Finish();

  bool InProximity(double t, const engine::Vec3& position, float driftAngle) const;

  int score = 0;                 // banked points
  float pending = 0;             // points of the drift in progress
  double proximitySeconds = 0;   // s of samples taken in proximity

 private:
  struct PathPoint {
    double t;
    engine::Vec3 position;
    float driftAngle;
  };
  std::deque<PathPoint> path_;
  double lastAccrual_ = -1e9, lastHit_ = -1e9;
};

// Spawns the follower behind the leader once the leader is on the track, keeps it on the
// leader's tail with a pace limit, and scores it. Lives on an object kept across scene loads.
class TandemRun : public engine::Component {
 public:
  float startGap = 9.f;     // m behind the leader along the racing line at the start
  float followGap = 6.f;    // m the follower tries to keep behind the leader
  float minimumGap = 3.f;   // m: closer than this the follower brakes
  TandemScore scorer;

  engine::GameObject* follower() const { return follower_.get(); }
  // m along the racing line from the follower to the leader (negative: it is ahead); -1 unknown.
  float gap() const { return gap_; }

  void Update() override;
  void OnDestroy() override;

 private:
  // False while the leader is not yet driven (try again next frame).
  bool SpawnFollower(engine::GameObject& leader);
  engine::Ref<engine::GameObject> leader_, follower_;
  engine::Ref<engine::AutopilotDriver> pilot_;
  float sampleTimer_ = 0, pathTimer_ = 0;
  double time_ = 0;
  float gap_ = -1;
};

struct TandemResult {
  FreePracticeResult practice;  // the leader's free practice
  int lead_score = 0;
  int follow_score = 0;
  double proximity_seconds = 0;
};

// Free practice on `track` with a follower, driven `seconds` of game time (as
// RunAutoplayFreePractice). The engine must be running with every game type registered.
TandemResult RunAutoplayTandem(const std::string& track, double seconds);

// The free-practice line with "tandem": {"lead_score": …, "follow_score": …,
// "proximity_seconds": …} added at its end.
std::string TandemJson(const TandemResult& r);

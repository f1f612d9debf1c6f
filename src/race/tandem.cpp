/*
 * Puts a second, self-driven car behind the player's car and scores how closely it drifts along.
 * Update spawns the follower, records the leader's path, samples the follower against it and sets
 * its pace, all on the clock time_, which runs only while the leader may drive. TandemScore holds
 * the points: they gather in pending, shrink on contact and are banked by Finish. Two small
 * components on the follower feed back into the run, one reporting collisions and one braking when
 * the gap gets small. RunAutoplayTandem wraps this around a free practice run and reads the
 * totals.
 */
#include "race/tandem.h"

#include <algorithm>
#include <cmath>

#include "environment/race_environment.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/resources.h"
#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/car_link.h"
#include "race/drift_score.h"

#ifdef CS_HAVE_CARS
#include "cars/car_manager.h"
#include "cars/car_props.h"
#endif

namespace {

constexpr float kSampleInterval = 0.125f;  // s, as the drift scorer samples
constexpr float kLockOut = 1.f;            // s after a penalty when contacts cost nothing

// The bands add up, and the sign of the slip is ignored. With multiplier 2, a slip of 0.4 gives 2
// + 4 = 6 and 0.6 gives 12. A slip of exactly 0.25 gives nothing.
float BandPoints(float slip, float multiplier) {
  float a = std::fabs(slip), p = 0;
  if (a > 0.25f) p += multiplier;
  if (a > 0.35f) p += 2 * multiplier;
  if (a > 0.5f) p += 3 * multiplier;
  return p;
}

// Reports the follower's collisions to the tandem that owns it.
class TandemContact : public engine::Component {
 public:
  engine::Ref<TandemRun> run;
  // Points into the run itself, so it may be read only after run has been found alive, as the
  // handler below does.
  double* clock = nullptr;
  void OnCollisionEnter(const engine::Collision&) override {
    if (TandemRun* r = run.get()) r->scorer.Hit(clock ? *clock : 0.0, RaceEnvironment::HitPenalty);
  }
};

// Runs after the follower's autopilot each physics step: closing in on the leader, it lifts and
// brakes rather than run into it.
class TandemSpacing : public engine::Component, public engine::VehicleInputSource {
 public:
  engine::Ref<TandemRun> run;
  void Start() override {
    // Registers with the car's controller; OnDestroy must undo this, or the controller would keep
    // a pointer to a dead source.
    if (auto* c = GetComponent<engine::VehicleController>()) c->AddInputSource(this);
  }
  void OnDestroy() override {
    if (auto* c = GetComponent<engine::VehicleController>()) c->RemoveInputSource(this);
  }
  void WriteInput(engine::VehicleController&, engine::VehicleInput& input, float) override {
    TandemRun* r = run.get();
    // Leaves the autopilot's input alone when the gap is negative or wider than the minimum.
    if (!r || r->gap() < 0 || r->gap() > r->minimumGap) return;
    input.gas = 0;
    input.handbrake = 0;
    // Brakes harder the closer it gets: half the minimum gap gives 0.5, while 0.8 of it gives 0.2,
    // raised to 0.3. Stronger braking by the autopilot is kept.
    input.brake = std::max(input.brake, std::clamp(1.f - r->gap() / r->minimumGap, 0.3f, 1.f));
  }
};

}  // namespace

// --- TandemScore --------------------------------------------------------------------------------

void TandemScore::RecordLeader(double t, const engine::Vec3& position, float driftAngle) {
  // Thins the path out by time; the small tolerance accepts a point that comes a rounding error
  // too early. Points are appended in time order, which lets the old ones be dropped from the
  // front.
  if (!path_.empty() && t - path_.back().t < pathSpacing - 1e-6) return;
  path_.push_back({t, position, driftAngle});
  while (!path_.empty() && t - path_.front().t > pathLife) path_.pop_front();
}

// Compares the follower with where the leader was in the last pathLife seconds, not with where it
// is now, since a following car passes the same place later. One matching point is enough.
bool TandemScore::InProximity(double t, const engine::Vec3& position, float driftAngle) const {
  if (std::fabs(driftAngle) <= 0.25f) return false;  // not sliding
  for (const PathPoint& p : path_) {
    if (t - p.t > pathLife || t < p.t) continue;
    engine::Vec3 d = position - p.position;
    // Distance on the ground, ignoring height, compared as squares to save the root.
    if (d.x * d.x + d.z * d.z > proximityRange * proximityRange) continue;
    // The same way round, at about the same angle.
    if (driftAngle * p.driftAngle > 0 && std::fabs(driftAngle - p.driftAngle) <= angleTolerance) return true;
  }
  return false;
}

// Takes one sample: band points, raised by the bonus near the leader's path, go into pending. With
// 6 points and a bonus of 0.5 that would be 9. The return value is this sample's share alone.
float TandemScore::SampleFollower(double t, const engine::Vec3& position, float driftAngle, float multiplier,
                                  float interval) {
  float points = BandPoints(driftAngle, multiplier);
  if (points > 0 && InProximity(t, position, driftAngle)) {
    points *= 1.f + bonus;
    // Counts time near the path only when the sample also scores.
    proximitySeconds += interval;
  }
  if (points > 0) {
    pending += points;
    lastAccrual_ = t;
  } else if (pending > 0 && t - lastAccrual_ >= comboWindow) {
    // Reached when no points have come for comboWindow seconds. Shorter breaks leave pending open,
    // and so still exposed to a penalty.
    Finish();
  }
  return points;
}

// After a hit at 10.0 s, contacts up to 11.0 s are free. Those ignored do not extend the lock-out,
// so a long scrape pays about once a second instead of at each contact.
void TandemScore::Hit(double t, float penalty) {
  if (t - lastHit_ <= kLockOut) return;
  lastHit_ = t;
  // Takes at most what is pending: 30 points and a penalty of 50 leave 0. Points already banked
  // are not touched.
  pending -= std::min(pending, penalty);
}

// Rounds once per combo, halves going to the even number, so 2.5 banks 2 and 3.5 banks 4. A second
// call adds nothing, because pending is then 0.
void TandemScore::Finish() {
  score += RoundHalfEven(pending);
  pending = 0;
}

// --- TandemRun ----------------------------------------------------------------------------------

bool TandemRun::SpawnFollower(engine::GameObject& leader) {
  // The result tells Update whether to stop trying. False means the track or the leader's
  // autopilot isn't ready and the next frame tries again; true is also returned when the template
  // is missing, so the search is not repeated for this leader.
  const engine::TrackLine* track = engine::FindObjectOfType<engine::TrackLine>();
  auto* leadPilot = leader.GetComponent<engine::AutopilotDriver>();
  if (!track || track->line().points.size() < 3 || !leadPilot) return false;  // not driven yet
  const int id = RaceCarLink::Current().CarID();
  engine::GameObject* tmpl = engine::Resources::Load("Torvane_Cars/Car_ID_" + std::to_string(id < 0 ? 0 : id));
  if (!tmpl) {
    engine::Log::ErrorOnce("tandem-car", "Tandem: no car template for car " + std::to_string(id) + "; nobody follows");
    return true;
  }
  const engine::RacingLine& line = track->line();
  int nearest = line.Nearest(leader.transform().position());
  // Starts startGap behind the point of the line nearest to the leader, turned along the line and
  // lifted a little off it.
  engine::RacingLinePoint start = line.At(line.points[nearest].distance - startGap);
  engine::Vec3 ahead = start.tangent;
  engine::GameObject* car =
      engine::Instantiate(tmpl, start.position + engine::Vec3::up() * 0.05f, engine::Quat::LookRotation(ahead));
  car->name = "Tandem follower";
  // Only the car itself: the player-car parts (identity, garage data, scoring hooks) stay with
  // the leader, and another layer keeps the finish line and the cones from counting it.
#ifdef CS_HAVE_CARS
  std::vector<engine::Component*> extra;
  // Collects first and destroys afterwards, because destroying a component while walking the list
  // would change the list under the loop.
  for (const auto& c : car->components())
    if (dynamic_cast<CarManager*>(c.get()) || dynamic_cast<Vehicle_Info*>(c.get()) || dynamic_cast<Car_Flames*>(c.get()))
      extra.push_back(c.get());
  for (engine::Component* c : extra) engine::DestroyImmediate(c);
#endif
  car->layer = 0;
  car->tag = "Untagged";
  auto* pilot = car->AddComponent<engine::AutopilotDriver>();
  pilot->style = engine::DriveStyle::Drift;
  // Needs the autopilot added above, whose gas and brake it corrects.
  car->AddComponent<TandemSpacing>()->run = engine::Ref<TandemRun>(this);
  auto* contact = car->AddComponent<TandemContact>();
  contact->run = engine::Ref<TandemRun>(this);
  contact->clock = &time_;
  follower_ = engine::Ref<engine::GameObject>(car);
  pilot_ = engine::Ref<engine::AutopilotDriver>(pilot);
  return true;
}

// Works in stages, each with its own conditions: without a follower or control nothing is scored,
// and without both autopilots and a track line the pace is left as it is.
void TandemRun::Update() {
  engine::GameObject* leader = RaceCarLink::Current().CarObject();
  if (!leader) return;
  if (leader != leader_.get()) {  // a new run (restart) or the first frame with a car
    if (engine::GameObject* old = follower_.get()) engine::Destroy(old);
    follower_.reset();
    // leader_ is set only on success, so after a false result the branch above is entered again on
    // the next frame.
    if (SpawnFollower(*leader)) leader_ = engine::Ref<engine::GameObject>(leader);
  }
  engine::GameObject* follower = follower_.get();
  auto* lead = leader->GetComponent<engine::VehicleController>();
  auto* follow = follower ? follower->GetComponent<engine::VehicleController>() : nullptr;
  if (!lead || !follow) return;
  follow->canControl = lead->canControl;  // held behind the line with the leader
  if (!lead->canControl) return;

  const float dt = engine::Time::deltaTime;
  time_ += dt;
  pathTimer_ += dt;
  // Recording comes before sampling, so the follower is compared with a path that includes this
  // frame's point.
  if (pathTimer_ >= scorer.pathSpacing) {
    pathTimer_ = 0;
    scorer.RecordLeader(time_, leader->transform().position(), lead->driftAngle());
  }
  sampleTimer_ += dt;
  // Takes at most one sample a frame and keeps the remainder. With frames of 0.05 s, the third
  // reaches 0.15, samples, and carries 0.025 over, so the average rate holds.
  if (sampleTimer_ + 1e-6f >= kSampleInterval) {
    sampleTimer_ -= kSampleInterval;
    // Skips the sample unless the car's direction is positive. The combo window isn't checked then
    // either.
    if (follow->direction() > 0)
      scorer.SampleFollower(time_, follower->transform().position(), follow->driftAngle(),
                            RaceCarLink::Current().ScoreMultiplier(), kSampleInterval);
  }

  // Keep the gap: close up at the leader's pace plus a little, never run into it.
  auto* leadPilot = leader->GetComponent<engine::AutopilotDriver>();
  engine::AutopilotDriver* pilot = pilot_.get();
  const engine::TrackLine* track = engine::FindObjectOfType<engine::TrackLine>();
  if (!pilot || !leadPilot || !leadPilot->autopilot() || !pilot->autopilot() || !track) return;
  const engine::RacingLine& line = track->line();
  float gap = line.points[leadPilot->autopilot()->nearestIndex()].distance -
              line.points[pilot->autopilot()->nearestIndex()].distance;
  // Takes the shorter way round the lap. On a line of 1000, a leader at 20 and a follower at 990
  // give -970, which becomes 30. The next line handles the reverse, where the follower is ahead
  // and the gap turns negative.
  if (gap < -line.length * 0.5f) gap += line.length;
  if (gap > line.length * 0.5f) gap -= line.length;
  // Kept for TandemSpacing, which reads it in the physics steps.
  gap_ = gap;
  if (gap < 0 || gap > 40.f) {
    pilot->params.paceLimitKmh = 0;  // lost touch (or ahead): drive its own pace
  } else {
    // At 72 km/h the leader does 20 m/s; a gap 5 m too wide adds 3, so the limit becomes 23 m/s or
    // 82.8 km/h. A gap that is too small lowers it in the same way.
    float pace = lead->speed() / 3.6f + 0.6f * (gap - followGap);  // m/s
    // The floor of 2 m/s also keeps the limit off 0, which would mean no limit at all.
    pilot->params.paceLimitKmh = std::max(pace, 2.f) * 3.6f;
  }
}

void TandemRun::OnDestroy() {
  // The follower is an object of its own, so it has to be removed together with the run.
  if (engine::GameObject* f = follower_.get()) engine::Destroy(f);
}

// --- the headless run ---------------------------------------------------------------------------

TandemResult RunAutoplayTandem(const std::string& track, double seconds) {
  TandemResult r;
  engine::GameObject* host = engine::GameObject::Create("Tandem");
  // Keeps the host alive through scene loads during the practice run. The reference below still
  // checks that the component is there afterwards.
  engine::DontDestroyOnLoad(host);
  auto* run = host->AddComponent<TandemRun>();
  engine::Ref<TandemRun> keep(run);
  r.practice = RunAutoplayFreePractice(track, seconds);
  if (TandemRun* t = keep.get()) {
    // Banks the points still pending at the end; it must come before the score is read.
    t->scorer.Finish();
    r.follow_score = t->scorer.score;
    r.proximity_seconds = t->scorer.proximitySeconds;
  }
  r.lead_score = r.practice.overall_score;
  engine::DestroyImmediate(host);
  return r;
}

std::string TandemJson(const TandemResult& r) {
  std::string line = FreePracticeJson(r.practice);
  // Opens the practice object again by dropping its last brace, so the tandem part becomes one
  // more member: {"a": 1} turns into {"a": 1, "tandem": {...}}. The two braces at the end close
  // both objects.
  if (!line.empty() && line.back() == '}') line.pop_back();
  return line + ", \"tandem\": {\"lead_score\": " + std::to_string(r.lead_score) +
         ", \"follow_score\": " + std::to_string(r.follow_score) +
         ", \"proximity_seconds\": " + engine::Format("{0:F2}", r.proximity_seconds) + "}}";
}

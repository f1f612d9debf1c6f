/*
 * Flies a camera after a car: LateUpdate moves the drone towards Target and aims and banks
 * cameraPos(), while two endless routines shift camPos() around the base kept in StartCam.
 * StartStep places the drone, records that base and starts both routines; ResetPosition stops them
 * and runs it again. Orbit clears EnableUpdate, which holds the chase off until the next
 * StartStep. BeginDroneCamera creates the drone from its template and hangs the race camera's
 * pivot on it, and InstallDroneCamera offers these actions to the replay through ReplayCamera's
 * hooks.
 */
#include "camera/drone_camera.h"

#include <algorithm>
#include <cmath>

#include "environment/race_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "race/sound_player.h"
#include "replay/replay_camera.h"
#include "replay/ui_replay.h"

using engine::Quat;
using engine::Time;
using engine::Vec3;

namespace {
constexpr float kOrbitDegreesPerSecond = 15;
constexpr float kRollLimitDeg = 15;
}  // namespace

// With neither CamPos nor CameraPos set, both helpers end at the drone's own transform, and chase,
// wander and aim all act on that one.
engine::Transform* DroneCamera::camPos() const {
  return CamPos ? &CamPos->transform() : &transform();
}
engine::Transform* DroneCamera::cameraPos() const {
  return CameraPos ? &CameraPos->transform() : camPos();
}

void DroneCamera::Awake() { Instance = engine::Ref<DroneCamera>(this); }

void DroneCamera::Start() { StartStep(); }

void DroneCamera::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  engine::AudioListener::volume = SoundVol;
}

// The drone is placed before CamLocPos is taken: that is a world position, and an old one would
// look like a sideways jump and bank the camera in the first chase frame.
void DroneCamera::StartStep() {
  Instance = engine::Ref<DroneCamera>(this);
  EnableUpdate = true;
  SoundVol = engine::AudioListener::volume;
  CosA = 0.9659258f;
  if (engine::GameObject* t = Target.get()) {
    const engine::Transform& tt = t->transform();
    transform().SetPositionAndRotation(tt.position() - tt.forward() * maxDistance, tt.rotation());
    cameraPos()->LookAt(tt.position());
  }
  StartCam = camPos()->localPosition;
  CamLocPos = camPos()->position();
  if (engine::Camera* main = engine::Camera::main()) main->fieldOfView = 60;
  StartRoutine(UpDown());
  StartRoutine(LeftRight());
}

void DroneCamera::ResetPosition() {
  StopAllRoutines();
  // Cleared before StartStep copies localPosition into StartCam, so leftover wander does not
  // become part of the new base.
  camPos()->localPosition = Vec3::zero();
  StartStep();
}

bool DroneCamera::Ready() const { return Time::deltaTime != 0 && RaceEnvironment::isStart && Target; }

// The speed peaks at minDistance + maxDistance, not at maxDistance. With the defaults, 12.5 m
// gives (12.5 - 5) / 15 = 0.5 and so 15.5 m/s; the full 30 m/s comes at 20 m.
float DroneCamera::ChaseSpeed(float dist) const {
  // A zero ramp is a step at minDistance rather than a division by zero.
  const float ramp = maxDistance > 0 ? engine::Mathf::Clamp01((dist - minDistance) / maxDistance) : (dist > minDistance ? 1.f : 0.f);
  return engine::Mathf::Lerp(minSpeed, maxSpeed, ramp);
}

void DroneCamera::LateUpdate() {
  if (!Ready() || !EnableUpdate) return;
  const float dt = Time::deltaTime;
  const engine::Transform& tt = Target->transform();
  const Vec3 d = tt.position() - transform().position();
  const float dist = d.length();
  if (dist > 1e-6f) transform().Translate(d / dist * (ChaseSpeed(dist) * dt));
  // The factor is capped at 1: at 30 per second a 1/60 s frame closes half the angle, and a frame
  // of 1/30 s or longer takes the target's heading at once.
  transform().SetRotation(Quat::Slerp(transform().rotation(), tt.rotation(), std::min(1.f, dAngle * dt)));

  engine::Transform* cp = cameraPos();
  const float dx = CamLocPos.x - camPos()->position().x;
  const Quat prev = cp->localRotation;
  cp->LookAt(tt.position(), Vec3{std::clamp(dx * RollAngle, -CosA, CosA), 1, 0});
  Vec3 e = cp->localEulerAngles();
  // Angles above 180 stand for negative roll: 350 becomes -10 and passes the clamp, where
  // unconverted it would be cut to +15.
  if (e.z > 180) e.z -= 360;
  e.z = std::clamp(e.z, -kRollLimitDeg, kRollLimitDeg);
  // Blends the whole aim, not just the bank, starting from the rotation saved before LookAt
  // replaced it: 0.2 covers a fifth of the remaining turn per frame, whatever the frame's length.
  cp->localRotation = Quat::Slerp(prev, Quat::Euler(e), engine::Mathf::Clamp01(RollSmoosh));
  CamLocPos = camPos()->position();
}

// The speed rises and falls as a triangle, so its mean is half its peak and the peak must be twice
// distance over time: 2.5 m in 5 s needs 1 m/s at the middle.
DroneCamera::WanderMove DroneCamera::BeginMove(Vec3 goal) const {
  WanderMove m;
  m.T = engine::Random::Range(MinMoveTime, MaxMoveTime);
  // A move of no duration would need an infinite speed: it is skipped (T = 0 ends it at once).
  if (!(m.T > 0)) m.T = 0;
  else m.V = (goal - camPos()->localPosition) * (2.f / m.T);
  return m;
}

// Adds a step instead of setting a position, so UpDown and LeftRight can move the same transform
// at once. With T = 4 the factor is 0.5 at t = 1, 1 at t = 2 and 0.5 at t = 3; the floor at 0
// keeps a last frame that passes T from moving backwards.
bool DroneCamera::StepMove(WanderMove& m) {
  if (!(m.t < m.T)) return false;
  const float dt = Time::deltaTime;
  m.t += dt;
  const float u = m.t / m.T;
  const float f = u <= 0.5f ? 2 * u : std::max(0.f, 2 - 2 * u);
  camPos()->localPosition += m.V * (f * dt);
  return m.t < m.T;
}

engine::Routine DroneCamera::UpDown() {
  while (!Ready()) co_await engine::NextFrame();
  for (;;) {
    Vec3 goal = camPos()->localPosition;
    // On a draw other than 0 the goal stays at the present position, so the move has no velocity
    // and the height holds for its duration. Heights count from StartCam, so successive moves do
    // not add up.
    if (engine::Random::Range(0, 2) == 0) goal.y = StartCam.y + engine::Random::Range(-DownDistance, UpDistance);
    WanderMove m = BeginMove(goal);
    do co_await engine::NextFrame();
    while (StepMove(m));
    co_await engine::WaitForSeconds(engine::Random::Range(UpDownPauseMin, UpDownPauseMax));
  }
}

engine::Routine DroneCamera::LeftRight() {
  while (!Ready()) co_await engine::NextFrame();
  for (;;) {
    Vec3 goal = camPos()->localPosition;
    if (engine::Random::Range(0, 2) == 1)
      goal.z = StartCam.z + engine::Random::Range(-ForwardBackDistance, ForwardBackDistance);
    else
      goal.x = StartCam.x + engine::Random::Range(-LeftRightDistance, LeftRightDistance);
    // Each move takes at least one frame, so a skipped one cannot spin within a frame.
    WanderMove m = BeginMove(goal);
    do co_await engine::NextFrame();
    while (StepMove(m));
  }
}

void DroneCamera::Orbit(float t) { Orbit(t, nullptr); }

void DroneCamera::Orbit(float t, std::function<void()> done) { StartRoutine(OrbitRoutine(t, std::move(done))); }

engine::Routine DroneCamera::OrbitRoutine(float t, std::function<void()> done) {
  EnableUpdate = false;
  float elapsed = 0;
  co_await engine::NextFrame();
  while (elapsed < t) {
    const float dt = Time::deltaTime;
    elapsed += dt;
    if (engine::GameObject* target = Target.get()) {
      const Vec3 centre = target->transform().position();
      // A 1/60 s frame turns 0.25 degrees, and a 6 s orbit about 90. Turning offset and rotation
      // alike keeps the drone's distance from the centre and its view of it.
      const Quat turn = Quat::AngleAxis(dt * kOrbitDegreesPerSecond * engine::kDeg2Rad, Vec3::up());
      transform().SetPositionAndRotation(centre + turn * (transform().position() - centre), turn * transform().rotation());
      engine::Transform* cp = cameraPos();
      const Vec3 look = centre - cp->position();
      if (look.sqrLength() > 1e-8f) cp->SetRotation(Quat::Slerp(cp->rotation(), Quat::LookRotation(look), 0.2f));
    }
    co_await engine::NextFrame();
  }
  // Without a callback, the end of the orbit pauses the replay instead.
  if (done)
    done();
  else if (UIReplay* ui = UIReplay::Instance.get())
    ui->Pause();
}

void DroneCamera::describe(engine::Describer<DroneCamera>& d) {
  d.field("dAngle", &DroneCamera::dAngle, "1/s: heading follow rate (30)");
  d.field("minSpeed", &DroneCamera::minSpeed, "m/s when close (1)");
  d.field("maxSpeed", &DroneCamera::maxSpeed, "m/s when far (30)");
  d.field("minDistance", &DroneCamera::minDistance, "m where the speed starts to rise (5)");
  d.field("maxDistance", &DroneCamera::maxDistance, "m: speed ramp divisor and start distance (15)");
  d.field("UpDistance", &DroneCamera::UpDistance, "m: largest rise (2.5)");
  d.field("DownDistance", &DroneCamera::DownDistance, "m: largest drop (2.5)");
  d.field("UpDownPauseMin", &DroneCamera::UpDownPauseMin, "s after a vertical move, least (1)");
  d.field("UpDownPauseMax", &DroneCamera::UpDownPauseMax, "s after a vertical move, most (1)");
  d.field("LeftRightDistance", &DroneCamera::LeftRightDistance, "m: largest sideways offset (5)");
  d.field("ForwardBackDistance", &DroneCamera::ForwardBackDistance, "m: largest fore-aft offset (5)");
  d.field("MinMoveTime", &DroneCamera::MinMoveTime, "s: shortest wander move (1)");
  d.field("MaxMoveTime", &DroneCamera::MaxMoveTime, "s: longest wander move (5)");
  d.field("RollAngle", &DroneCamera::RollAngle, "bank gain per metre of sideways motion (15)");
  d.field("RollSmoosh", &DroneCamera::RollSmoosh, "per-frame bank blend (0.2)");
  d.field("Target", &DroneCamera::Target, "the car filmed");
  d.field("CamPos", &DroneCamera::CamPos, "object moved by the wander");
  d.field("CameraPos", &DroneCamera::CameraPos, "object aimed at the target, carries the pivot");
  d.field("PlaySound", &DroneCamera::PlaySound, "the drone's sound player");
  d.method("ResetPosition", &DroneCamera::ResetPosition);
}

// --- hand-over ---------------------------------------------------------------------------------

bool BeginDroneCamera(engine::GameObject* target) {
  engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get();
  engine::GameObject* tpl = engine::Resources::Load("DroneCamera");
  // Checked before anything is created, so a false return here leaves the scene as it was.
  if (!rc || !rc->pivot || !tpl || !target) return false;
  engine::GameObject* go = engine::Instantiate(tpl);
  DroneCamera* drone = go->GetComponent<DroneCamera>();
  if (!drone) {
    engine::Log::Error("DroneCamera template carries no DroneCamera");
    engine::DestroyImmediate(go);
    return false;
  }
  // StartStep puts the drone behind Target and leaves it where it stands without one, so this has
  // to be set before Start runs.
  drone->Target = target;
  engine::Transform& pivot = rc->pivot->transform();
  pivot.SetParent(drone->CameraPos ? &drone->CameraPos->transform() : &go->transform(), false);
  pivot.localPosition = Vec3::zero();
  pivot.localRotation = Quat::identity();
  rc->SetEnabled(false);
  return true;
}

void InstallDroneCamera() {
  ReplayCamera::BeginDrone = [](engine::GameObject* target) { return BeginDroneCamera(target); };
  ReplayCamera::ResetPosition = [] {
    if (DroneCamera* d = DroneCamera::Instance.get()) d->ResetPosition();
    else if (ReplayFollow* f = ReplayFollow::Instance.get()) f->Snap();
  };
  // Without a drone the hook returns false and `done` is not called.
  ReplayCamera::Orbit = [](float seconds, std::function<void()> done) {
    DroneCamera* d = DroneCamera::Instance.get();
    if (!d) return false;
    d->Orbit(seconds, std::move(done));
    return true;
  };
}

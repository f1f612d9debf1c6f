/*
 * Points the view at the ghost car during a replay. Each request goes first to a drone hook and,
 * when that is unset or declines, to ReplayFollow, which sits on the race camera's object and
 * drives that camera's rig from the ghost's pose. ReplayFollow is in one of three states:
 * following, orbiting, or parked where an orbit ended. Snap brings it back to following from the
 * other two, and every seek or new start relies on that.
 */
#include "replay/replay_camera.h"

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/vehicle_camera.h"

using engine::Quat;
using engine::Vec3;

void ReplayCamera::Begin(engine::GameObject* target) {
  if (BeginDrone && BeginDrone(target)) return;
  engine::VehicleCamera* cam = engine::VehicleCamera::Instance.get();
  if (!cam) {
    engine::Log::Warning("Replay: no race camera to film the ghost with");
    return;
  }
  // The race camera follows physics cars only; the ghost has none, so its view is driven here.
  cam->SetEnabled(false);
  // The follower must share the object with the race camera, because it uses that camera's rig and
  // moves that transform. An existing one is reused, and Target is set before Snap, which reads
  // it.
  ReplayFollow* f = cam->GetComponent<ReplayFollow>();
  if (!f) f = cam->gameObject()->AddComponent<ReplayFollow>();
  f->Target = target;
  f->SetEnabled(true);
  f->Snap();
}

void ReplayCamera::Reset() {
  if (ResetPosition) {
    ResetPosition();
    return;
  }
  if (ReplayFollow* f = ReplayFollow::Instance.get()) f->Snap();
}

void ReplayCamera::StartOrbit(float seconds, std::function<void()> done) {
  // The hook gets a copy of `done`, so the callback is still whole for the fallback if the hook
  // returns false.
  if (Orbit && Orbit(seconds, done)) return;
  if (ReplayFollow* f = ReplayFollow::Instance.get()) {
    f->StartOrbit(seconds, std::move(done));
    return;
  }
  // With nobody to orbit, the callback runs at once, so a caller waiting for the end of the orbit
  // still goes on.
  if (done) done();
}

void ReplayCamera::ResetForTests() {
  BeginDrone = nullptr;
  ResetPosition = nullptr;
  Orbit = nullptr;
}

// --- ReplayFollow -------------------------------------------------------------------------------------

void ReplayFollow::Awake() { Instance = engine::Ref<ReplayFollow>(this); }

// Clears the shared reference only if it still points here, so a newer follower is not lost.
void ReplayFollow::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

engine::VehicleCamera* ReplayFollow::rig() const { return GetComponent<engine::VehicleCamera>(); }

void ReplayFollow::Snap() {
  if (orbiting_) {
    // A seek or a new play ends the orbit without its callback: the replay is running again.
    StopAllRoutines();
    orbiting_ = false;
  }
  engine::GameObject* t = Target.get();
  engine::VehicleCamera* cam = rig();
  if (!t || !cam) return;
  const engine::Pose pose{t->transform().position(), t->transform().rotation()};
  // Places the rig straight at its pose behind the car, with no smoothing. Recording last_ here
  // makes the next frame measure its speed from this pose and not from the one before the jump.
  cam->rig.Snap(pose, {});
  transform().SetPositionAndRotation(cam->rig.pivot.position, cam->rig.pivot.rotation);
  last_ = pose.position;
  placed_ = true;
  parked_ = false;
}

void ReplayFollow::LateUpdate() {
  engine::GameObject* t = Target.get();
  engine::VehicleCamera* cam = rig();
  if (!t || !cam || orbiting_ || parked_) return;
  const engine::Pose pose{t->transform().position(), t->transform().rotation()};
  const float dt = engine::Time::deltaTime;
  // This check stands before the paused one, so a seek of more than SnapDistance moves the view
  // even while the clock is stopped.
  if (!placed_ || Vec3::Distance(pose.position, last_) > SnapDistance) {
    Snap();
    return;
  }
  if (dt <= 0) return;  // paused: the view holds
  // The ghost has no physics body to ask, so its velocity comes from two poses: 0.5 m in a 0.02 s
  // frame gives 25 m/s. The division needs the dt check above.
  cam->rig.Update(pose, (pose.position - last_) / dt, dt);
  transform().SetPositionAndRotation(cam->rig.pivot.position, cam->rig.pivot.rotation);
  last_ = pose.position;
}

void ReplayFollow::StartOrbit(float seconds, std::function<void()> done) {
  // A second call replaces a running orbit, whose callback is then dropped.
  StopAllRoutines();
  StartRoutine(OrbitRoutine(seconds, std::move(done)));
}

engine::Routine ReplayFollow::OrbitRoutine(float seconds, std::function<void()> done) {
  orbiting_ = true;
  float elapsed = 0;
  if (engine::GameObject* t = Target.get()) {
    const Vec3 centre = t->transform().position();
    Vec3 offset = transform().position() - centre;
    // A camera less than 1 m from the car gives no useful radius or direction, so the orbit starts
    // behind and above the car instead, turned with it.
    if (offset.sqrLength() < 1) offset = t->transform().rotation() * Vec3{0, OrbitHeight, -OrbitDistance};
    while (elapsed < seconds && Target) {
      co_await engine::NextFrame();
      // Real time: the orbit runs the same at every replay speed.
      const float step = engine::Time::unscaledDeltaTime;
      elapsed += step;
      // The angle is taken from the total time and applied to the starting offset, so rounding
      // does not build up over frames. At 15 degrees per second, 5 s sweep 75 degrees.
      const Quat turn = Quat::AngleAxis(OrbitSpeed * elapsed * engine::kDeg2Rad, Vec3::up());
      const Vec3 centreNow = Target->transform().position();
      const Vec3 pos = centreNow + turn * offset;
      transform().SetPositionAndRotation(pos, Quat::LookRotation(centreNow + Vec3{0, 0.5f, 0} - pos));
    }
  }
  // Both flags are settled before `done` runs, so a callback that snaps the view is not overruled
  // afterwards. Without a target the loop is skipped and `done` still runs.
  orbiting_ = false;
  parked_ = true;  // until the next seek or play puts the view behind the car again
  if (done) done();
}

void ReplayFollow::describe(engine::Describer<ReplayFollow>& d) {
  d.field("Target", &ReplayFollow::Target, "the ghost car");
  d.field("OrbitSpeed", &ReplayFollow::OrbitSpeed, "degrees per second about the car (15)");
  d.field("OrbitDistance", &ReplayFollow::OrbitDistance, "m from the car when none is given (7)");
  d.field("OrbitHeight", &ReplayFollow::OrbitHeight, "m above the car when none is given (2.2)");
  d.field("SnapDistance", &ReplayFollow::SnapDistance, "m: a farther jump in one frame snaps the view (15)");
}

#include "replay/ghost_racer.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/render/particles.h"
#include "platform/scene/describe.h"

using engine::Quat;
using engine::Vec3;

void GhostRacer::Smoke(bool smoke) {
  if (engine::ParticleSystem* ps = PSSmoke.get()) ps->emissionEnabled = smoke;
}

void GhostRacer::ClearSmoke() {
  if (engine::ParticleSystem* ps = PSSmoke.get()) ps->Clear();
}

void GhostRacer::Brake(bool on) {
  if (engine::GameObject* b = BreakLight.get()) b->SetActive(on);
}

void GhostRacer::ResetPose() {
  last = transform().position();
  lastRot = transform().rotation();
}

void GhostRacer::Start() { ResetPose(); }

// Runs after the frame's playback step, so it sees where the ghost was put this frame.
void GhostRacer::LateUpdate() {
  if (engine::Time::deltaTime == 0) return;  // paused: nothing moves
  const Vec3 pos = transform().position();
  const Quat rot = transform().rotation();
  const float forward = transform().InverseTransformDirection(pos - last).z;  // m
  const float heading = rot.eulerAngles().y, headingBefore = lastRot.eulerAngles().y;  // degrees, 0..360
  // Subtracted as they are: crossing 0/360 gives one frame of full lock, which the easing softens.
  const float steer = std::clamp(YAngleSpeed * (heading - headingBefore) * (forward < 0 ? -1.f : 1.f), -45.f, 45.f);
  const Quat goal = Quat::AngleAxis(steer * engine::kDeg2Rad, Vec3::up());
  const Quat pivot = FL ? Quat::Slerp(FL->localRotation, goal, 0.3f) : goal;
  // Our wheel meshes all face the same way (none is mirrored), so all four roll about +x.
  const Quat spin = Quat::AngleAxis(forward * AngleSpeed * engine::kDeg2Rad, Vec3::right());
  for (engine::Transform* w : {FLWheel.get(), FRWheel.get(), RLWheel.get(), RRWheel.get()})
    if (w) w->localRotation = (w->localRotation * spin).normalized();
  if (FL) FL->localRotation = pivot;
  if (FR) FR->localRotation = pivot;
  last = pos;
  lastRot = rot;
}

void GhostRacer::describe(engine::Describer<GhostRacer>& d) {
  d.field("AngleSpeed", &GhostRacer::AngleSpeed, "wheel spin, degrees per metre (50)");
  d.field("YAngleSpeed", &GhostRacer::YAngleSpeed, "steering, degrees per degree of heading change (25)");
  d.field("FLWheel", &GhostRacer::FLWheel, "wheel mesh, front left");
  d.field("FRWheel", &GhostRacer::FRWheel, "wheel mesh, front right");
  d.field("RLWheel", &GhostRacer::RLWheel, "wheel mesh, rear left");
  d.field("RRWheel", &GhostRacer::RRWheel, "wheel mesh, rear right");
  d.field("FL", &GhostRacer::FL, "steering pivot, front left");
  d.field("FR", &GhostRacer::FR, "steering pivot, front right");
  d.field("PSSmoke", &GhostRacer::PSSmoke, "tyre smoke emitter");
  d.field("BreakLight", &GhostRacer::BreakLight, "brake lights");
}

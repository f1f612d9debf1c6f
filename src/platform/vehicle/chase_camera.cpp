#include "platform/vehicle/chase_camera.h"

#include <cmath>

#include "platform/core/engine.h"

namespace engine {

namespace {
float WrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}
float Heading(const Vec3& v) { return std::atan2(v.x, v.z); }
bool Drawn() {
  const Backend* b = Engine::backend();
  return b && !b->headless();
}
}  // namespace

CameraMode ChaseCamera::mode() const {
  int i = cameraSwitchCount % kCameraModeCount;
  return static_cast<CameraMode>(i < 0 ? i + kCameraModeCount : i);
}

void ChaseCamera::SetCarBox(const Vec3& centre, const Vec3& halfExtents) {
  carCentre = centre;
  carHalfExtents = halfExtents;
  // Over the front half of the bonnet, high enough to see over it; beside the front wheel.
  bonnetOffset = {0.f, centre.y + halfExtents.y + 0.22f, centre.z + halfExtents.z * 0.45f};
  wheelOffset = {-(halfExtents.x + clearance + 0.2f), 0.45f, centre.z + halfExtents.z * 0.45f};
}

Vec3 ChaseCamera::OutsideCar(const Pose& car, const Vec3& p) const {
  Quat inv = car.rotation.inverse();
  Vec3 local = inv * (p - car.position) - carCentre;
  Vec3 h = carHalfExtents + Vec3{clearance, clearance, clearance};
  float dx = h.x - std::fabs(local.x), dy = h.y - std::fabs(local.y), dz = h.z - std::fabs(local.z);
  if (dx <= 0 || dy <= 0 || dz <= 0) return p;
  // Inside: leave by the nearest face, or upwards, which never hides the car.
  if (dy <= dx && dy <= dz || local.y > 0)
    local.y = local.y >= 0 ? h.y : -h.y;
  else if (dx <= dz)
    local.x = local.x >= 0 ? h.x : -h.x;
  else
    local.z = local.z >= 0 ? h.z : -h.z;
  return car.position + car.rotation * (local + carCentre);
}

void ChaseCamera::ChangeView() {
  cameraSwitchCount = (cameraSwitchCount + 1) % kCameraModeCount;
  placed_ = false;
  hasTrackside_ = false;
}

void ChaseCamera::Snap(const Pose& car, const Vec3& velocity) {
  placed_ = false;
  hasTrackside_ = false;
  Update(car, velocity, 0.f);
}

void ChaseCamera::Update(const Pose& car, const Vec3& velocity, float dt) {
  if (!enabled) return;
  const Vec3 fwd = car.rotation * Vec3::forward();
  const float kmh = velocity.length() * 3.6f;
  currentFovDeg = fieldOfViewDeg;
  switch (mode()) {
    case CameraMode::Behind: {
      // Aim between the nose and the direction of travel so a drift shows
      // the car's side instead of hiding it.
      float target = Heading(fwd);
      Vec3 flat{velocity.x, 0, velocity.z};
      if (flat.length() > 3.f) target += WrapAngle(Heading(flat) - target) * velocityBlend;
      if (!placed_ || dt <= 0)
        yaw_ = target;
      else
        yaw_ = WrapAngle(yaw_ + WrapAngle(target - yaw_) * Mathf::Clamp01(followRate * dt));
      Vec3 back{std::sin(yaw_), 0, std::cos(yaw_)};
      Vec3 look = car.position + Vec3::up() * lookHeight;
      Vec3 want = car.position - back * distance + Vec3::up() * height;
      // Pulled in front of a wall or barrier between the car and where the camera would be.
      Vec3 ray = want - look;
      float len = ray.length();
      float hit = 0;
      if (sphereCast && len > 1e-3f && (castWhenHeadless || Drawn()) && sphereCast(look, ray / len, len, clearance, &hit))
        want = look + ray / len * std::max(hit, 0.f);
      pivot.position = OutsideCar(car, want);
      pivot.rotation = Quat::LookRotation(look - pivot.position);
      currentFovDeg = std::min(fieldOfViewDeg + kmh * speedFovGain, maxFieldOfViewDeg);
      break;
    }
    case CameraMode::Bonnet:
      pivot.position = car.position + car.rotation * bonnetOffset;
      pivot.rotation = car.rotation;
      break;
    case CameraMode::Wheel:
      pivot.position = OutsideCar(car, car.position + car.rotation * wheelOffset);
      pivot.rotation = car.rotation;
      break;
    case CameraMode::Trackside: {
      if (!hasTrackside_ || Vec3::Distance(trackside_, car.position) > tracksideRange) {
        Vec3 dir = Vec3{velocity.x, 0, velocity.z}.length() > 2.f ? Vec3{velocity.x, 0, velocity.z}.normalized()
                                                                  : Vec3{fwd.x, 0, fwd.z}.normalized();
        Vec3 side = Vec3::Cross(Vec3::up(), dir);
        trackside_ = car.position + dir * tracksideLead + side * tracksideSide + Vec3::up() * tracksideHeight;
        hasTrackside_ = true;
      }
      pivot.position = trackside_;
      Vec3 to = car.position + Vec3::up() * lookHeight - trackside_;
      pivot.rotation = Quat::LookRotation(to);
      // Zoom in as the car gets further away so it stays a similar size.
      float d = std::max(to.length(), 1.f);
      currentFovDeg = std::clamp(fieldOfViewDeg * 20.f / d, 12.f, fieldOfViewDeg);
      break;
    }
  }
  placed_ = true;
}

}  // namespace engine

#include "platform/vehicle/chase_camera.h"

#include <cmath>

namespace engine {

namespace {
float WrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}
float Heading(const Vec3& v) { return std::atan2(v.x, v.z); }
}  // namespace

CameraMode ChaseCamera::mode() const {
  int i = cameraSwitchCount % kCameraModeCount;
  return static_cast<CameraMode>(i < 0 ? i + kCameraModeCount : i);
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
      pivot.position = car.position - back * distance + Vec3::up() * height;
      pivot.rotation = Quat::LookRotation(look - pivot.position);
      currentFovDeg = std::min(fieldOfViewDeg + kmh * speedFovGain, maxFieldOfViewDeg);
      break;
    }
    case CameraMode::Bonnet:
      pivot.position = car.position + car.rotation * bonnetOffset;
      pivot.rotation = car.rotation;
      break;
    case CameraMode::Wheel:
      pivot.position = car.position + car.rotation * wheelOffset;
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

// The race camera: computes where the camera pivot stands and looks each
// frame from the car's pose, in one of four view modes.
#pragma once

#include <functional>

#include "platform/core/math.h"
#include "platform/vehicle/pose.h"

namespace engine {

enum class CameraMode : uint8_t {
  Behind,     // chase view above and behind the car
  Bonnet,     // from the bonnet, looking ahead
  Wheel,      // low beside the front left wheel
  Trackside,  // a fixed point by the road the car drives past
};
constexpr int kCameraModeCount = 4;

class ChaseCamera {
 public:
  // View index; ChangeView() steps it and wraps, the game stores it.
  int cameraSwitchCount = 0;
  bool enabled = true;  // off: Update leaves `pivot` alone (another rig owns the camera)

  // Behind view
  float distance = 6.f;          // m behind the car
  float height = 2.0f;           // m above the car origin
  float lookHeight = 0.9f;       // m above the origin the camera aims at
  float followRate = 6.f;        // 1/s, how fast the view swings round behind the car
  float velocityBlend = 0.5f;    // 0 follow the nose, 1 follow the direction of travel (shows drifts)
  // The car's box in its own frame: the bonnet and wheel views sit on and beside it, and no
  // view comes closer to it than `clearance`.
  Vec3 carCentre{0.f, 0.74f, 0.f};        // m
  Vec3 carHalfExtents{0.88f, 0.36f, 2.2f};  // m
  float clearance = 0.35f;                // m: the camera's sphere, more than its near plane
  // Bonnet and wheel views, car frame; derived from the car's box by SetCarBox.
  Vec3 bonnetOffset{0.f, 1.15f, 1.1f};   // m
  Vec3 wheelOffset{-1.4f, 0.45f, 1.0f};  // m
  // Where a sphere of `radius` moving from `from` along unit `dir` for `maxDistance` m first
  // touches the world (walls, barriers; not the car): true with the distance travelled. Set
  // by the component that owns the physics; without it the views ignore the world.
  std::function<bool(const Vec3& from, const Vec3& dir, float maxDistance, float radius, float* hit)> sphereCast;
  // The cast runs where a backend draws the view. Headless nobody sees the picture, and five
  // rays a frame were a tenth of a fast race; true casts there too (tests of the view).
  bool castWhenHeadless = false;
  // Trackside view
  float tracksideLead = 45.f;    // m ahead of the car where a new point is placed
  float tracksideSide = 9.f;     // m to the side
  float tracksideHeight = 3.5f;  // m up
  float tracksideRange = 70.f;   // m: a point further from the car than this is replaced
  // Field of view, degrees; the chase view widens with speed.
  float fieldOfViewDeg = 60.f;
  float speedFovGain = 0.08f;    // degrees per km/h
  float maxFieldOfViewDeg = 75.f;

  Pose pivot;               // result: the camera's world pose
  float currentFovDeg = 60.f;

  CameraMode mode() const;
  // The car's box (car frame); places the bonnet view over the bonnet and the wheel view
  // outside the body.
  void SetCarBox(const Vec3& centre, const Vec3& halfExtents);
  void ChangeView();
  // Places the camera at once (after a spawn or a view change).
  void Snap(const Pose& car, const Vec3& velocity);
  // LateUpdate: dt in seconds of game time.
  void Update(const Pose& car, const Vec3& velocity, float dt);

 private:
  // Keeps `p` (world) out of the car's box grown by the clearance.
  Vec3 OutsideCar(const Pose& car, const Vec3& p) const;
  float yaw_ = 0;  // rad, heading the chase view sits behind
  bool placed_ = false;
  Vec3 trackside_;
  bool hasTrackside_ = false;
};

}  // namespace engine

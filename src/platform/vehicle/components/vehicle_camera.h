// The race camera rig: follows a car in one of four views and moves its own
// transform each LateUpdate. The `pivot` object below it carries the actual
// camera; re-parenting the pivot under another rig hands the view over, and
// disabling this component stops it moving the camera. The view it
// publishes for the headless visibility check stays where it was last put
// until whoever takes the camera over publishes its own.
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/chase_camera.h"

namespace engine {

class VehicleController;
template <class T>
class Describer;

class VehicleCamera : public Component {
 public:
  enum class CameraMode { TPS, FPS, WHEEL, FIXED };  // behind, bonnet, by the wheel, trackside

  Ref<VehicleController> target;  // empty: the object tagged "Player", else the first controller
  int cameraSwitchCount = 0;      // view index; ChangeCamera steps it round the four views
  CameraMode cameraMode = CameraMode::TPS;  // follows cameraSwitchCount
  Ref<GameObject> pivot;          // carries the camera; a child "Pivot" is made when empty
  bool providesView = true;       // publishes the pivot's view for the headless visibility check
  float zNear = 0.3f, zFar = 1000.f;  // m, of that view
  // The view maths and its tunables (distance, height, offsets, field of view).
  ChaseCamera rig;

  void ChangeCamera();
  float fieldOfView() const { return rig.currentFovDeg; }  // degrees, widens with speed
  VehicleController* controller() const;

  static inline Ref<VehicleCamera> Instance;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void describe(Describer<VehicleCamera>& d);

 private:
  Ref<VehicleController> following_;  // the car the rig was placed for
  // The "Player" car found by tag, kept while it stays the player's: the lookup walks the scene.
  mutable Ref<VehicleController> tagged_;
};

}  // namespace engine

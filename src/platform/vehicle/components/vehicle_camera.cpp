/*
 * Places the camera rig behind, on or beside a car after the frame's updates. LateUpdate picks the
 * car through controller(), feeds its pose and velocity to the ChaseCamera maths and copies the
 * resulting pivot pose to this transform. `following_` records which car the rig was placed for;
 * clearing it makes the next LateUpdate jump to the new view, not glide there.
 */
#include "platform/vehicle/components/vehicle_camera.h"

#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/car.h"
#include "platform/vehicle/components/params_records.h"
#include "platform/vehicle/components/vehicle_controller.h"

namespace engine {

void VehicleCamera::describe(Describer<VehicleCamera>& d) {
  d.field("target", &VehicleCamera::target, "the car followed (empty: tagged Player, else the first)");
  d.field("cameraSwitchCount", &VehicleCamera::cameraSwitchCount, "view index 0..3");
  d.field("pivot", &VehicleCamera::pivot, "the object carrying the camera");
  d.field("providesView", &VehicleCamera::providesView, "publish the view for visibility");
  d.field("zNear", &VehicleCamera::zNear, "m");
  d.field("zFar", &VehicleCamera::zFar, "m");
  d.field("rig", &VehicleCamera::rig, "view tunables: distance, height, offsets, field of view");
  d.method("ChangeCamera", &VehicleCamera::ChangeCamera);
}

void VehicleCamera::Awake() {
  if (!Instance) Instance = this;
  if (!pivot) pivot = GameObject::Create("Pivot", &transform());
}

void VehicleCamera::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

// An explicit target wins, then the cached tagged car while it still qualifies, then a fresh tag
// search, then the first listed controller. The result may be null.
VehicleController* VehicleCamera::controller() const {
  if (VehicleController* c = target.get()) return c;
  if (VehicleController* c = tagged_.get())
    if (c->car() && c->gameObject()->activeInHierarchy() && c->gameObject()->CompareTag("Player")) return c;
  tagged_.reset();
  if (GameObject* p = FindWithTag("Player"))
    if (auto* c = p->GetComponent<VehicleController>(); c && c->car()) {
      tagged_ = c;
      return c;
    }
  const auto& all = VehicleController::All();
  return all.empty() ? nullptr : all.front();
}

void VehicleCamera::ChangeCamera() {
  // The component's count is the one the game sets, so it goes into the rig before the step and
  // the stepped value comes back.
  rig.cameraSwitchCount = cameraSwitchCount;
  rig.ChangeView();
  cameraSwitchCount = rig.cameraSwitchCount;
  // The cast goes by number, so both mode enums must keep the same order.
  cameraMode = static_cast<CameraMode>(static_cast<int>(rig.mode()));
  following_.reset();  // place the new view at once
}

void VehicleCamera::LateUpdate() {
  VehicleController* c = controller();
  if (!c || !c->car()) return;
  const Car& car = *c->car();
  Pose pose;
  car.pose(&pose.position, &pose.rotation);
  if (rig.cameraSwitchCount != cameraSwitchCount) {
    // Set by the game (the saved view at a race start).
    rig.cameraSwitchCount = cameraSwitchCount;
    following_.reset();
  }
  if (following_.get() != c) {
    const CarParams& params = car.params;
    rig.SetCarBox(params.chassisCenter, params.chassisHalfExtents);
    // The camera's sphere, cast as its centre and four rays at its rim, against everything
    // but the car's own layer.
    uint32_t mask = kAllLayers & ~(1u << (c->gameObject()->layer & 31));
    // The mask is captured by value because the rig keeps this function after LateUpdate returns.
    // For a car on layer 8 it has every layer bit set but bit 8.
    rig.sphereCast = [mask](const Vec3& from, const Vec3& dir, float maxDistance, float radius, float* hit) {
      // Looking straight up or down makes this cross product vanish, so a fixed sideways axis
      // takes over.
      Vec3 side = Vec3::Cross(dir, Vec3::up());
      side = side.sqrLength() > 1e-6f ? side.normalized() : Vec3::right();
      Vec3 up = Vec3::Cross(side, dir);
      const Vec3 offsets[5] = {{}, side * radius, -side * radius, up * radius, -up * radius};
      bool any = false;
      float best = maxDistance;
      for (const Vec3& o : offsets) {
        RaycastHit h;
        // The rays reach one radius further and the radius is taken off the hit: a wall at 5 m
        // stops a sphere of 0.3 m with its centre at 4.7 m.
        if (Physics::Raycast(from + o, dir, maxDistance + radius, h, mask) && h.distance - radius < best) {
          best = h.distance - radius;
          any = true;
        }
      }
      *hit = best;
      return any;
    };
    rig.Snap(pose, car.velocity());
    following_ = c;
  } else {
    rig.Update(pose, car.velocity(), Time::deltaTime);
  }
  cameraMode = static_cast<CameraMode>(static_cast<int>(rig.mode()));
  transform().SetPosition(rig.pivot.position);
  transform().SetRotation(rig.pivot.rotation);
  // Read after the transform has moved, so a pivot below it already has this frame's pose. A pivot
  // under another rig reports that rig's view.
  if (providesView) {
    Transform& view = pivot ? pivot->transform() : transform();
    // 1920 by 1080 gives 1.78; a display without a height falls back to 16:9, avoiding a division
    // by zero.
    float aspect = Display::height > 0 ? static_cast<float>(Display::width) / Display::height : 16.f / 9.f;
    Physics::SetViewCamera(view.position(), view.rotation(), rig.currentFovDeg, aspect, zNear, zFar);
  }
}

}  // namespace engine

/*
 * Makes the vehicle enums and components known by name, so that scene data can refer to them. It
 * has to run before a scene that uses these names is loaded.
 */
#include "platform/vehicle/components/register_vehicle.h"

#include "platform/physics/components/register_physics.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/skidmarks_manager.h"
#include "platform/vehicle/components/track_builder.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/components/vehicle_dashboard.h"
#include "platform/vehicle/components/vehicle_driver.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"

namespace engine {

void RegisterVehicleTypes() {
  // The controller and the track builder add rigidbodies and colliders of their own, so the
  // physics types belong to the same set.
  RegisterPhysicsTypes();
  // Both spellings of all-wheel drive: the catalogue prints "4WD".
  RegisterEnum<DriveLayout>({{"FR", 0}, {"MR", 1}, {"RR", 2}, {"FF", 3}, {"4WD", 4}, {"_4WD", 4}});
  RegisterEnum<DriveStyle>({{"Grip", 0}, {"Drift", 1}});
  // The numbers must follow the order of the CameraMode enum, which is also the view index in
  // cameraSwitchCount.
  RegisterEnum<VehicleCamera::CameraMode>({{"TPS", 0}, {"FPS", 1}, {"WHEEL", 2}, {"FIXED", 3}});
  // These strings are the type names in scene data; renaming a class must leave them alone.
  RegisterComponent<VehicleController>("VehicleController");
  RegisterComponent<VehicleDashboard>("VehicleDashboard");
  RegisterComponent<VehicleCamera>("VehicleCamera");
  RegisterComponent<VehicleTouchButtons>("VehicleTouchButtons");
  RegisterComponent<VehicleDriver>("VehicleDriver");
  RegisterComponent<TrackLine>("TrackLine");
  RegisterComponent<AutopilotDriver>("AutopilotDriver");
  RegisterComponent<SkidmarksManager>("SkidmarksManager");
  RegisterComponent<TrackBuilder>("TrackBuilder");
}

}  // namespace engine

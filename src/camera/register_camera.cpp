/*
 * Makes the camera layer known to the rest of the program in two steps: RegisterCameraTypes ties
 * component classes and an enum to text names, and InstallCamera runs the install function of each
 * feature.
 */
#include "camera/register_camera.h"

#include "camera/camera_quality.h"
#include "camera/drift_roll.h"
#include "camera/drone_camera.h"
#include "camera/frame_recorder.h"
#include "camera/garage_attach.h"
#include "camera/media_share.h"
#include "camera/name_shot.h"
#include "camera/photo_rig.h"
#include "camera/race_attach.h"
#include "camera/screen_shot.h"
#include "camera/trackside.h"
#include "platform/scene/describe.h"

void RegisterCameraTypes() {
  engine::RegisterComponent<DroneCamera>("DroneCamera");
  engine::RegisterComponent<Camera_Angle_Script>("Camera_Angle_Script");
  engine::RegisterComponent<BuildSwichCamera>("BuildSwichCamera");
  engine::RegisterComponent<CamRenderType>("CamRenderType");
  // BindShutter stores this name as text in the button's call, so the two must change together.
  engine::RegisterComponent<ScreenShot>("ScreenShot");
  engine::RegisterComponent<ScreenShotCamera>("ScreenShotCamera");
  engine::RegisterComponent<CameraController>("CameraController");
  engine::RegisterComponent<Swipe>("Swipe");
  engine::RegisterComponent<MediaShare>("MediaShare");
  engine::RegisterComponent<NameShot>("NameShot");
  engine::RegisterComponent<s>("s");
  engine::RegisterEnum<RaceCameraType>({{"Ordinal", 0}, {"Drone", 1}});
  engine::RegisterComponent<RaceCamera>("RaceCamera");
  engine::RegisterComponent<CameraManager>("CameraManager");
  engine::RegisterComponent<CameraSettingList>("CameraSettingList");
}

void InstallCamera() {
  InstallDroneCamera();
  InstallNamePlates();
  // Only subscribes to the car spawn event; the race camera work itself happens when a car spawns.
  InstallRaceCamera();
  InstallGaragePhotoMode();
}

/*
 * Fits the camera features into a race once its car has spawned. InstallRaceCamera subscribes
 * AttachRaceCamera to the spawn event; that call adds the drift roll and trackside cameras, finds
 * or creates the photo-mode object and has BindShutter connect the HUD button to it. Each step
 * looks for what is already there, because the event can come more than once.
 */
#include "camera/race_attach.h"

#include "camera/drift_roll.h"
#include "camera/screen_shot.h"
#include "camera/trackside.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/game_gui.h"
#include "race/race_hooks.h"

namespace {
engine::Subscription gSpawned;
}  // namespace

void BindShutter(engine::GameObject* button) {
  auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
  if (!b) return;
  for (const engine::PersistentCall& c : b->onClick.calls)
    if (c.typeName == "ScreenShot" && c.method == "CameraBtn") return;
  // The target is stored by name rather than by pointer, so these strings must match the object's
  // name and the registered type and method.
  engine::PersistentCall call;
  call.findName = kPhotoModeName;
  call.typeName = "ScreenShot";
  call.method = "CameraBtn";
  b->onClick.calls.push_back(std::move(call));
}

engine::GameObject* AttachRaceCamera() {
  GameGUI* hud = GameGUI::Instance.get();
  if (!hud) return nullptr;
  if (engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get()) {
    // The roll is added only while the camera hangs directly under the race camera's pivot, so not
    // while the photo rig has it.
    if (engine::Camera* cam = engine::Camera::main(); cam && rc->pivot && cam->transform().parent() == &rc->pivot->transform())
      if (!cam->GetComponent<Camera_Angle_Script>()) cam->gameObject()->AddComponent<Camera_Angle_Script>();
    // The track's own cameras serve the race camera's trackside view (and a replay's cuts).
    engine::VehicleController* car = rc->controller();
    if (const engine::Scene* scene = rc->gameObject()->scene())
      AttachTracksideCameras(scene->name(), car ? car->gameObject() : nullptr);
  }
  engine::GameObject* photo = nullptr;
  if (ScreenShot* s = engine::FindObjectOfType<ScreenShot>()) {
    photo = s->gameObject();
  } else if (engine::GameObject* tpl = engine::Resources::Load("Camera/PhotoMode")) {
    photo = engine::Instantiate(tpl);
    photo->name = kPhotoModeName;
  } else {
    engine::Log::Warning("Photo mode is missing: no Camera/PhotoMode template");
  }
  if (photo) BindShutter(hud->ShootCamBtn.get());
  return photo;
}

void InstallRaceCamera() {
  // Dropping the earlier subscription first keeps a repeated install from attaching twice per
  // spawn.
  RaceHooks::OnCarSpawned.Remove(gSpawned);
  gSpawned = RaceHooks::OnCarSpawned.Add([] { AttachRaceCamera(); });
}

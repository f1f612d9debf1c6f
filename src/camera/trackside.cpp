#include "camera/trackside.h"

#include <algorithm>

#include "camera/drift_roll.h"
#include "camera/drone_camera.h"
#include "camera/photo_rig.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/vehicle/components/vehicle_camera.h"

using engine::Quat;
using engine::Vec3;

// --- RaceCamera --------------------------------------------------------------------------------

engine::Transform& RaceCamera::aim() { return Cam ? Cam->transform() : transform(); }

void RaceCamera::Awake() {
  if (CameraManager* m = CameraManager::Instance.get()) m->Register(this);
}

// A point is only a place and a radius; the manager moves it, so it needs no frame of its own.
void RaceCamera::Start() { SetEnabled(false); }

void RaceCamera::OnDestroy() {
  CameraManager* m = CameraManager::Instance.get();
  if (m && m->Current.get() == this) m->Current.reset();
}

void RaceCamera::describe(engine::Describer<RaceCamera>& d) {
  d.field("Type", &RaceCamera::Type, "Ordinal films from here; Drone hands the view to the drone");
  d.field("Distance", &RaceCamera::Distance, "m: films the car while it is this close (50)");
  d.field("Cam", &RaceCamera::Cam, "object turned to the car (empty: this one)");
}

// --- CameraManager -----------------------------------------------------------------------------

void CameraManager::Awake() {
  if (!Instance) Instance = this;
  // Points created before the manager register now.
  for (RaceCamera* c : engine::FindObjectsOfType<RaceCamera>(true)) Register(c);
  // While photo mode has the camera, the pivot stays where the camera will be given back to.
  ScreenShotCamera::OnCameraBorrowed.Add(this, [this](bool borrowed) { borrowed_ = borrowed; });
}

void CameraManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void CameraManager::Register(RaceCamera* cam) {
  for (auto& c : Cameras)
    if (c.get() == cam) return;
  Cameras.emplace_back(cam);
}

RaceCamera* CameraManager::Choose(const Vec3& at, bool withDrone) const {
  auto reaches = [&](RaceCamera* c) {
    return c && (withDrone || c->Type != RaceCameraType::Drone) &&
           Vec3::Distance(c->transform().position(), at) <= c->Distance;
  };
  // The view stays on a point while the car is in its reach: a cut every time another point
  // comes a little nearer would flicker.
  if (RaceCamera* cur = Current.get(); reaches(cur)) return cur;
  RaceCamera* best = nullptr;
  float bestDist = 0;
  for (const auto& ref : Cameras) {
    RaceCamera* c = ref.get();
    if (!reaches(c)) continue;
    const float d = Vec3::Distance(c->transform().position(), at);
    if (!best || d < bestDist) best = c, bestDist = d;
  }
  return best;
}

void CameraManager::LateUpdate() {
  engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get();
  if (borrowed_ || !rc || !rc->pivot) return;
  DroneCamera* drone = DroneCamera::Instance.get();
  // A replay cuts between the points and the drone while the drone chases (its closing orbit is
  // its own); a race uses them as the race camera's trackside view.
  engine::GameObject* target = drone ? drone->Target.get() : Target.get();
  const bool on = target && (drone ? drone->EnableUpdate
                                   : rc->enabled() && rc->cameraMode == engine::VehicleCamera::CameraMode::FIXED);
  RaceCamera* pick = on ? Choose(target->transform().position(), drone != nullptr) : nullptr;
  if (!pick || pick->Type == RaceCameraType::Drone) {
    Current = pick;
    GoHome();
    return;
  }
  engine::Transform& aim = pick->aim();
  const Vec3 look = target->transform().position() + Vec3::up() * LookHeight - aim.position();
  if (look.sqrLength() > 1e-6f) aim.SetRotation(Quat::LookRotation(look));
  if (rc->pivot->transform().parent() != &aim) Take(aim);
  Current = pick;
  // A camera by the road zooms as the car draws away, as a television camera would.
  if (engine::Camera* cam = camera()) {
    const float d = look.length();
    cam->fieldOfView = std::clamp(d > ZoomDistance ? homeFov_ * ZoomDistance / d : homeFov_, std::min(MinFov, homeFov_), homeFov_);
  }
}

engine::Camera* CameraManager::camera() const {
  engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get();
  return rc && rc->pivot ? rc->pivot->GetComponentInChildren<engine::Camera>() : nullptr;
}

void CameraManager::Take(engine::Transform& aim) {
  engine::Transform& pivot = engine::VehicleCamera::Instance->pivot->transform();
  pivot.SetParent(&aim, false);
  pivot.localPosition = Vec3::zero();
  pivot.localRotation = Quat::identity();
  if (held_) return;
  held_ = true;
  engine::Camera* cam = camera();
  homeFov_ = cam ? cam->fieldOfView : homeFov_;
  // A camera on a stand does not bank with the car's drift.
  auto* roll = cam ? cam->GetComponent<Camera_Angle_Script>() : nullptr;
  hadRoll_ = roll && roll->enabled();
  if (hadRoll_) {
    roll->SetEnabled(false);
    cam->transform().localRotation = Quat::identity();
  }
}

void CameraManager::GoHome() {
  engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get();
  if (!rc || !rc->pivot) return;
  engine::Transform* home = &rc->transform();
  if (DroneCamera* drone = DroneCamera::Instance.get())
    home = drone->CameraPos ? &drone->CameraPos->transform() : &drone->transform();
  engine::Transform& pivot = rc->pivot->transform();
  if (held_) {
    held_ = false;
    if (engine::Camera* cam = camera()) {
      cam->fieldOfView = homeFov_;
      if (auto* roll = cam->GetComponent<Camera_Angle_Script>(); roll && hadRoll_) roll->SetEnabled(true);
    }
  }
  // Only a pivot a point holds is taken home: one the drone or the replay moved stays theirs.
  engine::Transform* at = pivot.parent();
  if (at == home || !at || !at->gameObject()->GetComponentInParent<RaceCamera>()) return;
  pivot.SetParent(home, false);
  pivot.localPosition = Vec3::zero();
  pivot.localRotation = Quat::identity();
}

void CameraManager::describe(engine::Describer<CameraManager>& d) {
  d.field("LookHeight", &CameraManager::LookHeight, "m above the car the cameras aim at (1)");
  d.field("ZoomDistance", &CameraManager::ZoomDistance, "m beyond which a point zooms in (20)");
  d.field("MinFov", &CameraManager::MinFov, "degrees, narrowest zoom (15)");
}

// --- CameraSettingList -------------------------------------------------------------------------

void CameraInfo::describe(engine::Describer<CameraInfo>& d) {
  d.field("Id", &CameraInfo::Id, "what the template is for (a track scene's name)");
  d.field("CamPrefab", &CameraInfo::CamPrefab, "the camera template");
}

const CameraInfo* CameraSettingList::Find(const std::string& id) const {
  for (const CameraInfo& c : Cameras)
    if (c.Id == id) return &c;
  return nullptr;
}

engine::GameObject* CameraSettingList::Create(const std::string& id, engine::GameObject* parent) const {
  const CameraInfo* info = Find(id);
  if (!info || !info->CamPrefab) return nullptr;
  return engine::Instantiate(info->CamPrefab.get(), parent ? &parent->transform() : nullptr);
}

void CameraSettingList::describe(engine::Describer<CameraSettingList>& d) {
  d.field("Cameras", &CameraSettingList::Cameras, "camera templates by id");
}

// --- attaching to a race -----------------------------------------------------------------------

CameraManager* AttachTracksideCameras(const std::string& sceneName, engine::GameObject* target) {
  CameraManager::Target = target;
  if (CameraManager* m = CameraManager::Instance.get()) return m;
  engine::GameObject* tpl = engine::Resources::Load("Camera/CameraSettingList");
  const CameraSettingList* list = tpl ? tpl->GetComponent<CameraSettingList>() : nullptr;
  if (!list || !list->Find(sceneName)) return nullptr;
  engine::GameObject* root = engine::GameObject::Create("TracksideCameras");
  auto* manager = root->AddComponent<CameraManager>();
  if (!list->Create(sceneName, root)) {
    engine::Log::Warning("Trackside cameras of {0}: the template is missing", sceneName);
    engine::DestroyImmediate(root);
    return nullptr;
  }
  return manager;
}

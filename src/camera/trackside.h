// Trackside cameras: points placed by the road (tools/place_cameras.py writes them per track),
// which the race camera's trackside view and the replay cut to as the car passes. The nearest
// point whose radius holds the car films it and stays on it while the car is inside its radius;
// a `Drone` point hands the view to the drone (a replay films that stretch from the air). With
// no point in reach the view goes home: to the race camera's own trackside view in a race, to
// the drone in a replay.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Camera;
class Transform;
}  // namespace engine

enum class RaceCameraType { Ordinal = 0, Drone = 1 };

class RaceCamera : public engine::Component {
 public:
  RaceCameraType Type = RaceCameraType::Ordinal;
  float Distance = 50;                  // m: the car is filmed from here while this close
  engine::Ref<engine::GameObject> Cam;  // turned to look at the car (empty: this object)

  engine::Transform& aim();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<RaceCamera>& d);
};

class CameraManager : public engine::Component {
 public:
  static inline engine::Ref<CameraManager> Instance;
  // The car the trackside cameras film: the player's car in a race, the replayed one in a replay.
  static inline engine::Ref<engine::GameObject> Target;

  float LookHeight = 1;     // m above the car's origin the cameras aim at
  float ZoomDistance = 20;  // m: farther than this a point narrows the view to keep the car's size
  float MinFov = 15;        // degrees: the narrowest a point zooms

  std::vector<engine::Ref<RaceCamera>> Cameras;  // every registered point, in registration order
  engine::Ref<RaceCamera> Current;               // the point filming now (empty: the view is home)

  void Register(RaceCamera* cam);
  // The point that films a car at `at` (m, world): `Current` while the car is within its radius,
  // else the nearest point within its own radius; `withDrone` counts the drone's points. Null
  // when none reaches.
  RaceCamera* Choose(const engine::Vec3& at, bool withDrone) const;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void describe(engine::Describer<CameraManager>& d);

 private:
  void Take(engine::Transform& aim);
  void GoHome();
  engine::Camera* camera() const;
  bool borrowed_ = false;  // photo mode has the camera
  bool held_ = false;      // a point holds the pivot (its field of view and roll are the point's)
  bool hadRoll_ = false;   // the drift roll was on when a point took the pivot
  float homeFov_ = 60;     // degrees: the camera's field of view when a point took the pivot
};

// A camera template by id (a track scene's name) and what to do with it.
struct CameraInfo {
  std::string Id;
  engine::Ref<engine::GameObject> CamPrefab;
  static void describe(engine::Describer<CameraInfo>& d);
};

class CameraSettingList : public engine::Component {
 public:
  std::vector<CameraInfo> Cameras;

  const CameraInfo* Find(const std::string& id) const;
  // Creates the template of `id` under `parent`; null when the list has none.
  engine::GameObject* Create(const std::string& id, engine::GameObject* parent) const;

  static void describe(engine::Describer<CameraSettingList>& d);
};

// Places the trackside cameras of the track scene `sceneName` (from the resources template
// "Camera/CameraSettingList") and the manager that switches them, aimed at `target`. Returns the
// manager, or null when the track has no cameras.
CameraManager* AttachTracksideCameras(const std::string& sceneName, engine::GameObject* target);

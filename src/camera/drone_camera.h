// The drone camera that films replays: it trails the replayed car at a speed that grows with the
// distance, wanders up, down, sideways and fore-aft around its base position, banks with its
// sideways motion and can orbit the car. The race camera's pivot rides on `CameraPos`.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Transform;
}  // namespace engine

class SoundPlayer;

class DroneCamera : public engine::Component {
 public:
  static inline engine::Ref<DroneCamera> Instance;

  float dAngle = 30;          // 1/s: rate at which the heading follows the target's
  float minSpeed = 1;         // m/s when close
  float maxSpeed = 30;        // m/s when far
  float minDistance = 5;      // m: the chase speed starts to rise beyond this
  float maxDistance = 15;     // m: divisor of the speed ramp; also the start distance behind
  float UpDistance = 2.5f;    // m: largest rise of a vertical wander above the base height
  float DownDistance = 2.5f;  // m: largest drop below it
  float UpDownPauseMin = 1, UpDownPauseMax = 1;  // s of game time after each vertical move
  float LeftRightDistance = 5;    // m: largest sideways offset from the base
  float ForwardBackDistance = 5;  // m: largest fore-aft offset from the base
  float MinMoveTime = 1, MaxMoveTime = 5;  // s: duration of one wander move
  float RollAngle = 15;       // bank gain per metre of sideways motion in a frame
  float RollSmoosh = 0.2f;    // per-frame blend factor of the banking, 0..1

  engine::Ref<engine::GameObject> Target;     // the car filmed
  engine::Ref<engine::GameObject> CamPos;     // moved by the wander, by local position
  engine::Ref<engine::GameObject> CameraPos;  // aimed at the target; carries the race camera's pivot
  engine::Ref<SoundPlayer> PlaySound;         // the drone's own sound
  float SoundVol = 1;                         // listener volume when the drone started
  engine::Vec3 CamLocPos;                     // world position of CamPos in the previous frame
  engine::Vec3 StartCam;                      // local position of CamPos at start: the wander base
  float CosA = 0.9659258f;                    // cos 15 degrees: bound of the up hint's x
  bool EnableUpdate = true;                   // the chase runs

  // Orbits the target for `t` seconds of game time at 15 degrees per second; the chase stays
  // off until ResetPosition. `done` (may be empty) runs when the orbit ends.
  void Orbit(float t);
  void Orbit(float t, std::function<void()> done);
  // Stops every routine and starts again from behind the target.
  void ResetPosition();

  // The chase speed for a distance (m) to the target.
  float ChaseSpeed(float dist) const;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void describe(engine::Describer<DroneCamera>& d);

 private:
  void StartStep();
  bool Ready() const;
  struct WanderMove {
    engine::Vec3 V;  // m/s, peak velocity
    float t = 0, T = 0;  // s: elapsed and duration
  };
  WanderMove BeginMove(engine::Vec3 goal) const;
  bool StepMove(WanderMove& m);  // one frame; false when the move is over
  engine::Routine UpDown();
  engine::Routine LeftRight();
  engine::Routine OrbitRoutine(float t, std::function<void()> done);
  engine::Transform* camPos() const;
  engine::Transform* cameraPos() const;
};

// Fills the replay's camera hooks with the drone: the hand-over creates "DroneCamera" aimed at
// the replayed car and moves the race camera's pivot under the drone's CameraPos.
void InstallDroneCamera();
// The hand-over itself; false (nothing changed) without the template or a race camera.
bool BeginDroneCamera(engine::GameObject* target);

// Who films a replay. The drone camera fills ReplayCamera's hooks when it exists; until then (or
// without it) the replay takes the race camera over with ReplayFollow, a chase view of the ghost
// car that can orbit it at the end. Main thread only.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class VehicleCamera;
}  // namespace engine

struct ReplayCamera {
  // Takes the race camera over to film `target` (creates the drone aimed at it, moves the race
  // camera's pivot under it, switches the race camera off); true when it did. Null or false: the
  // fallback view follows the ghost.
  static inline std::function<bool(engine::GameObject* target)> BeginDrone;
  // The replay position moved while paused: back to the drone's start position.
  static inline std::function<void()> ResetPosition;
  // Orbits the ghost for `seconds`, then calls `done`; false when there is no drone.
  static inline std::function<bool(float seconds, std::function<void()> done)> Orbit;

  // Hands the race camera over for a replay of `target`: the drone when it answers, else the
  // fallback view on the race camera's own object.
  static void Begin(engine::GameObject* target);
  static void Reset();
  // Orbits for `seconds` and then calls `done` (the fallback orbits at 15 degrees per second).
  static void StartOrbit(float seconds, std::function<void()> done);
  static void ResetForTests();
};

// The fallback replay view: a chase camera on the ghost (the race camera's own view maths),
// driven by the ghost's pose instead of a physics car; it snaps after a jump and can orbit.
class ReplayFollow : public engine::Component {
 public:
  static inline engine::Ref<ReplayFollow> Instance;

  engine::Ref<engine::GameObject> Target;  // the ghost car
  float OrbitSpeed = 15;      // degrees per second about the car
  float OrbitDistance = 7;    // m from the car
  float OrbitHeight = 2.2f;   // m above it
  float SnapDistance = 15;    // m: a ghost that jumped farther in one frame is snapped to

  void Snap();
  // Orbits for `seconds` of real time, then calls `done`.
  void StartOrbit(float seconds, std::function<void()> done);

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void describe(engine::Describer<ReplayFollow>& d);

 private:
  engine::Routine OrbitRoutine(float seconds, std::function<void()> done);
  engine::VehicleCamera* rig() const;
  engine::Vec3 last_;
  bool placed_ = false;
  bool orbiting_ = false;
  bool parked_ = false;  // an orbit ended here
  float orbitAngle_ = 0;  // degrees
};

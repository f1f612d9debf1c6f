// The car as a component: builds a Car of `params` at its object's pose,
// steps it at each fixed step with the input its drivers wrote, and moves
// the visual wheels and the steering-wheel model every frame. The chassis
// body is stood for by a Rigidbody and a BoxCollider on the same object
// (added when missing), so trigger and collision callbacks, raycasts and
// velocity reads see the car like any other body. Disabling the controller
// (or deactivating its object) takes the car out of the world; enabling it
// builds the car again at the object's pose.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/car.h"
#include "platform/vehicle/components/params_records.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {

class BoxCollider;
class Rigidbody;
class VehicleController;
template <class T>
class Describer;

// The player's car is on this physics layer (the trigger and collision
// callbacks of the track recognise it by it).
constexpr int kPlayerCarLayer = 8;

// A driver of a car: keys, touch, gamepad or the autopilot. The controller
// asks each of its sources, in the order they joined, once per fixed step
// just before the car's step; with several enabled, the last one wins.
// Adjusters (an exhaust boost, an assist) act on what the drivers wrote, so
// they are asked after every driver, whenever either joined.
class VehicleInputSource {
 public:
  virtual ~VehicleInputSource() = default;
  virtual void WriteInput(VehicleController& car, VehicleInput& input, float dt) = 0;
  virtual bool AdjustsInput() const { return false; }
};

class VehicleController : public Component {
 public:
  // Tunables of the car; runtime changes apply at the next fixed step (a
  // change of mass, chassis or centre of mass rebuilds the body). `layer`
  // is ignored: the object's layer is the chassis layer.
  CarParams params;
  bool canControl = true;            // false: input ignored, brakes held
  bool engineRunning = true;
  bool engineStarting = false;       // becomes running after params.engineStartTime
  bool lowBeamHeadLightsOn = false;
  // Visual wheels (FL, FR, RL, RR), placed and spun every frame; and the
  // steering-wheel model, turned about its own z axis.
  Ref<Transform> wheelFL, wheelFR, wheelRL, wheelRR;
  Ref<Transform> steeringWheel;
  float steeringWheelTurnDeg = 270.f;  // degrees the model turns at full steer input
  Ref<BoxCollider> chassisCollider;    // the chassis box; made at start when empty

  // Written by the drivers (or by game code) and read at each fixed step.
  VehicleInput input;

  // Signed slip angle, rad, positive moving towards the car's right; 0 below 1 m/s.
  float driftAngle() const;
  float speed() const;       // km/h
  int direction() const;     // +1 forward gears, -1 reverse
  float engineRPM() const;   // rpm
  int gear() const;          // -1 reverse, 1.. forward
  float steerInput() const;  // -1..1, the driver's
  float maxSteerAngle() const;  // degrees, the lock at standstill
  float steerAngle() const;     // degrees, the front wheels now
  bool Smoke() const;           // any wheel emits tyre smoke
  // Wheel state (smoke and skid 0..1, grounded, contact point...), FL, FR, RL, RR.
  const WheelState& wheel(int i) const;

  void StartEngine();
  void KillEngine();
  // Puts the car at rest at the pose.
  void Teleport(const Vec3& position, const Quat& rotation);
  // Rebuilds the body after code changed body tunables (the fixed step notices too).
  void RebuildBody();

  // The car model while the component is enabled on an active object; null otherwise.
  Car* car() const { return car_.get(); }
  Rigidbody* rigidbody() const;
  // Every controller enabled on an active object, in creation order. A reference: the HUD and
  // the skid marks ask every frame. It changes when a car is built or destroyed, so do not keep
  // it across either.
  static const std::vector<VehicleController*>& All();

  void AddInputSource(Component* source);
  void RemoveInputSource(Component* source);

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  ~VehicleController() override;
  static void describe(Describer<VehicleController>& d);

 private:
  void BuildCar();
  void DestroyCar();
  void PushParams();

  std::unique_ptr<Car> car_;
  Ref<Rigidbody> rigidbody_;
  // A source's driver interface is found once, when it joins: the cast is too dear for every step.
  struct Source {
    Ref<Component> component;
    VehicleInputSource* input = nullptr;  // null: the component drives nothing
  };
  std::vector<Source> sources_;
  std::vector<Source> asking_;  // the step's copy of sources_ (one may join or leave mid-step); kept to reuse its storage
  Quat wheelBase_[4];  // each visual wheel's rotation in the car frame at start
  Quat steeringWheelBase_;
  bool listed_ = false;
  CarParams built_;    // body tunables the current body was made with
};

}  // namespace engine

// The dashboard block the HUD reads: speed, gear direction, revs and the
// rev needle, refreshed every frame from the controller it follows.
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/dashboard.h"

namespace engine {

class VehicleController;
template <class T>
class Describer;

class VehicleDashboard : public Component {
 public:
  // The car shown; set by code. Empty: the first enabled controller.
  Ref<VehicleController> target;
  // Optional needle object: its local rotation becomes RPMNeedleRotation.
  Ref<Transform> rpmNeedle;
  float needleMinAngleDeg = 130.f;   // degrees of z rotation at 0 rpm
  float needleMaxAngleDeg = -130.f;  // degrees at needleMaxRPM
  float needleMaxRPM = 8000.f;       // rpm at the end of the dial

  // --- refreshed every frame ---
  float KMH = 0;              // km/h, never negative
  float speed = 0;            // in DriveSettings::units
  int direction = 1;          // +1 forward gears, -1 reverse
  float RPM = 0;              // rpm
  float RPMNeedleAngle = 0;   // degrees of z rotation
  Quat RPMNeedleRotation;     // the needle's rotation
  int Gear = 1;               // -1 reverse, 1.. forward
  float gasInput = 0, brakeInput = 0, handbrakeInput = 0, steerInput = 0;  // the driver's
  bool ABS = false, TCS = false, ESP = false;  // assist lights
  bool headLights = false;
  bool boosting = false;

  static inline Ref<VehicleDashboard> Instance;
  VehicleController* controller() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(Describer<VehicleDashboard>& d);

 private:
  Dashboard dash_;
};

}  // namespace engine

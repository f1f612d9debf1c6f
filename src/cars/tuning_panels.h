// Developer panels that pause the drive and edit, live, the driven car's steering and assists
// (Tech) or the drone camera's flight parameters (Tech1).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace engine {
template <class T>
class Describer;
class InputField;
class Toggle;
class VehicleController;
}  // namespace engine

// What the panels ask of the race layer above; it subscribes while it exists.
struct RaceHold {
  static inline engine::Event<bool> OnPause;            // the HUD's pause flag
  static inline engine::Event<bool> OnControlsVisible;  // the race's on-screen controls
};

class Tech : public engine::Component {
 public:
  engine::Ref<engine::InputField> MaxSteerAngle;        // degrees at standstill
  engine::Ref<engine::InputField> MaxSteerAngleXSpeed;  // degrees at high speed
  engine::Ref<engine::InputField> XSpeed;               // km/h where the high-speed angle applies
  engine::Ref<engine::Toggle> ABS, TCS, ESP;
  engine::Ref<engine::VehicleController> controller;    // the driven car's, taken when shown

  // Each field's edit end: the text as a number into the controller.
  void SetMaxSteerAngle();
  void SetMaxSteerAngleXSpeed();
  void SetXSpeed();
  void SetABS(bool on);
  void SetTCS(bool on);
  void SetESP(bool on);

  void OnEnable() override;
  void OnDisable() override;
  static void describe(engine::Describer<Tech>& d);
};

class Tech1 : public engine::Component {
 public:
  engine::Ref<engine::InputField> MoveAngleSmoosh, minSpeed, maxSpeed, minDistance, maxDistance, UpDistance,
      DownDistance, MinUpDownPause, MaxUpDownPause, LeftRightDistance, ForwardBackDistance, MinMoveTime,
      MaxMoveTime, RollAngle, RollSmoosh;
  float tsc = 1;  // the time scale before the panel opened

  void ChangeMoveAngleSmoosh();
  void ChangeminSpeed();
  void ChangemaxSpeed();
  void ChangeminDistance();
  void ChangemaxDistance();
  void ChangeUpDistance();
  void ChangeDownDistance();
  void ChangeMinUpDownPause();
  void ChangeMaxUpDownPause();
  void ChangeLeftRightDistance();
  void ChangeForwardBackDistance();
  void ChangeMinMoveTime();
  void ChangeMaxMoveTime();
  void ChangeRollAngle();
  void ChangeRollSmoosh();

  void OnEnable() override;
  void OnDisable() override;
  static void describe(engine::Describer<Tech1>& d);

 private:
  // Drone camera parameter <- field text.
  void Apply(const engine::Ref<engine::InputField>& field, const char* parameter);
};

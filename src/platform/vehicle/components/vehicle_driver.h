// The player driving: turns engine::Input into the controller's VehicleInput
// at each fixed step, by DriveSettings::controllerType, shaped by `feel`
// (ramped keys, a speed-aware key steering limit, launch and countersteer
// helps; see drive_feel.h for every tunable, its unit and default):
//   Keyboard: arrows or WASD, Space handbrake, Shift boost;
//   Mobile: the on-screen buttons, wheel or tilt (VehicleTouchButtons);
//   Gamepad and WheelAndPedals: the joystick axes and buttons named below;
//   Custom: nothing (the game's own adapter writes the input).
// C (or the gamepad's view button) changes the camera view.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/vehicle/components/drive_feel.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/touch_controls.h"

namespace engine {

class VehicleTouchButtons;
template <class T>
class Describer;

class VehicleDriver : public Component, public VehicleInputSource {
 public:
  // The car driven. Empty: a controller on this object, else the object
  // tagged "Player", else the first controller.
  Ref<VehicleController> controller;
  Ref<VehicleTouchButtons> touchButtons;  // empty: VehicleTouchButtons::Instance
  bool changeViewKey = true;              // C changes the camera view

  // Gamepad (raw joystick names; axes read -1..1, pedals use 0..1).
  std::string gamepadSteerAxis = "Axis1";
  std::string gamepadGasAxis = "Axis6";       // right trigger
  std::string gamepadBrakeAxis = "Axis3";     // left trigger
  std::string gamepadHandbrakeButton = "Key0";
  std::string gamepadBoostButton = "Key2";
  std::string gamepadViewButton = "Key3";
  // Steering wheel with pedals.
  std::string wheelSteerAxis = "Axis1";
  std::string wheelGasAxis = "Axis3";
  std::string wheelBrakeAxis = "Axis4";
  std::string wheelHandbrakeButton = "Key4";
  float axisDeadZone = 0.05f;  // |value| below this reads 0
  // Under the touch scheme the keyboard drives too whenever no on-screen control is
  // pressed: desktop players use the keys whatever scheme the save holds. Default true.
  bool keysWithTouch = true;

  // How keys and sticks become the car's input. Keys get the ramps, the
  // steering limit and every help; sticks and pedals pass as read but for
  // the launch help (feel.analogLaunchHelp, feel.analogSteerHelps). Touch
  // input is eased by VehicleTouchButtons.
  DriveFeel feel;

  VehicleController* target() const { return target_.get(); }

  void WriteInput(VehicleController& car, VehicleInput& input, float dt) override;
  static KeyState ReadKeys();
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  static void describe(Describer<VehicleDriver>& d);

 private:
  void Attach();
  Ref<VehicleController> target_;
};

}  // namespace engine

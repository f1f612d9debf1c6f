// The driving settings of the whole game: how the player drives (keys,
// touch, gamepad, wheel, or inputs written by the game's own adapter), the
// touch steering scheme, the speed unit and the steering sensitivities. The
// control-scheme switches of the game write them; drivers, dashboards and
// the on-screen buttons read them.
//
// (The car model's per-call settings struct already holds the name
// VehicleSettings; Snapshot() turns these into one.)
#pragma once

#include "platform/vehicle/dashboard.h"

namespace engine {

class DriveSettings {
 public:
  enum class ControllerType { Keyboard, Mobile, Gamepad, WheelAndPedals, Custom };
  // Steering with the Mobile controller type: on-screen buttons, device
  // tilt, the on-screen steering wheel, or an on-screen stick (read as the
  // buttons).
  enum class MobileController { TouchScreen, Gyro, SteeringWheel, Joystick };

  static inline ControllerType controllerType = ControllerType::Keyboard;
  static inline MobileController mobileController = MobileController::TouchScreen;
  static inline SpeedUnits units = SpeedUnits::KMH;
  static inline float gyroSensitivity = 1.f;           // tilt steering gain (0.5..1.5 in the menus)
  static inline float steeringWheelSensitivity = 1.f;  // on-screen wheel gain

  static bool useAccelerometerForSteering() {
    return controllerType == ControllerType::Mobile && mobileController == MobileController::Gyro;
  }
  static bool useSteeringWheelForSteering() {
    return controllerType == ControllerType::Mobile && mobileController == MobileController::SteeringWheel;
  }
  // The settings as the car model's dashboard and touch controls take them.
  static VehicleSettings Snapshot();
  // Defaults (tests).
  static void Reset();
};

}  // namespace engine

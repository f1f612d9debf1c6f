/*
 * Gathers the game-wide driving settings into the struct the car model takes, and puts them back
 * to their defaults.
 */
#include "platform/vehicle/components/vehicle_settings.h"

namespace engine {

VehicleSettings DriveSettings::Snapshot() {
  VehicleSettings s;
  switch (controllerType) {
    case ControllerType::Keyboard: s.controllerType = engine::ControllerType::Keyboard; break;
    case ControllerType::Mobile: s.controllerType = engine::ControllerType::Mobile; break;
    // Gamepad and WheelAndPedals also become Custom, so a snapshot cannot tell them apart. The
    // engine:: prefix reaches the car model's enum, which the nested ControllerType hides.
    default: s.controllerType = engine::ControllerType::Custom; break;
  }
  s.useAccelerometerForSteering = useAccelerometerForSteering();
  s.useSteeringWheelForSteering = useSteeringWheelForSteering();
  s.units = units;
  s.gyroSensitivity = gyroSensitivity;
  s.steeringWheelSensitivity = steeringWheelSensitivity;
  return s;
}

void DriveSettings::Reset() {
  controllerType = ControllerType::Keyboard;
  mobileController = MobileController::TouchScreen;
  units = SpeedUnits::KMH;
  gyroSensitivity = 1.f;
  steeringWheelSensitivity = 1.f;
}

}  // namespace engine

// What the HUD and the game read from the driven car, and the driving
// settings the control schemes switch.
#pragma once

#include "platform/core/math.h"

namespace engine {

class Car;

// Touch (on-screen buttons, tilt or wheel), keys, or input written by the
// game's own adapter (gamepads).
enum class ControllerType : uint8_t { Keyboard, Mobile, Custom };
enum class SpeedUnits : uint8_t { KMH, MPH };

struct VehicleSettings {
  ControllerType controllerType = ControllerType::Keyboard;
  bool useAccelerometerForSteering = false;  // tilt steering (touch only)
  bool useSteeringWheelForSteering = false;  // on-screen wheel (touch only)
  SpeedUnits units = SpeedUnits::KMH;
  float gyroSensitivity = 1.f;               // tilt steering gain, 0.5..1.5 in the menus
  float steeringWheelSensitivity = 1.f;      // on-screen wheel gain
};

const char* UnitsName(SpeedUnits u);             // "KMH" or "MPH"
float ToUnits(float kmh, SpeedUnits u);          // km/h into the display unit

// The dashboard block, refreshed once per frame from the car.
struct Dashboard {
  // Needle sweep: the rev needle's z rotation is rpmNeedleMinAngleDeg at
  // 0 rpm and rpmNeedleMaxAngleDeg at needleMaxRPM (clockwise when lower).
  float rpmNeedleMinAngleDeg = 130.f;  // degrees
  float rpmNeedleMaxAngleDeg = -130.f; // degrees
  float needleMaxRPM = 8000.f;         // rpm at the end of the dial

  float KMH = 0;             // speed, km/h, never negative
  float speed = 0;           // speed in the settings' unit
  int direction = 1;         // +1 forward gears, -1 reverse
  int gear = 1;              // -1 reverse, 1.. forward
  float RPM = 0;             // engine rpm
  float rpmNeedleAngleDeg = 0;
  Quat rpmNeedleRotation;    // for the HUD needle's transform
  float gas = 0, brake = 0, handbrake = 0, steer = 0;  // the driver's input
  bool absOn = false, tcsOn = false, espOn = false;    // assist lights
  bool headlightsOn = false;
  bool boosting = false;

  void Update(const Car& car, const VehicleSettings& settings);
};

}  // namespace engine

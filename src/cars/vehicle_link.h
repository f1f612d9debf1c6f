// Everything the car components ask of the vehicle package, in one place: its controller on a
// car, the controller's state and input, the process-wide driving settings and the on-screen
// button set. Null controllers are allowed everywhere and read as a car standing still.
#pragma once

#include "platform/core/object.h"

namespace engine {
class GameObject;
class VehicleController;
struct VehicleInput;
}  // namespace engine

namespace vehicle_link {

using engine::Ref;
using engine::VehicleController;

// The controller on `car` (or on one of its parents); null when there is none.
VehicleController* ControllerOf(const engine::GameObject* car);
VehicleController* Get(const Ref<VehicleController>& c);
Ref<VehicleController> ControllerRef(const engine::GameObject* car);

// Garage display: engine off and about to start, no driver input.
void HoldForDisplay(VehicleController* c);
// Engine state without touching the driver.
void SetEngine(VehicleController* c, bool running, bool starting);

bool Smoke(const VehicleController* c);
int Direction(const VehicleController* c);        // +1 forward gears, -1 reverse
float SpeedKmh(const VehicleController* c);       // km/h, never negative
float SteerInput(const VehicleController* c);     // -1..1
float MaxSteerAngleDeg(const VehicleController* c);
float EngineRPM(const VehicleController* c);
// The input record the car reads each physics step; null without a controller.
engine::VehicleInput* Input(VehicleController* c);

// Steering and assists of the developer panel.
struct Tunables {
  float maxSteerAngleDeg = 0, highSpeedSteerAngleDeg = 0, highSpeedSteerAngleAtKmh = 0;
  bool abs = false, tcs = false, esp = false;
};
Tunables GetTunables(const VehicleController* c);
void SetTunables(VehicleController* c, const Tunables& t);

// Driving settings. Touch schemes: on-screen buttons, tilt or on-screen wheel.
enum class Scheme { Buttons, Tilt, Wheel, GamePad };
void ApplyScheme(Scheme s);
// Gamepad (the game's own adapter writes the input) or back to touch input, keeping the scheme.
void SetGamePadInput(bool pad);
void SetMilesPerHour(bool mph);
bool MilesPerHour();
// Shows or hides the on-screen driving controls for the current scheme, when they exist.
void RefreshTouchButtons();

}  // namespace vehicle_link

/*
 * Stands between the car code and the engine's vehicle controller and drive settings. Functions
 * that take a controller accept null and answer with a neutral value or do nothing, so callers can
 * chain them without tests. The scheme, gamepad and unit functions change static settings that
 * belong to no single car. RefreshTouchButtons reads those settings and does not follow them by
 * itself, so it has to be called after a change.
 */
#include "cars/vehicle_link.h"

#include "platform/core/game_object.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"
#include "platform/vehicle/vehicle_input.h"

namespace vehicle_link {

// The search goes from the object up through its parents, so a part of a car finds the controller
// above it.
VehicleController* ControllerOf(const engine::GameObject* car) {
  return car ? car->GetComponentInParent<VehicleController>() : nullptr;
}
VehicleController* Get(const Ref<VehicleController>& c) { return c.get(); }
Ref<VehicleController> ControllerRef(const engine::GameObject* car) { return Ref<VehicleController>(ControllerOf(car)); }

// Marks the engine as starting but not running and takes control away. SetEngine can change the
// two engine flags later, but it does not give control back.
void HoldForDisplay(VehicleController* c) {
  if (!c) return;
  c->engineRunning = false;
  c->engineStarting = true;
  c->canControl = false;
}

void SetEngine(VehicleController* c, bool running, bool starting) {
  if (!c) return;
  c->engineRunning = running;
  c->engineStarting = starting;
}

bool Smoke(const VehicleController* c) { return c && c->Smoke(); }
// Without a controller the direction is 1 and not 0, unlike the numeric readings below.
int Direction(const VehicleController* c) { return c ? c->direction() : 1; }
float SpeedKmh(const VehicleController* c) { return c ? c->speed() : 0.f; }
float SteerInput(const VehicleController* c) { return c ? c->steerInput() : 0.f; }
float MaxSteerAngleDeg(const VehicleController* c) { return c ? c->maxSteerAngle() : 0.f; }
float EngineRPM(const VehicleController* c) { return c ? c->engineRPM() : 0.f; }
// The pointer refers to a member of the controller and must not be kept beyond the controller's
// life.
engine::VehicleInput* Input(VehicleController* c) { return c ? &c->input : nullptr; }

// A null controller yields the defaults of Tunables. A value added to that struct has to be copied
// both here and in SetTunables, or a read, edit and write round would lose it.
Tunables GetTunables(const VehicleController* c) {
  Tunables t;
  if (!c) return t;
  t.maxSteerAngleDeg = c->params.maxSteerAngleDeg;
  t.highSpeedSteerAngleDeg = c->params.highSpeedSteerAngleDeg;
  t.highSpeedSteerAngleAtKmh = c->params.highSpeedSteerAngleAtKmh;
  t.abs = c->params.ABS;
  t.tcs = c->params.TCS;
  t.esp = c->params.ESP;
  return t;
}

void SetTunables(VehicleController* c, const Tunables& t) {
  if (!c) return;
  c->params.maxSteerAngleDeg = t.maxSteerAngleDeg;
  c->params.highSpeedSteerAngleDeg = t.highSpeedSteerAngleDeg;
  c->params.highSpeedSteerAngleAtKmh = t.highSpeedSteerAngleAtKmh;
  c->params.ABS = t.abs;
  c->params.TCS = t.tcs;
  c->params.ESP = t.esp;
}


using engine::DriveSettings;

// The three touch schemes share the Mobile type and differ only in the mobile controller kind.
void ApplyScheme(Scheme s) {
  switch (s) {
    case Scheme::Buttons:
      DriveSettings::controllerType = DriveSettings::ControllerType::Mobile;
      DriveSettings::mobileController = DriveSettings::MobileController::TouchScreen;
      break;
    case Scheme::Tilt:
      DriveSettings::controllerType = DriveSettings::ControllerType::Mobile;
      DriveSettings::mobileController = DriveSettings::MobileController::Gyro;
      break;
    case Scheme::Wheel:
      DriveSettings::controllerType = DriveSettings::ControllerType::Mobile;
      DriveSettings::mobileController = DriveSettings::MobileController::SteeringWheel;
      break;
    case Scheme::GamePad:
      // The game's own gamepad adapter writes the input; tilt and wheel steering are off.
      DriveSettings::controllerType = DriveSettings::ControllerType::Custom;
      DriveSettings::mobileController = DriveSettings::MobileController::TouchScreen;
      break;
  }
}

// Leaves the mobile controller kind alone, so switching the pad off brings back the touch, tilt or
// wheel steering chosen before.
void SetGamePadInput(bool pad) {
  DriveSettings::controllerType = pad ? DriveSettings::ControllerType::Custom : DriveSettings::ControllerType::Mobile;
}

void SetMilesPerHour(bool mph) { DriveSettings::units = mph ? engine::SpeedUnits::MPH : engine::SpeedUnits::KMH; }
bool MilesPerHour() { return DriveSettings::units == engine::SpeedUnits::MPH; }

void RefreshTouchButtons() {
  // The on-screen set shows only for touch driving; with a pad or keys it hides.
  if (engine::VehicleTouchButtons* b = engine::VehicleTouchButtons::Instance.get())
    b->SetControllerVisible(DriveSettings::controllerType == DriveSettings::ControllerType::Mobile);
}

}  // namespace vehicle_link

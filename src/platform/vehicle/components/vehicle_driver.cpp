/*
 * Joins a car as one of its input sources and turns the active control scheme's devices into that
 * car's VehicleInput. Attach chooses the car and moves the registration, OnDisable withdraws it,
 * and Update retries while there is no car. In between, the controller calls WriteInput at each
 * fixed step; keys and joystick axes pass through feel there, while touch input is used as read.
 * The camera view switch is handled per frame in Update, apart from driving.
 */
#include "platform/vehicle/components/vehicle_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/objects.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"

namespace engine {

void VehicleDriver::describe(Describer<VehicleDriver>& d) {
  d.field("controller", &VehicleDriver::controller, "the car driven (empty: this object's, or the Player's)");
  d.field("touchButtons", &VehicleDriver::touchButtons, "empty: the scene's on-screen buttons");
  d.field("changeViewKey", &VehicleDriver::changeViewKey, "C changes the camera view");
  d.field("gamepadSteerAxis", &VehicleDriver::gamepadSteerAxis);
  d.field("gamepadGasAxis", &VehicleDriver::gamepadGasAxis);
  d.field("gamepadBrakeAxis", &VehicleDriver::gamepadBrakeAxis);
  d.field("gamepadHandbrakeButton", &VehicleDriver::gamepadHandbrakeButton);
  d.field("gamepadBoostButton", &VehicleDriver::gamepadBoostButton);
  d.field("gamepadViewButton", &VehicleDriver::gamepadViewButton);
  d.field("wheelSteerAxis", &VehicleDriver::wheelSteerAxis);
  d.field("wheelGasAxis", &VehicleDriver::wheelGasAxis);
  d.field("wheelBrakeAxis", &VehicleDriver::wheelBrakeAxis);
  d.field("wheelHandbrakeButton", &VehicleDriver::wheelHandbrakeButton);
  d.field("axisDeadZone", &VehicleDriver::axisDeadZone);
  d.field("keysWithTouch", &VehicleDriver::keysWithTouch, "keys also drive under the touch scheme");
}

void VehicleDriver::OnEnable() { Attach(); }
// A second try, for a car that could not be found yet in OnEnable. If the first try succeeded,
// Attach sees the same car and changes nothing.
void VehicleDriver::Start() { Attach(); }

void VehicleDriver::OnDisable() {
  if (VehicleController* c = target_.get()) c->RemoveInputSource(this);
  // Clearing target_ lets the next OnEnable join again; with the old value left in place, Attach
  // would take the car as already joined and return early.
  target_.reset();
}

// Looks for the car from the most specific choice to the least, and stops at the first hit.
// Finding none is allowed: target_ becomes null and Update tries again.
void VehicleDriver::Attach() {
  VehicleController* c = controller.get();
  if (!c) c = GetComponent<VehicleController>();
  if (!c)
    if (GameObject* p = FindWithTag("Player")) c = p->GetComponent<VehicleController>();
  if (!c) {
    const auto& all = VehicleController::All();
    if (!all.empty()) c = all.front();
  }
  // Returning here for an unchanged car avoids joining it twice and keeps the ramps in feel from
  // being reset while driving.
  if (c == target_.get()) return;
  // The old car is left before the new one is joined, so this driver never feeds two cars.
  if (VehicleController* old = target_.get()) old->RemoveInputSource(this);
  target_ = c;
  feel.Reset();  // ramps belong to the car they were driving
  if (c) c->AddInputSource(this);
}

void VehicleDriver::Update() {
  // Searches again only when there is no car or the assigned controller differs from the one
  // joined. A car found by fallback is therefore kept even if a better match appears later.
  if (!target_ || (controller && controller.get() != target_.get())) Attach();
  bool view = changeViewKey && Input::GetKeyDown(KeyCode::C);
  if (DriveSettings::controllerType == DriveSettings::ControllerType::Gamepad && !gamepadViewButton.empty())
    view = view || Input::GetButtonDown(gamepadViewButton);
  if (view)
    if (VehicleCamera* cam = VehicleCamera::Instance.get()) cam->ChangeCamera();
}

// Reports held keys only. Opposite keys can both be set, as with A and D down together; settling
// that is left to feel.
KeyState VehicleDriver::ReadKeys() {
  KeyState k;
  k.up = Input::GetKey(KeyCode::UpArrow) || Input::GetKey(KeyCode::W);
  k.down = Input::GetKey(KeyCode::DownArrow) || Input::GetKey(KeyCode::S);
  k.left = Input::GetKey(KeyCode::LeftArrow) || Input::GetKey(KeyCode::A);
  k.right = Input::GetKey(KeyCode::RightArrow) || Input::GetKey(KeyCode::D);
  k.handbrake = Input::GetKey(KeyCode::Space);
  k.boost = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  return k;
}

void VehicleDriver::WriteInput(VehicleController& car, VehicleInput& input, float dt) {
  // Reads one named axis; an empty name gives 0. Values outside the dead zone are not rescaled:
  // with 0.05, a reading of 0.04 gives 0, 0.06 stays 0.06 and 1.2 is cut to 1.
  auto axis = [&](const std::string& name) {
    if (name.empty()) return 0.f;
    float v = Input::GetAxis(name);
    return std::fabs(v) < axisDeadZone ? 0.f : std::clamp(v, -1.f, 1.f);
  };
  // Drops the negative half of the axis: -0.4 gives 0 and 0.4 stays 0.4.
  auto pedal = [&](const std::string& name) { return std::clamp(axis(name), 0.f, 1.f); };
  auto button = [&](const std::string& name) { return !name.empty() && Input::GetButton(name) ? 1.f : 0.f; };
  // Each case except Custom assigns the whole input, replacing what an earlier source wrote in
  // this step.
  switch (DriveSettings::controllerType) {
    case DriveSettings::ControllerType::Keyboard:
      input = feel.Keys(ReadKeys(), car.car(), dt);
      break;
    case DriveSettings::ControllerType::Mobile: {
      VehicleTouchButtons* b = touchButtons.get();
      if (!b) b = VehicleTouchButtons::Instance.get();
      VehicleInput touch = b ? b->Read(dt) : VehicleInput{};
      // Compared with exactly 0, so any nonzero touch value, however small, takes the step from
      // the keys.
      bool touched = touch.steer != 0 || touch.gas != 0 || touch.brake != 0 || touch.handbrake != 0 || touch.boost != 0;
      // A desktop player under the touch scheme still drives with the keys; the keyboard
      // path also runs while nothing is pressed so its ramps settle back to rest.
      input = touched || !keysWithTouch ? touch : feel.Keys(ReadKeys(), car.car(), dt);
      break;
    }
    case DriveSettings::ControllerType::Gamepad: {
      VehicleInput raw;
      raw.steer = axis(gamepadSteerAxis);
      raw.gas = pedal(gamepadGasAxis);
      raw.brake = pedal(gamepadBrakeAxis);
      raw.handbrake = button(gamepadHandbrakeButton);
      raw.boost = button(gamepadBoostButton);
      input = feel.Analog(raw, car.car(), dt);
      break;
    }
    case DriveSettings::ControllerType::WheelAndPedals: {
      // No boost button is read for this scheme, so raw.boost keeps its default.
      VehicleInput raw;
      raw.steer = axis(wheelSteerAxis);
      raw.gas = pedal(wheelGasAxis);
      raw.brake = pedal(wheelBrakeAxis);
      raw.handbrake = button(wheelHandbrakeButton);
      input = feel.Analog(raw, car.car(), dt);
      break;
    }
    case DriveSettings::ControllerType::Custom:
      break;  // the game's adapter writes car.input itself
  }
}

}  // namespace engine

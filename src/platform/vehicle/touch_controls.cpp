/*
 * Eases button flags into pedal values and picks one steering source from the settings. Read
 * advances the buttons and the wheel by dt before sampling them, so it should run once per frame.
 * Tilt wins over the wheel when both are set, both here and in the layout.
 */
#include "platform/vehicle/touch_controls.h"

#include <algorithm>

#include "platform/vehicle/chase_camera.h"

namespace engine {

void TouchButton::Update(float dt) {
  // At the default rise rate a 0.05 s step adds 0.3, so a full press takes four steps.
  input = pressing ? std::min(1.f, input + riseRate * dt) : std::max(0.f, input - fallRate * dt);
}

void SteeringWheelControl::Drag(float deltaDeg) {
  angleDeg = std::clamp(angleDeg + deltaDeg, -maxAngleDeg, maxAngleDeg);
}

void SteeringWheelControl::Update(float dt) {
  if (!pressed) angleDeg = Mathf::MoveTowards(angleDeg, 0.f, returnRateDeg * dt);
}

float SteeringWheelControl::steer(float sensitivity) const {
  // Half of the maximum angle gives 0.5 at sensitivity 1 and full lock at 2.
  return maxAngleDeg > 0 ? std::clamp(angleDeg / maxAngleDeg * sensitivity, -1.f, 1.f) : 0.f;
}

TouchControls::Visibility TouchControls::VisibleFor(const VehicleSettings& s) const {
  Visibility v;
  if (s.controllerType != ControllerType::Mobile) return v;
  v.pedals = v.handbrake = v.boost = true;
  if (s.useAccelerometerForSteering) {
    v.steerButtons = false;
  } else if (s.useSteeringWheelForSteering) {
    v.steeringWheel = true;
  } else {
    v.steerButtons = true;
  }
  return v;
}

void TouchControls::ChangeCamera() {
  if (camera) camera->ChangeView();
}

VehicleInput TouchControls::Read(const VehicleSettings& s, float tiltX, float dt) {
  for (TouchButton* b : {&gasButton, &brakeButton, &leftButton, &rightButton, &handbrakeButton, &boostButton})
    b->Update(dt);
  steeringWheel.Update(dt);
  VehicleInput in;
  in.gas = gasButton.input;
  in.brake = brakeButton.input;
  in.handbrake = handbrakeButton.input;
  in.boost = boostButton.input;
  if (s.useAccelerometerForSteering) {
    // A full-lock tilt of zero or less would break the division, so 0.5 g stands in.
    float full = tiltFullLock > 0 ? tiltFullLock : 0.5f;
    in.steer = std::clamp(tiltX * s.gyroSensitivity / full, -1.f, 1.f);
    // The tilt layout puts the brake pedal where the left button sits.
    in.brake = std::max(in.brake, leftButton.input);
  } else if (s.useSteeringWheelForSteering) {
    in.steer = steeringWheel.steer(s.steeringWheelSensitivity);
  } else {
    // Equal presses on both sides cancel out.
    in.steer = rightButton.input - leftButton.input;
  }
  return in;
}

}  // namespace engine

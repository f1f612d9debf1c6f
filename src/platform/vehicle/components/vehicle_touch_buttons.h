// The on-screen driving controls: pedals, steer buttons, handbrake, boost
// and the steering wheel, each a UI object found by reference. A button is
// pressed while a touch (or the held left mouse button) is inside its
// rectangle, or while code holds it. Reading eases the presses into pedal
// values (see TouchControls).
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {

class VehicleCamera;
template <class T>
class Describer;

class VehicleTouchButtons : public Component {
 public:
  enum class Button { Gas, Brake, Left, Right, Handbrake, Boost };

  Ref<GameObject> gasButton, brakeButton, leftButton, rightButton, handbrakeButton, boostButton;
  Ref<GameObject> steeringWheel;  // on-screen wheel, turned by dragging round its centre
  Ref<VehicleCamera> vehicleCamera;  // for ChangeCamera; empty: VehicleCamera::Instance
  bool applyVisibilityAtStart = true;  // show the set the settings call for when it starts

  // Pressed this frame (pointer or code).
  bool gasPressed = false, brakePressed = false, leftPressed = false, rightPressed = false;
  bool handbrakePressed = false, boostPressed = false, steeringWheelPressed = false;

  // The easing, wheel and tilt tunables.
  TouchControls controls;

  // Shows the elements the current DriveSettings call for (visible), or none.
  void SetControllerVisible(bool visible);
  void ChangeCamera();
  // Holds a button from code (gamepad adapters, tests) until released.
  void Hold(Button b, bool down);
  // Eased input for the current settings; dt in seconds. Tilt comes from the device.
  VehicleInput Read(float dt);

  static inline Ref<VehicleTouchButtons> Instance;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(Describer<VehicleTouchButtons>& d);

 private:
  bool held_[6] = {};
  int wheelFinger_ = -2;  // finger dragging the wheel (-1 the mouse, -2 none)
  float wheelAngle_ = 0;  // degrees of the pointer round the wheel centre last frame
};

}  // namespace engine

// The on-screen driving controls and the keyboard, turned into a
// VehicleInput. Pressing flags are set by the UI layer (or by tests); Read()
// eases them into pedal values so a tap is not a full stab.
#pragma once

#include <cstdint>

#include "platform/vehicle/dashboard.h"
#include "platform/vehicle/vehicle_input.h"

namespace engine {

class ChaseCamera;

struct TouchButton {
  bool pressing = false;
  float input = 0;            // 0..1 after easing
  float riseRate = 6.f;       // 1/s towards 1 while pressed
  float fallRate = 8.f;       // 1/s towards 0 when released
  uint64_t userData = 0;      // the UI element it belongs to

  void Update(float dt);
};

struct SteeringWheelControl {
  bool pressed = false;
  float angleDeg = 0;          // degrees, positive clockwise (steers right)
  float maxAngleDeg = 270.f;   // degrees of wheel turn for full lock at sensitivity 1
  float returnRateDeg = 720.f; // degrees per second back to centre when released

  void Drag(float deltaDeg);   // the player turned the wheel by this much
  void Update(float dt);
  float steer(float sensitivity) const;  // -1..1
};

class TouchControls {
 public:
  TouchButton gasButton, brakeButton, leftButton, rightButton, handbrakeButton, boostButton;
  SteeringWheelControl steeringWheel;
  ChaseCamera* camera = nullptr;  // the view the camera button switches
  float tiltFullLock = 0.5f;      // device tilt (in g along its x axis) that gives full lock at sensitivity 1

  // Which elements the on-screen layout shows for the settings. With tilt
  // steering the left button's place is taken by the brake pedal.
  struct Visibility {
    bool pedals = false, steerButtons = false, steeringWheel = false, handbrake = false, boost = false;
  };
  Visibility VisibleFor(const VehicleSettings& s) const;

  void ChangeCamera();

  // tiltX: device acceleration along its x axis, in g (-1..1).
  VehicleInput Read(const VehicleSettings& s, float tiltX, float dt);
};

// Keys held this frame.
struct KeyState {
  bool up = false, down = false, left = false, right = false, handbrake = false, boost = false;
};

}  // namespace engine

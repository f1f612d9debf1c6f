/*
 * Turns fingers, the mouse and Hold calls into the state of the on-screen driving controls. Update
 * merges these sources into pressed flags each frame, follows the pointer that grabbed the
 * steering wheel, and stores both in controls. Read then makes a VehicleInput from that stored
 * state, the device tilt and the current settings, so it reflects the latest Update.
 * SetControllerVisible shows only the elements the current scheme uses.
 */
#include "platform/vehicle/components/vehicle_touch_buttons.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_settings.h"

namespace engine {

namespace {

// A touch in its last phase no longer counts, so a control is let go in the frame the finger
// lifts.
bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

// Fails, leaving *out untouched, when the element is unset, inactive in the hierarchy or has no
// RectTransform. Hidden controls therefore cannot be pressed by a pointer.
bool RectOf(const Ref<GameObject>& ref, Rect* out) {
  GameObject* go = ref.get();
  if (!go || !go->activeInHierarchy()) return false;
  RectTransform* rt = go->rectTransform();
  if (!rt) return false;
  *out = rt->screenRect();
  return true;
}

// A touch, or the held left mouse button, inside the element.
bool PointerIn(const Ref<GameObject>& ref) {
  Rect r;
  if (!RectOf(ref, &r)) return false;
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    if (Live(t) && r.Contains(t.position)) return true;
  }
  return Input::GetMouseButton(0) && r.Contains(Input::mousePosition());
}

// Gives degrees from -180 to 180: right of the centre is 0, above it 90, below it -90. The value
// jumps at the left side, so differences must go through DeltaAngle.
float AngleAround(const Rect& r, Vec2 p) {
  Vec2 c = r.center();
  return std::atan2(p.y - c.y, p.x - c.x) * kRad2Deg;  // counter-clockwise, screen +y up
}

}  // namespace

void VehicleTouchButtons::describe(Describer<VehicleTouchButtons>& d) {
  d.field("gasButton", &VehicleTouchButtons::gasButton);
  d.field("brakeButton", &VehicleTouchButtons::brakeButton);
  d.field("leftButton", &VehicleTouchButtons::leftButton, "steer left; the brake with tilt steering");
  d.field("rightButton", &VehicleTouchButtons::rightButton);
  d.field("handbrakeButton", &VehicleTouchButtons::handbrakeButton);
  d.field("boostButton", &VehicleTouchButtons::boostButton);
  d.field("steeringWheel", &VehicleTouchButtons::steeringWheel, "on-screen wheel");
  d.field("vehicleCamera", &VehicleTouchButtons::vehicleCamera, "for ChangeCamera (empty: the scene's)");
  d.field("applyVisibilityAtStart", &VehicleTouchButtons::applyVisibilityAtStart);
  d.method("ChangeCamera", &VehicleTouchButtons::ChangeCamera);
  d.method("SetControllerVisible", &VehicleTouchButtons::SetControllerVisible);
}

void VehicleTouchButtons::Awake() {
  if (!Instance) Instance = this;
}

void VehicleTouchButtons::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void VehicleTouchButtons::Start() {
  if (applyVisibilityAtStart) SetControllerVisible(true);
}

// The state lasts until a call with false, and takes effect at the next Update. It needs no
// pointer, so it works even while the button's object is hidden.
void VehicleTouchButtons::Hold(Button b, bool down) { held_[static_cast<int>(b)] = down; }

void VehicleTouchButtons::Update() {
  auto pressed = [&](Button b, const Ref<GameObject>& obj) { return held_[static_cast<int>(b)] || PointerIn(obj); };
  gasPressed = pressed(Button::Gas, gasButton);
  brakePressed = pressed(Button::Brake, brakeButton);
  leftPressed = pressed(Button::Left, leftButton);
  rightPressed = pressed(Button::Right, rightButton);
  handbrakePressed = pressed(Button::Handbrake, handbrakeButton);
  boostPressed = pressed(Button::Boost, boostButton);
  controls.gasButton.pressing = gasPressed;
  controls.brakeButton.pressing = brakePressed;
  controls.leftButton.pressing = leftPressed;
  controls.rightButton.pressing = rightPressed;
  controls.handbrakeButton.pressing = handbrakePressed;
  controls.boostButton.pressing = boostPressed;

  // The wheel follows the pointer that grabbed it round the wheel's centre.
  Rect r;
  // wheelFinger_ is -2 when nobody holds the wheel, -1 for the mouse, and otherwise the fingerId
  // of the grabbing touch. Hiding the wheel ends the grab.
  if (!RectOf(steeringWheel, &r)) {
    wheelFinger_ = -2;
  } else if (wheelFinger_ == -2) {
    for (int i = 0; i < Input::touchCount() && wheelFinger_ == -2; ++i) {
      Touch t = Input::GetTouch(i);
      // Only a touch that starts on the wheel grabs it; a finger sliding in from elsewhere does
      // not. The angle at the grab is stored as the reference, so grabbing alone turns nothing.
      if (t.phase == TouchPhase::Began && r.Contains(t.position)) {
        wheelFinger_ = t.fingerId;
        wheelAngle_ = AngleAround(r, t.position);
      }
    }
    // The mouse is tried only when no touch took the wheel in this frame.
    if (wheelFinger_ == -2 && Input::GetMouseButtonDown(0) && r.Contains(Input::mousePosition())) {
      wheelFinger_ = -1;
      wheelAngle_ = AngleAround(r, Input::mousePosition());
    }
  } else {
    bool found = false;
    Vec2 p;
    if (wheelFinger_ == -1) {
      found = Input::GetMouseButton(0);
      p = Input::mousePosition();
    } else {
      for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        // Matched by fingerId, since a touch's index can change between frames. The position is
        // not tested against the rectangle, so the grab survives the finger leaving the wheel.
        if (t.fingerId == wheelFinger_ && Live(t)) {
          found = true;
          p = t.position;
        }
      }
    }
    if (!found) {
      wheelFinger_ = -2;
    } else {
      // DeltaAngle takes the short way round: from 170 to -170 it gives 20, not -340, and Drag
      // gets -20, a turn to the left. From 90 to 80 it gives -10, so Drag gets 10.
      float a = AngleAround(r, p);
      // Clockwise (a falling) turns the wheel to the right.
      controls.steeringWheel.Drag(-Mathf::DeltaAngle(wheelAngle_, a));
      // Moving the reference along makes each Drag carry only the turn since the last frame.
      wheelAngle_ = a;
    }
  }
  steeringWheelPressed = wheelFinger_ != -2;
  controls.steeringWheel.pressed = steeringWheelPressed;
}

VehicleInput VehicleTouchButtons::Read(float dt) {
  // The snapshot is taken on each call, so a changed scheme or sensitivity applies at the next
  // read.
  return controls.Read(DriveSettings::Snapshot(), Input::acceleration().x, dt);
}

// An element is active only if visible is true and the current settings call for it. The choice is
// made once per call, so call this again after changing the control scheme. Unset elements are
// skipped.
void VehicleTouchButtons::SetControllerVisible(bool visible) {
  TouchControls::Visibility v = controls.VisibleFor(DriveSettings::Snapshot());
  auto show = [](const Ref<GameObject>& obj, bool on) {
    if (GameObject* go = obj.get()) go->SetActive(on);
  };
  show(gasButton, visible && v.pedals);
  show(brakeButton, visible && v.pedals);
  show(leftButton, visible && v.steerButtons);
  show(rightButton, visible && v.steerButtons);
  show(handbrakeButton, visible && v.handbrake);
  show(boostButton, visible && v.boost);
  show(steeringWheel, visible && v.steeringWheel);
}

void VehicleTouchButtons::ChangeCamera() {
  // An assigned camera takes precedence over the shared one; with neither, the call does nothing.
  VehicleCamera* cam = vehicleCamera.get();
  if (!cam) cam = VehicleCamera::Instance.get();
  if (cam) cam->ChangeCamera();
}

}  // namespace engine

// The player's controls: keys, gamepads, touch buttons and tilt into the
// car's input, the race camera's views, and what that camera sees.
#include <cmath>

#include "platform/input/input.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_driver.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"
#include "vehicle_fixture.h"

namespace vctest {
namespace {

using Type = DriveSettings::ControllerType;
using Mobile = DriveSettings::MobileController;

// One scene serves the whole table. Each row sets up simulated devices, lets the driver run for
// half a second and compares what reached the car's input, so anything a row leaves held would
// leak into the next.
TEST_F(VehicleTest, PlayerInputReachesTheCarBySettings) {
  load(std::string(kGround) + "," + CarObject(R"(, {"type": "VehicleDriver"})") +
       R"(, {"name": "Touch", "components": [{"type": "VehicleTouchButtons"}]})");
  VehicleController& c = car();
  auto* touch = get<VehicleTouchButtons>("Touch");
  // Routing only: the helps would trim full throttle from rest and full
  // lock in the wheelspin turn that follows (drive_feel_test covers them).
  DriveFeel& feel = get<VehicleDriver>("Car")->feel;
  // feel is a reference to the driver's own settings, so switching the helps off here changes what
  // the component does in every row below.
  feel.launchHelp = feel.speedSteerLimit = false;
  feel.countersteerHelp = 0;
  using B = VehicleTouchButtons::Button;
  // The numbers in expect run steer, gas, brake, handbrake, boost. Some rows also hold a device
  // that must be ignored: the gamepad row presses the up arrow, which alone would give gas 1, yet
  // expects the 0.8 of axis 6. Axis 3 is the brake on the gamepad but the gas on the wheel and
  // pedals.
  struct Case {
    const char* name;
    Type type;
    Mobile mobile;
    std::vector<KeyCode> keys;
    std::vector<std::pair<int, float>> axes;  // joystick axis, value
    std::vector<int> buttons;                 // joystick buttons held
    std::vector<B> touches;                   // on-screen buttons held
    float tiltX;                              // g
    VehicleInput expect;                      // steer compared by sign and size > 0.5 when not 0
  } cases[] = {
      {"arrow up", Type::Keyboard, Mobile::TouchScreen, {KeyCode::UpArrow}, {}, {}, {}, 0, {0, 1, 0, 0, 0}},
      {"W and D", Type::Keyboard, Mobile::TouchScreen, {KeyCode::W, KeyCode::D}, {}, {}, {}, 0, {1, 1, 0, 0, 0}},
      {"S brakes", Type::Keyboard, Mobile::TouchScreen, {KeyCode::S}, {}, {}, {}, 0, {0, 0, 1, 0, 0}},
      {"left arrow", Type::Keyboard, Mobile::TouchScreen, {KeyCode::LeftArrow}, {}, {}, {}, 0, {-1, 0, 0, 0, 0}},
      {"space and shift", Type::Keyboard, Mobile::TouchScreen, {KeyCode::Space, KeyCode::LeftShift}, {}, {}, {}, 0,
       {0, 0, 0, 1, 1}},
      {"gamepad", Type::Gamepad, Mobile::TouchScreen, {KeyCode::UpArrow}, {{6, 0.8f}, {1, -0.6f}}, {0}, {}, 0,
       {-0.6f, 0.8f, 0, 1, 0}},
      {"gamepad in its dead zone", Type::Gamepad, Mobile::TouchScreen, {}, {{1, 0.03f}, {3, 0.5f}}, {}, {}, 0,
       {0, 0, 0.5f, 0, 0}},
      {"wheel and pedals", Type::WheelAndPedals, Mobile::TouchScreen, {}, {{1, 0.3f}, {3, 0.6f}}, {}, {}, 0,
       {0.3f, 0.6f, 0, 0, 0}},
      {"touch buttons", Type::Mobile, Mobile::TouchScreen, {KeyCode::UpArrow}, {}, {}, {B::Gas, B::Right}, 0,
       {1, 1, 0, 0, 0}},
      {"keys drive under the touch scheme when no button is held", Type::Mobile, Mobile::TouchScreen,
       {KeyCode::UpArrow, KeyCode::Space}, {}, {}, {}, 0, {0, 1, 0, 1, 0}},
      {"tilt steers, the left button brakes", Type::Mobile, Mobile::Gyro, {}, {}, {}, {B::Left, B::Boost}, 0.25f,
       {0.5f, 0, 1, 0, 1}},
      {"custom leaves the input to the game", Type::Custom, Mobile::TouchScreen, {KeyCode::UpArrow}, {}, {}, {}, 0,
       {0.25f, 0.5f, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Input::Reset();
    // On-screen holds live in the touch component, not in Input, so they have to be released
    // separately from the reset above.
    for (B b : {B::Gas, B::Brake, B::Left, B::Right, B::Handbrake, B::Boost}) touch->Hold(b, false);
    DriveSettings::controllerType = k.type;
    DriveSettings::mobileController = k.mobile;
    // Steer and gas start non-zero on purpose. Rows that expect 0 prove the driver overwrote them,
    // while the custom row expects exactly these values to survive.
    c.input = {0.25f, 0.5f, 0, 0, 0};  // what a custom adapter wrote
    for (KeyCode key : k.keys) Input::SetKey(key, true);
    for (auto [axis, v] : k.axes) Input::SetJoystickAxis(axis, v);
    for (int b : k.buttons) Input::SetJoystickButton(b, true);
    for (B b : k.touches) touch->Hold(b, true);
    Input::SetAcceleration({k.tiltX, 0, -1});
    // The wait also lets the previous row's eased values run back: after "W and D" steering must
    // return from 1 to the 0 that "S brakes" expects.
    h.seconds(0.5);  // keys and touches ease in
    const VehicleInput& in = c.input;
    // Partial steering must match within 0.01, so an expected 0.3 passes from 0.29 to 0.31. Full
    // lock gets a wider 0.05.
    if (k.expect.steer == 0 || std::fabs(k.expect.steer) < 0.99f)
      EXPECT_NEAR(in.steer, k.expect.steer, 0.01f);
    else
      EXPECT_NEAR(in.steer, k.expect.steer, 0.05f);
    EXPECT_NEAR(in.gas, k.expect.gas, 0.01f);
    EXPECT_NEAR(in.brake, k.expect.brake, 0.01f);
    EXPECT_NEAR(in.handbrake, k.expect.handbrake, 0.01f);
    EXPECT_NEAR(in.boost, k.expect.boost, 0.01f);
  }
}

// The view is changed by a direct call, the C key, the touch button and by writing the counter,
// all on one camera, so each count expected below builds on the one before.
TEST_F(VehicleTest, ChangeCameraCyclesTheViewsAndCounts) {
  load(std::string(kGround) + "," + CarObject(R"(, {"type": "VehicleDriver"})") + R"(,
    {"name": "Rig", "components": [{"type": "VehicleCamera"}]},
    {"name": "Touch", "components": [{"type": "VehicleTouchButtons"}]})");
  auto* cam = get<VehicleCamera>("Rig");
  EXPECT_EQ(VehicleCamera::Instance.get(), cam);
  // The scene names no pivot for the rig, so the camera has to have one of its own, parented to
  // the rig. The assertion stops the test before the next line dereferences it.
  ASSERT_TRUE(cam->pivot);
  EXPECT_EQ(cam->pivot->transform().parent(), &h.get("Rig").transform());
  h.frame(10);
  Transform& rig = h.get("Rig").transform();
  Transform& carT = h.get("Car").transform();
  // Signed distance from car to rig along the car's nose: negative is behind. With the car at z 0
  // facing +Z, a rig at z -5 gives -5. The references keep it reading live positions.
  auto along = [&] { return Vec3::Dot(rig.position() - carT.position(), carT.forward()); };
  EXPECT_EQ(cam->cameraMode, VehicleCamera::CameraMode::TPS);
  EXPECT_LT(along(), -3.f);  // behind the car

  using M = VehicleCamera::CameraMode;
  // The steps are cumulative and their order matters: they start from TPS at count 0, and the
  // fourth change wraps back to it.
  struct Step {
    M mode;
    int count;
  } steps[] = {{M::FPS, 1}, {M::WHEEL, 2}, {M::FIXED, 3}, {M::TPS, 0}};
  for (const Step& s : steps) {
    cam->ChangeCamera();
    h.frame();
    EXPECT_EQ(cam->cameraMode, s.mode);
    EXPECT_EQ(cam->cameraSwitchCount, s.count);
    // Within 2 m tells this view from the chase view, which was more than 3 m behind.
    if (s.mode == M::FPS) {
      EXPECT_LT(Vec3::Distance(rig.position(), carT.position()), 2.f);
    }
  }
  // The C key (through the player's driver) and the touch set's camera button.
  h.press("c");
  // The loop ended with the count back at 0, so the key brings it to 1 and the touch button to 2.
  h.frame();
  EXPECT_EQ(cam->cameraSwitchCount, 1);
  get<VehicleTouchButtons>("Touch")->ChangeCamera();
  EXPECT_EQ(cam->cameraSwitchCount, 2);
  // A saved view set by the game shows at the next frame.
  cam->cameraSwitchCount = 3;
  h.frame();
  EXPECT_EQ(cam->cameraMode, M::FIXED);
  // Disabled, the rig no longer moves.
  cam->SetEnabled(false);
  // Held by value, so the exact comparison at the end is with the old position and not the live
  // one.
  Vec3 before = rig.position();
  car().input.gas = 1;
  h.seconds(1);
  EXPECT_EQ(rig.position(), before);
}

TEST_F(VehicleTest, AConeLeavesTheViewAsTheCarPassesIt) {
  load(std::string(kGround) + "," + CarObject() + R"(,
    {"name": "Rig", "components": [{"type": "VehicleCamera"}]},
    {"name": "Cone", "transform": {"position": [0, 0.4, 40]},
     "components": [{"type": "VisibilityBounds", "size": [0.4, 0.8, 0.4]}, {"type": "Probe"}]})");
  // The whole log is compared, so a second "visible" during these frames would fail as surely as a
  // missing one.
  h.frame(5);
  Probe& cone = *get<Probe>("Cone");
  EXPECT_EQ(cone.log, std::vector<std::string>{"visible"});
  // Drive through it (it has no collider) and on.
  car().input.gas = 1;
  // The cone stands at z 40, so past 60 the car is over 20 m beyond it and the camera following
  // behind has passed it too.
  ASSERT_TRUE(h.waitUntil([&] { return h.get("Car").transform().position().z > 60.f; }, 15));
  h.frame(5);
  EXPECT_EQ(cone.log, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(VehicleTest, TouchButtonsFollowPointersAndTheSettings) {
  // A full-screen canvas rectangle with the control elements; screen 1920x1080.
  load(R"({"name": "Controls", "rect": {}, "components": [{"type": "VehicleTouchButtons",
            "gasButton": {"ref": "Controls/Gas"}, "brakeButton": {"ref": "Controls/Brake"},
            "leftButton": {"ref": "Controls/Left"}, "rightButton": {"ref": "Controls/Right"},
            "handbrakeButton": {"ref": "Controls/Handbrake"}, "boostButton": {"ref": "Controls/Boost"},
            "steeringWheel": {"ref": "Controls/Wheel"}, "applyVisibilityAtStart": false}],
           "children": [
             {"name": "Gas", "rect": {"pos": [800, -400], "size": [150, 150]}},
             {"name": "Brake", "rect": {"pos": [600, -400], "size": [150, 150]}},
             {"name": "Left", "rect": {"pos": [-800, -400], "size": [150, 150]}},
             {"name": "Right", "rect": {"pos": [-600, -400], "size": [150, 150]}},
             {"name": "Handbrake", "rect": {"pos": [400, -400], "size": [150, 150]}},
             {"name": "Boost", "rect": {"pos": [400, -200], "size": [150, 150]}},
             {"name": "Wheel", "rect": {"pos": [-700, -200], "size": [300, 300]}}]})");
  auto* b = get<VehicleTouchButtons>("Controls");
  h.frame();
  // A finger on the gas pedal, the mouse held on the right button.
  h.touch(0, {960 + 800, 540 - 400}, TouchPhase::Began);
  // Element positions are offsets from the screen centre at (960, 540), so the right button at
  // (-600, -400) lies at pixel (360, 140).
  h.mouse({960 - 600, 540 - 400}, true);
  h.frame();
  EXPECT_TRUE(b->gasPressed);
  EXPECT_TRUE(b->rightPressed);
  EXPECT_FALSE(b->brakePressed);
  EXPECT_FALSE(b->leftPressed);
  h.mouse({960 - 600, 540 - 400}, false);
  h.touch(0, {960 + 800, 540 - 400}, TouchPhase::Ended);
  h.frame();
  EXPECT_FALSE(b->gasPressed);
  EXPECT_FALSE(b->rightPressed);

  // Dragging the wheel clockwise, from its right edge down round its centre, steers right.
  DriveSettings::controllerType = Type::Mobile;
  DriveSettings::mobileController = Mobile::SteeringWheel;
  // The wheel's centre falls at pixel (260, 340). It is 300 wide, so a finger 120 from the centre
  // is inside its 150 half width.
  Vec2 centre{960 - 700, 540 - 200};
  h.touch(1, centre + Vec2{120, 0}, TouchPhase::Began);
  // The press needs a frame of its own, so that the wheel has a starting angle to measure the drag
  // from.
  h.frame();
  h.touch(1, centre + Vec2{0, -120}, TouchPhase::Moved);
  h.frame();
  EXPECT_TRUE(b->steeringWheelPressed);
  // From right of the centre to straight below it is a quarter turn clockwise, hence 90 degrees.
  EXPECT_NEAR(b->controls.steeringWheel.angleDeg, 90.f, 1.f);
  // No car or driver is in this scene, so the test calls Read itself with a single 1/120 s step.
  EXPECT_GT(b->Read(1.f / 120.f).steer, 0.3f);

  // Which elements show, by settings.
  struct Case {
    const char* name;
    Type type;
    Mobile mobile;
    // pedals covers the handbrake as well as gas and brake, steer the left and right buttons, and
    // wheel the on-screen steering wheel.
    bool pedals, steer, wheel;
  } cases[] = {{"keyboard: none", Type::Keyboard, Mobile::TouchScreen, false, false, false},
               {"buttons", Type::Mobile, Mobile::TouchScreen, true, true, false},
               {"tilt", Type::Mobile, Mobile::Gyro, true, false, false},
               {"wheel", Type::Mobile, Mobile::SteeringWheel, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DriveSettings::controllerType = c.type;
    DriveSettings::mobileController = c.mobile;
    // True means show what the current settings call for, not show everything: the keyboard row
    // still expects nothing. The settings must therefore be written first.
    b->SetControllerVisible(true);
    EXPECT_EQ(h.get("Controls/Gas").activeSelf(), c.pedals);
    EXPECT_EQ(h.get("Controls/Brake").activeSelf(), c.pedals);
    EXPECT_EQ(h.get("Controls/Handbrake").activeSelf(), c.pedals);
    EXPECT_EQ(h.get("Controls/Left").activeSelf(), c.steer);
    EXPECT_EQ(h.get("Controls/Right").activeSelf(), c.steer);
    EXPECT_EQ(h.get("Controls/Wheel").activeSelf(), c.wheel);
    // Hiding at the end also means the next row's elements have to be switched on by its own call,
    // not left over from this one.
    b->SetControllerVisible(false);
    EXPECT_FALSE(h.get("Controls/Gas").activeSelf());
  }
}

}  // namespace
}  // namespace vctest

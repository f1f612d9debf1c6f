/*
 * Checks what sits between the driver and the car: dashboard readings, chase camera placement,
 * touch input, and the skid marks and smoke of sliding tyres. The dashboard and tyre tests drive a
 * real car on a Pad, whereas the camera tests pass in poses and velocities by hand and the touch
 * tests set button states directly. Most of the objects change only when their Update or Read is
 * called, so a test alters an input, makes that call and then looks at the result. Anything that
 * ramps or springs back needs repeated calls with kDt.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/engine.h"
#include "platform/vehicle/car.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/dashboard.h"
#include "platform/vehicle/skid_marks.h"
#include "platform/vehicle/touch_controls.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 120.f;

// A flat square, 1 km a side with its top at y = 0, and a car 300 m back from the middle, which
// leaves 800 m ahead of it. The world is declared first so that it outlives the car built on it.
struct Pad {
  PhysicsWorld world;
  std::unique_ptr<Car> car;
  Pad() {
    BodyDesc d;
    d.type = BodyType::Static;
    d.position = {0, -1, 0};
    ColliderDesc c;
    c.halfExtents = {500, 1, 500};
    c.material = 1;
    world.AddCollider(world.CreateBody(d), c);
    car = std::make_unique<Car>(world, CarParams{}, Vec3{0, 0.3f, -300}, Quat{});
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kDt) {
      car->FixedUpdate(kDt);
      world.Step(kDt);
    }
  }
};

TEST(Dashboard, ReadsSpeedGearAndNeedleInTheChosenUnits) {
  Pad pad;
  pad.Run(1.f);
  Dashboard dash;
  VehicleSettings s;
  dash.Update(*pad.car, s);
  EXPECT_NEAR(dash.RPM, pad.car->params.idleRPM, 1.f);
  // The needle angle is a straight interpolation: zero rpm sits at the minimum angle, needleMaxRPM
  // at the maximum, and half of needleMaxRPM midway between them.
  EXPECT_NEAR(dash.rpmNeedleAngleDeg,
              dash.rpmNeedleMinAngleDeg + (dash.rpmNeedleMaxAngleDeg - dash.rpmNeedleMinAngleDeg) *
                                              pad.car->params.idleRPM / dash.needleMaxRPM,
              0.1f);
  // Euler angles come back within 0 to 360, so the needle angle is wrapped before comparing; -30
  // would read as 330.
  EXPECT_NEAR(dash.rpmNeedleRotation.eulerAngles().z, Mathf::Repeat(dash.rpmNeedleAngleDeg, 360.f), 0.1f);

  pad.car->input.gas = 1;
  pad.Run(4.f);
  dash.Update(*pad.car, s);
  EXPECT_NEAR(dash.KMH, pad.car->velocity().length() * 3.6f, 0.01f);
  EXPECT_GT(dash.KMH, 50.f);
  EXPECT_EQ(dash.direction, 1);
  EXPECT_EQ(dash.speed, dash.KMH);
  s.units = SpeedUnits::MPH;
  // The chosen unit is taken in by Update, so dash.speed keeps its old value until this call. KMH
  // stays metric whatever the unit: 100 km/h shows as about 62.1 in MPH.
  dash.Update(*pad.car, s);
  EXPECT_NEAR(dash.speed, dash.KMH / 1.609344f, 0.01f);
  EXPECT_STREQ(UnitsName(s.units), "MPH");
  EXPECT_STREQ(UnitsName(SpeedUnits::KMH), "KMH");
}

TEST(ChaseCamera, ChangeViewCyclesTheFourModes) {
  ChaseCamera cam;
  const CameraMode order[] = {CameraMode::Behind, CameraMode::Bonnet, CameraMode::Wheel, CameraMode::Trackside,
                              CameraMode::Behind};
  for (CameraMode m : order) {
    EXPECT_EQ(cam.mode(), m);
    cam.ChangeView();
  }
  // Five changes over four modes wrap round once: 1, 2, 3, 0, 1. The mode follows from this count,
  // which is why writing 3 into it below is enough to select a view.
  EXPECT_EQ(cam.cameraSwitchCount, 1);
  cam.cameraSwitchCount = 3;  // restored from a save
  EXPECT_EQ(cam.mode(), CameraMode::Trackside);
}

TEST(ChaseCamera, PlacesThePivotForEachView) {
  Pose car{{10, 0, 20}, Quat::AngleAxis(kPi / 2, Vec3::up())};  // facing +X
  Vec3 vel{20, 0, 0};
  ChaseCamera cam;
  cam.Snap(car, vel);
  // Behind: back along -X, up, looking at the car.
  EXPECT_NEAR(cam.pivot.position.x, 10 - cam.distance, 0.01f);
  EXPECT_NEAR(cam.pivot.position.y, cam.height, 0.01f);
  EXPECT_GT((cam.pivot.rotation * Vec3::forward()).x, 0.9f);
  EXPECT_GT(cam.currentFovDeg, cam.fieldOfViewDeg);  // widened by speed

  cam.ChangeView();  // bonnet
  cam.Update(car, vel, kDt);
  Vec3 expect = car.position + car.rotation * cam.bonnetOffset;
  EXPECT_LT(Vec3::Distance(cam.pivot.position, expect), 1e-4f);
  EXPECT_GT((cam.pivot.rotation * Vec3::forward()).x, 0.99f);

  cam.ChangeView();  // wheel
  cam.Update(car, vel, kDt);
  EXPECT_LT(Vec3::Distance(cam.pivot.position, car.position + car.rotation * cam.wheelOffset), 1e-4f);

  cam.ChangeView();  // trackside: stays put while the car passes, then moves on
  cam.Update(car, vel, kDt);
  Vec3 post = cam.pivot.position;
  EXPECT_GT(post.x, car.position.x + 10.f);  // placed ahead of the car
  // Sixty moves of half a metre take the car from x = 10 to x = 40. The post is compared exactly,
  // because a trackside camera may turn but not drift.
  for (int i = 0; i < 60; ++i) {
    car.position.x += 0.5f;
    cam.Update(car, vel, kDt);
    EXPECT_EQ(cam.pivot.position, post);
  }
  Vec3 look = cam.pivot.rotation * Vec3::forward();
  // The camera aims at a point lookHeight above the car's origin; a dot product of 0.999 allows an
  // error of about 2.5 degrees.
  Vec3 to = (car.position + Vec3::up() * cam.lookHeight - post).normalized();
  EXPECT_GT(Vec3::Dot(look, to), 0.999f);
  // At x = 240 the car has left the old post far behind, so the next Update has to choose a new
  // one.
  car.position.x += 200.f;
  cam.Update(car, vel, kDt);
  EXPECT_NE(cam.pivot.position, post);

  cam.enabled = false;  // another rig owns the camera now
  Pose before = cam.pivot;
  car.position.x += 50.f;
  cam.Update(car, vel, kDt);
  EXPECT_EQ(cam.pivot.position, before.position);
}

TEST(ChaseCamera, KeepsOutOfWallsOnlyWhereTheViewIsDrawn) {
  // The smallest backend that counts as having a window: headless() returning false is what
  // matters here.
  struct Drawn : Backend {
    const char* name() const override { return "drawn"; }
    bool pollEvents() override { return true; }
    bool headless() const override { return false; }
  } window;
  Pose car{{0, 0, 0}, Quat::identity()};  // facing +Z, the chase view behind at -Z
  int casts = 0;
  auto place = [&](Backend* backend, bool castWhenHeadless) {
    ChaseCamera cam;
    cam.castWhenHeadless = castWhenHeadless;
    // A wall 2 m behind the car.
    cam.sphereCast = [&](const Vec3&, const Vec3&, float, float, float* hit) {
      // Reports a hit at 2 m whatever is asked and counts the calls, so the test can tell a
      // skipped cast from one that found nothing.
      ++casts;
      *hit = 2.f;
      return true;
    };
    // The backend is global to the engine, so it is swapped only around Snap and put back for the
    // tests that follow.
    Backend* before = Engine::backend();
    Engine::SetBackend(backend);
    cam.Snap(car, {});
    Engine::SetBackend(before);
    return cam.pivot.position.z;
  };
  EXPECT_GT(place(&window, false), -2.5f) << "pulled in front of the wall";
  EXPECT_EQ(casts, 1);
  // With no backend the camera stays at its full distance, and the unchanged count shows that the
  // cast was not even tried.
  EXPECT_NEAR(place(nullptr, false), -ChaseCamera{}.distance, 0.01f) << "without a window nobody sees the view";
  EXPECT_EQ(casts, 1);
  EXPECT_GT(place(nullptr, true), -2.5f);
  EXPECT_EQ(casts, 2);
}

TEST(TouchControls, SchemesTurnButtonsTiltAndWheelIntoInput) {
  TouchControls tc;
  VehicleSettings s;
  s.controllerType = ControllerType::Mobile;

  tc.rightButton.pressing = true;
  tc.gasButton.pressing = true;
  VehicleInput in;
  // Buttons build up gradually, so half a second of reads is needed to reach full steer and
  // throttle.
  for (int i = 0; i < 60; ++i) in = tc.Read(s, 0.f, kDt);
  EXPECT_FLOAT_EQ(in.steer, 1.f);
  EXPECT_FLOAT_EQ(in.gas, 1.f);
  tc.rightButton.pressing = false;
  in = tc.Read(s, 0.f, kDt);
  EXPECT_GT(in.steer, 0.f);  // eases back rather than snapping
  EXPECT_LT(in.steer, 1.f);

  s.useAccelerometerForSteering = true;
  s.gyroSensitivity = 1.f;
  in = tc.Read(s, -0.25f, kDt);
  EXPECT_FLOAT_EQ(in.steer, -0.25f / tc.tiltFullLock);
  // Steer is tilt times sensitivity over tiltFullLock. The -0.75 expected here means a
  // tiltFullLock of 0.5, which makes the value above -0.5.
  s.gyroSensitivity = 1.5f;
  in = tc.Read(s, -0.25f, kDt);
  EXPECT_FLOAT_EQ(in.steer, -0.75f);
  tc.leftButton.pressing = true;  // in the tilt layout the left button is the brake
  for (int i = 0; i < 60; ++i) in = tc.Read(s, 0.f, kDt);
  EXPECT_FLOAT_EQ(in.brake, 1.f);
  EXPECT_FLOAT_EQ(in.steer, 0.f);
  tc.leftButton.pressing = false;

  s.useAccelerometerForSteering = false;
  s.useSteeringWheelForSteering = true;
  tc.steeringWheel.pressed = true;
  // Half steer at 135 degrees puts full lock at 270.
  tc.steeringWheel.Drag(135.f);
  in = tc.Read(s, 0.f, kDt);
  EXPECT_FLOAT_EQ(in.steer, 0.5f);
  tc.steeringWheel.pressed = false;
  for (int i = 0; i < 120; ++i) in = tc.Read(s, 0.f, kDt);
  EXPECT_FLOAT_EQ(in.steer, 0.f);  // the wheel springs back

  ChaseCamera cam;
  // ChangeCamera works through this pointer, so it has to be set before the call.
  tc.camera = &cam;
  tc.ChangeCamera();
  EXPECT_EQ(cam.cameraSwitchCount, 1);
}

TEST(TouchControls, LayoutShowsTheElementsOfTheScheme) {
  TouchControls tc;
  struct Case {
    const char* name;
    ControllerType type;
    bool tilt, wheel;
    bool pedals, buttons, steeringWheel;
  };
  // After the name and type come the two steering settings, then the expected pedals, buttons and
  // wheel. Pedals show in the three touch schemes, steering buttons only when neither tilt nor
  // wheel is chosen, and the other controller types show nothing.
  const Case cases[] = {
      {"buttons", ControllerType::Mobile, false, false, true, true, false},
      {"tilt", ControllerType::Mobile, true, false, true, false, false},
      {"wheel", ControllerType::Mobile, false, true, true, false, true},
      {"gamepad", ControllerType::Custom, false, false, false, false, false},
      {"keys", ControllerType::Keyboard, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    VehicleSettings s;
    s.controllerType = c.type;
    s.useAccelerometerForSteering = c.tilt;
    s.useSteeringWheelForSteering = c.wheel;
    auto v = tc.VisibleFor(s);
    EXPECT_EQ(v.pedals, c.pedals) << c.name;
    EXPECT_EQ(v.steerButtons, c.buttons) << c.name;
    EXPECT_EQ(v.steeringWheel, c.steeringWheel) << c.name;
  }
}

TEST(SkidMarksAndSmoke, SlidingTyresMarkAndSmokeRollingOnesDoNot) {
  Pad pad;
  SkidMarks marks;
  pad.Run(1.f);
  // Gentle cruise: no marks, no smoke.
  for (float t = 0; t < 3.f; t += kDt) {
    pad.car->input.gas = 0.3f;
    // Stepped by hand instead of with Run, because the marks must see the car after each step.
    pad.car->FixedUpdate(kDt);
    pad.world.Step(kDt);
    marks.Update(*pad.car);
    EXPECT_FALSE(pad.car->Smoke());
  }
  EXPECT_EQ(marks.segmentCount(), 0u);
  // A handbrake turn: the locked rear wheels paint trails and smoke.
  bool smoked = false;
  for (float t = 0; t < 1.5f; t += kDt) {
    // Drops the cruise throttle, so the locked rear wheels do the sliding.
    pad.car->input = {};
    pad.car->input.steer = 1;
    pad.car->input.handbrake = 1;
    pad.car->FixedUpdate(kDt);
    pad.world.Step(kDt);
    marks.Update(*pad.car);
    smoked |= pad.car->wheels()[kRL].smoke > 0 && pad.car->Smoke();
  }
  EXPECT_TRUE(smoked);
  // Must hold before front() and back() are read, since both need a trail with something in it.
  ASSERT_GT(marks.wheel(kRL).size(), 3u);
  const auto& trail = marks.wheel(kRL);
  // The first segment has no predecessor to connect to; later ones carry on from it.
  EXPECT_FALSE(trail.front().joined);
  EXPECT_TRUE(trail.back().joined);
  for (const auto& s : trail) {
    EXPECT_NEAR(s.from.y, marks.lift, 0.03f);
    EXPECT_GT(s.intensity, 0.f);
    EXPECT_LE(s.intensity, 1.f);
  }
  // Clearing must change the version too, so a reader that compares versions notices that the
  // marks are gone.
  uint64_t v = marks.version();
  marks.Clear();
  EXPECT_EQ(marks.segmentCount(), 0u);
  EXPECT_NE(marks.version(), v);

  SkidMarks capped;
  // The car still has full steer and handbrake from the loop above, so it can go on leaving marks
  // while the cap is tested.
  capped.maxSegmentsPerWheel = 2;
  for (float t = 0; t < 1.f; t += kDt) {
    pad.car->FixedUpdate(kDt);
    pad.world.Step(kDt);
    capped.Update(*pad.car);
  }
  EXPECT_LE(capped.wheel(kRL).size(), 2u);
}

}  // namespace
}  // namespace engine

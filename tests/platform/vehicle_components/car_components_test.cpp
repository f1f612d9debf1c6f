// The car as a component: built from data, driven by its input, standing
// for its body in callbacks, feeding the dashboard and effects, and leaving
// nothing behind when it goes.
#include <cmath>

#include "platform/core/time.h"
#include "platform/vehicle/components/skidmarks_manager.h"
#include "platform/vehicle/components/vehicle_dashboard.h"
#include "support/log_capture.h"
#include "vehicle_fixture.h"

namespace vctest {
namespace {

TEST_F(VehicleTest, CarTunablesAreSetByNameInData) {
  load(std::string(kGround) + R"(,
    {"name": "Car", "layer": 8, "components": [{"type": "VehicleController", "canControl": false,
      "params": {"mass": 900, "driveLayout": "4WD", "gearRatios": [3.0, 2.0, 1.4, 1.0], "ABS": false,
                 "chassisHalfExtents": [0.8, 0.3, 2.0]}}]})");
  VehicleController& c = car();
  EXPECT_FLOAT_EQ(c.params.mass, 900.f);
  EXPECT_EQ(c.params.driveLayout, DriveLayout::_4WD);
  EXPECT_EQ(c.params.gearRatios, (std::vector<float>{3.0f, 2.0f, 1.4f, 1.0f}));
  EXPECT_FALSE(c.params.ABS);
  EXPECT_FLOAT_EQ(c.params.maxEngineTorque, CarParams{}.maxEngineTorque);  // untouched fields keep defaults
  ASSERT_NE(c.car(), nullptr);
  EXPECT_FALSE(c.car()->canControl);
  PhysicsWorld& w = Physics::world();
  EXPECT_FLOAT_EQ(w.Mass(c.car()->body()), 900.f);
  EXPECT_EQ(w.Layer(c.car()->body()), 8);  // the object's layer, not the params'
  // The stand-ins: a rigid body for the chassis body, a box for its shape.
  ASSERT_NE(c.rigidbody(), nullptr);
  EXPECT_EQ(c.rigidbody()->body(), c.car()->body());
  ASSERT_NE(c.chassisCollider.get(), nullptr);
  EXPECT_EQ(c.chassisCollider->size, (Vec3{1.6f, 0.6f, 4.0f}));

  // A body tunable changed by code rebuilds the body at the next step.
  h.frame();
  c.params.mass = 1500;
  h.frame();
  EXPECT_FLOAT_EQ(w.Mass(c.car()->body()), 1500.f);
  EXPECT_EQ(c.rigidbody()->body(), c.car()->body());

  // A copy of the live car is a car of its own, reusing its copied stand-ins.
  GameObject* copy = Instantiate(&h.get("Car"), Vec3{5, 0.3f, 0}, Quat{});
  auto* twin = copy->GetComponent<VehicleController>();
  ASSERT_NE(twin->car(), nullptr);
  EXPECT_NE(twin->car()->body(), c.car()->body());
  EXPECT_EQ(copy->GetComponents<BoxCollider>().size(), 1u);
  EXPECT_EQ(copy->GetComponents<Rigidbody>().size(), 1u);
  EXPECT_EQ(twin->rigidbody()->body(), twin->car()->body());
  EXPECT_FLOAT_EQ(w.Mass(twin->car()->body()), 1500.f);
  EXPECT_EQ(w.bodyCount(), 3);

  // A misspelt tunable fails the load and names the field.
  Engine::ResetWorld();
  cstest::LogCapture log;
  auto roots = h.loadSceneText(R"({"objects": [{"name": "Bad", "components": [{"type": "VehicleController",
                                   "params": {"massKg": 900}}]}]})");
  EXPECT_TRUE(roots.empty());
  EXPECT_TRUE(log.contains("massKg")) << log.joined();
}

TEST_F(VehicleTest, CarStandsOnItsWheelsAndDrivesItsTransforms) {
  load(std::string(kGround) + "," + CarObject());
  VehicleController& c = car();
  h.seconds(1);
  Transform& t = h.get("Car").transform();
  // Settled on the springs: the chassis box clear of the ground.
  EXPECT_NEAR(t.position().y, 0.f, 0.15f);
  EXPECT_LT(c.car()->velocity().length(), 0.1f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(c.wheel(i).grounded) << i;
  float restFL = h.get("Car/FL").transform().localPosition.z;
  EXPECT_NEAR(restFL, c.params.frontAxleZ, 1e-3f);
  EXPECT_NEAR(h.get("Car/FL").transform().localPosition.x, -c.params.trackWidth / 2, 1e-3f);
  EXPECT_NEAR(h.get("Car/RR").transform().localPosition.x, c.params.trackWidth / 2, 1e-3f);
  // The wheel centre sits its radius above the ground.
  EXPECT_NEAR(h.get("Car/RL").transform().position().y, c.params.wheelRadius, 0.03f);

  c.input.gas = 1;
  h.seconds(2);
  EXPECT_GT(c.speed(), 30.f);
  c.input.gas = 0;
  c.input.steer = 0.5f;
  h.seconds(1);
  EXPECT_GT(c.steerInput(), 0.49f);
  EXPECT_GT(c.steerAngle(), 1.f);
  EXPECT_LE(c.steerAngle(), c.maxSteerAngle());
  // The transform is the body's pose after every step; steering right turns towards +X.
  EXPECT_NEAR(Vec3::Distance(t.position(), c.car()->position()), 0.f, 1e-4f);
  EXPECT_GT(t.position().x, 2.f);
  // Front wheels turned with the steering, all wheels spinning.
  Quat fl = h.get("Car/FL").transform().localRotation;
  EXPECT_LT((fl * Vec3::right()).z, -0.01f);  // the axle turned with the steering
  EXPECT_NEAR((h.get("Car/RL").transform().localRotation * Vec3::right()).z, 0.f, 1e-3f);
  EXPECT_NE(h.get("Car/RL").transform().localRotation, Quat{});
}

TEST_F(VehicleTest, WallHitReachesOnCollisionEnterOnBothSides) {
  load(std::string(kGround) + R"(,
    {"name": "Wall", "transform": {"position": [0, 1, 30]},
     "components": [{"type": "BoxCollider", "size": [20, 2, 1]}, {"type": "Probe"}]},)" +
       CarObject(R"(, {"type": "Probe"})"));
  VehicleController& c = car();
  c.input.gas = 1;
  Probe& carSide = *get<Probe>("Car");
  Probe& wallSide = *get<Probe>("Wall");
  ASSERT_TRUE(h.waitUntil([&] { return !carSide.log.empty(); }, 10));
  EXPECT_EQ(carSide.log.front(), "hit:Wall");
  EXPECT_GT(carSide.impulse, 0.f);
  EXPECT_LT(carSide.normal.z, -0.5f);  // pushed back, away from the wall
  EXPECT_EQ(carSide.hitRigidbody.get(), nullptr);
  ASSERT_FALSE(wallSide.log.empty());
  EXPECT_EQ(wallSide.log.front(), "hit:Car");
  EXPECT_GT(wallSide.impulse, 0.f);
  EXPECT_EQ(wallSide.hitRigidbody.get(), c.rigidbody());
  // The wheels stood on the ground, not the wall: no hit from the ground.
  EXPECT_FALSE(carSide.saw("hit:Ground"));
}

TEST_F(VehicleTest, DashboardAndEffectsFollowTheCar) {
  load(std::string(kGround) + "," + CarObject() + R"(,
    {"name": "HUD", "components": [{"type": "VehicleDashboard"}, {"type": "SkidmarksManager", "layWhenHeadless": true}]},
    {"name": "Unseen", "components": [{"type": "SkidmarksManager"}]})");
  VehicleController& c = car();
  auto* dash = get<VehicleDashboard>("HUD");
  auto* marks = get<SkidmarksManager>("HUD");
  auto* unseen = get<SkidmarksManager>("Unseen");  // headless, nothing draws its trails
  EXPECT_EQ(VehicleDashboard::Instance.get(), dash);
  EXPECT_EQ(SkidmarksManager::Instance.get(), marks);

  c.input.gas = 1;
  h.seconds(3);
  EXPECT_NEAR(dash->KMH, c.speed(), 1.f);
  EXPECT_GT(dash->KMH, 40.f);
  EXPECT_EQ(dash->direction, 1);
  EXPECT_GE(dash->Gear, 1);
  EXPECT_GT(dash->RPM, c.params.idleRPM);
  EXPECT_LT(dash->RPMNeedleAngle, dash->needleMinAngleDeg);
  EXPECT_GT(dash->RPMNeedleAngle, dash->needleMaxAngleDeg);
  EXPECT_FLOAT_EQ(dash->gasInput, 1.f);
  DriveSettings::units = SpeedUnits::MPH;
  h.frame();
  EXPECT_NEAR(dash->speed, dash->KMH * 0.621371f, 0.01f);

  // A handbrake turn: the tail steps out, the tyres smoke and mark the road.
  c.input = {};
  c.input.steer = 1;
  c.input.handbrake = 1;
  bool smoked = false;
  float widest = 0;
  for (int i = 0; i < 90; ++i) {
    h.frame();
    smoked = smoked || c.Smoke();
    widest = std::max(widest, std::fabs(c.driftAngle()));
  }
  EXPECT_TRUE(smoked);
  EXPECT_GT(widest, 0.3f);
  EXPECT_GT(marks->segmentCount(), 0u);
  EXPECT_EQ(unseen->segmentCount(), 0u);
  ASSERT_NE(marks->marksOf(&c), nullptr);
  marks->ClearSkidmarks();
  EXPECT_EQ(marks->segmentCount(), 0u);

  // Stopped and holding the brake: reverse, and the dashboard says so.
  c.input = {};
  c.input.brake = 1;
  h.seconds(6);
  EXPECT_EQ(c.direction(), -1);
  EXPECT_EQ(dash->direction, -1);
  EXPECT_EQ(dash->Gear, -1);
}

TEST_F(VehicleTest, CarLeavesNoBodyBehind) {
  load(std::string(kGround) + "," + CarObject() + R"(,
    {"name": "HUD", "components": [{"type": "VehicleDashboard", "target": {"ref": "Car"}},
                                   {"type": "SkidmarksManager"}, {"type": "VehicleCamera"}]})");
  PhysicsWorld& w = Physics::world();
  VehicleController& c = car();
  c.input.gas = 1;
  h.seconds(1);
  ASSERT_EQ(w.bodyCount(), 2);  // the ground and the chassis
  EXPECT_EQ(VehicleController::All(), std::vector<VehicleController*>{&c});

  // Deactivated, the car leaves the world; back, it is built where it stood.
  GameObject& obj = h.get("Car");
  Vec3 at = obj.transform().position();
  obj.SetActive(false);
  EXPECT_EQ(w.bodyCount(), 1);
  EXPECT_EQ(c.car(), nullptr);
  EXPECT_TRUE(VehicleController::All().empty());
  h.frame(5);
  obj.SetActive(true);
  ASSERT_NE(c.car(), nullptr);
  EXPECT_EQ(w.bodyCount(), 2);
  EXPECT_NEAR(Vec3::Distance(c.car()->position(), at), 0.f, 1e-4f);
  EXPECT_EQ(c.rigidbody()->body(), c.car()->body());
  h.seconds(0.5);

  // Without its controller the object is a plain box on its rigid body.
  Destroy(&c);
  h.frame(2);  // gone at the end of one frame, the box's own body made at the next step
  EXPECT_EQ(w.bodyCount(), 2);
  auto* rb = get<Rigidbody>("Car");
  EXPECT_FALSE(rb->adopted());
  auto* box = get<BoxCollider>("Car");
  ASSERT_TRUE(box->inWorld());
  EXPECT_EQ(w.BodyOf(box->ids()[0]), rb->body());
  h.seconds(1);
  // Resting on its chassis box (centre 0.74 m up, 0.36 m half height).
  EXPECT_NEAR(obj.transform().position().y, 0.36f - 0.74f, 0.05f);

  // And destroyed mid-run, with others still pointing at it, nothing dangles.
  Ref<GameObject> ref(&obj);
  Destroy(&obj);
  h.frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.bodyCount(), 1);
  h.seconds(0.5);  // dashboard, camera and skid marks with their car gone
}

}  // namespace
}  // namespace vctest

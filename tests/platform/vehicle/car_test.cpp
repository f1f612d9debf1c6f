/*
 * Drives a simulated car over flat ground and checks how it settles, accelerates, slides, brakes,
 * steers and collides. Every test builds a Proving, which owns the physics world, the ground slab
 * and the car, then writes to car->input, advances in steps of 1/120 s and reads back the car, its
 * wheels or the world's events. The tests rely on input staying as set until it is written again,
 * so a pedal set once is held through a whole Run. Limits are mostly loose bands around the
 * expected behaviour, while a few states, such as a locked wheel, are compared exactly with zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/vehicle/car.h"
#include "platform/vehicle/dashboard.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 120.f;

// Steering that holds the nose on +Z.
float HoldStraight(const Car& car) {
  // atan2(f.x, f.z) is the heading error from +Z, positive towards +X, and the minus sign steers
  // against it. A nose 0.1 rad to the right gives -0.2; from 0.5 rad on the result is full lock.
  Vec3 f = car.forward();
  return std::clamp(-2.f * std::atan2(f.x, f.z), -1.f, 1.f);
}

// A long flat slab with the car on it, nose along +Z.
struct Proving {
  // Declared ahead of the car because the car is built from it: members are destroyed in reverse
  // order, so the car goes first.
  PhysicsWorld world;
  BodyId ground;
  std::unique_ptr<Car> car;

  explicit Proving(const CarParams& p = {}, Vec3 start = {0, 0.3f, -4000}) {
    BodyDesc d;
    d.type = BodyType::Static;
    // Centre at -1 and half height 1 put the top face at y = 0. The half length of 5000 leaves
    // 9000 m of road in front of the default start at z = -4000.
    d.position = {0, -1, 0};
    ground = world.CreateBody(d);
    ColliderDesc c;
    c.halfExtents = {300, 1, 5000};
    c.material = 1;  // asphalt
    world.AddCollider(ground, c);
    car = std::make_unique<Car>(world, p, start, Quat{});
  }
  void Step(int n = 1) {
    // The car updates before the world steps, so what it applies to its body takes effect in the
    // same step.
    for (int i = 0; i < n; ++i) {
      car->FixedUpdate(kDt);
      world.Step(kDt);
    }
  }
  // Rounded rather than truncated: 1/120 is not exact in float, and a quotient just under 240 for
  // 2 s would lose a step.
  void Run(float seconds) { Step(static_cast<int>(std::lround(seconds / kDt))); }
  // Throttle until `kmh`, keeping the nose straight.
  void ReachSpeed(float kmh, float limit = 30.f) {
    // Gives up after `limit` simulated seconds without reporting it, so a test that depends on the
    // speed has to check kmh() itself.
    for (float t = 0; t < limit && car->kmh() < kmh; t += kDt) {
      car->input.gas = 1;
      car->input.steer = HoldStraight(*car);
      Step();
    }
    // Releases throttle and steering, so the last correction from HoldStraight does not carry into
    // the next phase.
    car->input = {};
  }
};

TEST(Car, SettlesOnFlatGroundWithoutJitter) {
  Proving p;
  p.Run(2.f);
  // Inverted extremes, so the first sample replaces both. The loop then watches one second, after
  // two seconds of settling.
  float minY = 1e9f, maxY = -1e9f, maxSpeed = 0;
  for (int i = 0; i < 120; ++i) {
    p.Step();
    float y = p.car->position().y;
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    maxSpeed = std::max(maxSpeed, p.car->velocity().length());
  }
  EXPECT_LT(maxY - minY, 0.001f);
  EXPECT_LT(maxSpeed, 0.01f);
  float load = 0;
  for (const auto& w : p.car->wheels()) {
    EXPECT_TRUE(w.grounded);
    EXPECT_GT(w.compression, 0.02f);
    EXPECT_LT(w.compression, p.car->params.suspensionTravel * 0.6f);
    load += w.load;
  }
  // At rest the wheel loads must add up to the car's weight, within 1%.
  EXPECT_NEAR(load, p.car->params.mass * 9.81f, 0.01f * p.car->params.mass * 9.81f);
  EXPECT_EQ(p.car->driftAngle(), 0.f);  // standing still: no angle
}

// Top speed is either where drag and rolling resistance eat the power, or
// the rev limiter in top gear: both must come out as predicted.
TEST(Car, FullThrottleReachesThePredictedTopSpeed) {
  CarParams dragLimited;
  CarParams revLimited;
  // A larger ratio turns the engine faster at the same road speed, so the limiter in top gear is
  // reached before drag balances the power.
  revLimited.finalDrive = 5.2f;
  for (const CarParams& params : {dragLimited, revLimited}) {
    CarParams c = params;
    c.TCS = true;  // a straight launch, not a smoky one
    Proving p(c);
    float predicted = PredictTopSpeed(c);
    float top = 0;
    int topGear = 0;
    // The 9000 m of slab ahead allow an average of 75 m/s over these 120 s; a faster set of
    // parameters would need a longer slab.
    for (float t = 0; t < 120.f; t += kDt) {
      p.car->input.gas = 1;
      p.car->input.steer = HoldStraight(*p.car);
      p.Step();
      top = std::max(top, p.car->forwardSpeed());
      topGear = std::max(topGear, p.car->gear());
    }
    SCOPED_TRACE(c.finalDrive);
    EXPECT_GT(predicted, 40.f);
    EXPECT_NEAR(top, predicted, 0.05f * predicted);
    // Forward gears count from 1, so the highest number seen equals the number of ratios.
    EXPECT_EQ(topGear, static_cast<int>(c.gearRatios.size()));
    EXPECT_LE(p.car->engineRPM(), c.maxEngineRPM + 150.f);
  }
  EXPECT_LT(PredictTopSpeed(revLimited), PredictTopSpeed(dragLimited));
}

TEST(Car, HandbrakeInATurnAtSixtyThrowsItSideways) {
  Proving p;
  p.ReachSpeed(60.f);
  // ReachSpeed can time out, and a slide begun too slowly would say nothing about the handbrake.
  ASSERT_GE(p.car->kmh(), 60.f);
  float peak = 0;
  bool rearLocked = false;
  for (float t = 0; t < 2.f; t += kDt) {
    p.car->input.steer = 0.6f;
    // The handbrake is on for the first 0.8 s. Locking is sampled only after 0.2 s, which gives
    // the wheels time to stop, and one step with both rear wheels at exactly zero is enough.
    p.car->input.handbrake = t < 0.8f ? 1.f : 0.f;
    p.car->input.gas = 0.3f;
    p.Step();
    peak = std::max(peak, std::fabs(p.car->driftAngle()));
    if (t > 0.2f && t < 0.8f)
      rearLocked |= p.car->wheels()[kRL].angularVelocity == 0 && p.car->wheels()[kRR].angularVelocity == 0;
  }
  EXPECT_GT(peak, 0.5f);
  EXPECT_TRUE(rearLocked);
}

TEST(Car, DriftAngleIsSignedTowardsTheSlide) {
  Proving p;
  p.Run(1.f);
  p.world.SetLinearVelocity(p.car->body(), {5, 0, 5});  // moving forward and to the right
  p.Step();
  // Equal forward and rightward speeds make 45 degrees; the tolerance covers what changes in the
  // one step that refreshes the angle.
  EXPECT_NEAR(p.car->driftAngle(), kPi / 4, 0.05f);
  // The speed is about 0.71 m/s. Its direction would be 45 degrees to the left, so a result of
  // zero can only come from the speed threshold.
  p.world.SetLinearVelocity(p.car->body(), {-0.5f, 0, 0.5f});  // under 1 m/s: no angle
  p.Step();
  EXPECT_EQ(p.car->driftAngle(), 0.f);
}

TEST(Car, BrakeAtAStandstillBacksUpInReverse) {
  Proving p;
  p.Run(1.f);
  Dashboard dash;
  VehicleSettings settings;
  // Held from a standstill, the brake pedal selects gear -1 and drives the car backwards.
  p.car->input.brake = 1;
  p.Run(2.f);
  dash.Update(*p.car, settings);
  EXPECT_EQ(p.car->gear(), -1);
  EXPECT_EQ(dash.direction, -1);
  EXPECT_LT(p.car->forwardSpeed(), -2.f);
  // Throttle stops it, then drives forward again.
  p.car->input = {};
  p.car->input.gas = 1;
  p.Run(3.f);
  dash.Update(*p.car, settings);
  EXPECT_EQ(dash.direction, 1);
  EXPECT_GT(p.car->forwardSpeed(), 2.f);
}

TEST(Car, DriveLayoutDecidesWhichWheelsPush) {
  struct Case {
    DriveLayout layout;
    bool front, rear;
  };
  const Case cases[] = {{DriveLayout::FR, false, true}, {DriveLayout::MR, false, true}, {DriveLayout::RR, false, true},
                        {DriveLayout::FF, true, false}, {DriveLayout::_4WD, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DriveLayoutName(c.layout));
    CarParams params;
    params.driveLayout = c.layout;
    Proving p(params);
    p.Run(1.f);
    p.car->input.gas = 0.5f;
    p.Run(1.f);
    const auto& w = p.car->wheels();
    // Comparing booleans checks both ways: driven wheels must get torque and the others must not.
    // The force checks use 50 instead of 0 to leave room for small forces on a wheel that only
    // rolls.
    EXPECT_EQ(w[kFL].driveTorque > 0, c.front);
    EXPECT_EQ(w[kFR].driveTorque > 0, c.front);
    EXPECT_EQ(w[kRL].driveTorque > 0, c.rear);
    EXPECT_EQ(w[kRR].driveTorque > 0, c.rear);
    EXPECT_EQ(w[kFL].longitudinalForce > 50.f, c.front);
    EXPECT_EQ(w[kRL].longitudinalForce > 50.f, c.rear);
    EXPECT_GT(p.car->forwardSpeed(), 2.f);
  }
  EXPECT_STREQ(DriveLayoutName(DriveLayout::_4WD), "4WD");
}

TEST(Car, AbsKeepsTheWheelsTurningUnderFullBrakes) {
  for (bool abs : {true, false}) {
    SCOPED_TRACE(abs ? "ABS" : "no ABS");
    CarParams params;
    params.ABS = abs;
    Proving p(params);
    p.ReachSpeed(100.f);
    int lockedSteps = 0, steps = 0;
    // Even at 1 g, 1.5 s takes only about 15 m/s off the initial 27.8, so the car is still moving
    // and a wheel at zero is locked, not parked. Of roughly 180 steps, fewer than 60 may be locked
    // with ABS and more than 120 must be without it.
    for (float t = 0; t < 1.5f; t += kDt, ++steps) {
      p.car->input.brake = 1;
      p.Step();
      lockedSteps += p.car->wheels()[kFL].angularVelocity == 0;
    }
    if (abs) {
      EXPECT_LT(lockedSteps, steps / 3);
      EXPECT_TRUE(p.car->absActive() || lockedSteps > 0 || p.car->wheels()[kFL].slipRatio > -0.2f);
    } else {
      EXPECT_GT(lockedSteps, steps * 2 / 3);
    }
  }
}

TEST(Car, TractionControlTamesWheelspin) {
  // Indexed by the flag: slip[0] is without traction control, slip[1] with it.
  float slip[2];
  for (bool tcs : {false, true}) {
    CarParams params;
    params.TCS = tcs;
    Proving p(params);
    p.Run(1.f);
    float sum = 0;
    int n = 0;
    for (float t = 0; t < 2.f; t += kDt) {
      p.car->input.gas = 1;
      p.Step();
      // The first half second is left out so that the launch itself does not weigh on the average.
      if (t > 0.5f) {
        sum += p.car->wheels()[kRL].slipRatio;
        ++n;
      }
    }
    slip[tcs] = sum / n;
  }
  EXPECT_GT(slip[false], 1.f);  // 420 N*m in first gear lights the tyres up
  EXPECT_LT(slip[true], 0.3f);
}

TEST(Car, StabilityControlCatchesASpin) {
  float worst[2];
  for (bool esp : {false, true}) {
    CarParams params;
    params.ESP = esp;
    Proving p(params);
    p.ReachSpeed(90.f);
    float peak = 0;
    for (float t = 0; t < 3.f; t += kDt) {
      // A handbrake stab at speed, then throttle with a little lock: a spin
      // unless something catches it.
      bool stab = t < 0.4f;
      p.car->input.steer = stab ? 1.f : 0.3f;
      p.car->input.handbrake = stab ? 1.f : 0.f;
      p.car->input.gas = stab ? 0.5f : 0.7f;
      p.Step();
      peak = std::max(peak, std::fabs(p.car->driftAngle()));
    }
    worst[esp] = peak;
  }
  // 1.5 rad is about 86 degrees, nearly broadside; 0.6 rad is about 34, a slide that was caught.
  EXPECT_GT(worst[false], 1.5f);
  EXPECT_LT(worst[true], 0.6f);
}

TEST(Car, SteeringLockNarrowsWithSpeed) {
  CarParams params;
  Proving p(params);
  p.Run(1.f);
  p.car->input.steer = 1;
  p.Run(0.5f);
  EXPECT_NEAR(p.car->wheels()[kFL].steerAngle, params.maxSteerAngleDeg * kDeg2Rad, 1e-3f);
  EXPECT_EQ(p.car->wheels()[kRL].steerAngle, 0.f);
  p.car->input.steer = 0;
  p.Run(0.5f);
  // Going 20 km/h past the reference speed puts the car well inside the range where the narrow
  // lock applies.
  p.ReachSpeed(params.highSpeedSteerAngleAtKmh + 20.f);
  p.car->input.steer = -0.5f;
  // Twelve steps are 0.1 s: time for the wheels to reach the new angle while the speed hardly
  // changes.
  p.Step(12);
  EXPECT_NEAR(p.car->wheels()[kFR].steerAngle, -0.5f * params.highSpeedSteerAngleDeg * kDeg2Rad, 0.02f);
}

TEST(Car, RevLimiterHoldsAFreeSpinningEngine) {
  // Lifted off the ground, the driven wheels have nothing to push against.
  Proving p({}, {0, 30, -4000});
  p.world.SetUseGravity(p.car->body(), false);
  p.car->input.gas = 1;
  float peak = 0;
  for (float t = 0; t < 3.f; t += kDt) {
    p.Step();
    peak = std::max(peak, p.car->engineRPM());
  }
  EXPECT_FALSE(p.car->anyWheelGrounded());
  // The lower bound proves that the engine got up to the limiter at all; without it an engine that
  // never revved would pass.
  EXPECT_GT(peak, p.car->params.maxEngineRPM - 300.f);
  EXPECT_LT(peak, p.car->params.maxEngineRPM + 150.f);
}

TEST(Car, EngineAndControlFlagsGateTheDrive) {
  CarParams params;
  params.autoStartEngine = false;
  Proving p(params);
  p.Run(1.f);
  p.car->KillEngine();
  p.car->input.gas = 1;
  p.Run(1.f);
  EXPECT_LT(p.car->speed(), 0.05f);
  EXPECT_EQ(p.car->engineRPM(), 0.f);

  p.car->StartEngine();
  EXPECT_TRUE(p.car->engineStarting);
  // The two runs add up to 1.1 times the start time, so the first check falls halfway through
  // starting and the second just after it.
  p.Run(params.engineStartTime * 0.5f);
  EXPECT_FALSE(p.car->engineRunning);
  p.Run(params.engineStartTime * 0.6f);
  EXPECT_TRUE(p.car->engineRunning);
  EXPECT_FALSE(p.car->engineStarting);

  // Held at the start line: throttle does nothing and the brakes hold.
  p.car->Teleport({0, 0.05f, -4000}, Quat{});
  // The engine is running by now, so the standstill below comes from canControl alone.
  p.car->canControl = false;
  p.car->input.gas = 1;
  p.Run(2.f);
  EXPECT_LT(p.car->speed(), 0.05f);
  p.car->canControl = true;
  p.Run(1.f);
  EXPECT_GT(p.car->forwardSpeed(), 2.f);
}

TEST(Car, BoostAddsPush) {
  float speed[2];
  for (int boost : {0, 1}) {
    CarParams params;
    // Keeps the extra push from being lost in wheelspin, which would blur the comparison.
    params.TCS = true;
    Proving p(params);
    p.ReachSpeed(80.f);
    bool boosting = false;
    for (float t = 0; t < 3.f; t += kDt) {
      p.car->input.gas = 1;
      p.car->input.boost = static_cast<float>(boost);
      p.Step();
      boosting |= p.car->boosting();
    }
    EXPECT_EQ(boosting, boost == 1);
    speed[boost] = p.car->kmh();
  }
  EXPECT_GT(speed[1], speed[0] + 5.f);
}

TEST(Car, HittingAWallRaisesACollisionWithImpulse) {
  Proving p;
  BodyDesc d;
  d.type = BodyType::Static;
  // The near face is at z = -3940.5, about 60 m of run-up from the start.
  d.position = {0, 1, -3940};
  BodyId wall = p.world.CreateBody(d);
  ColliderDesc c;
  c.halfExtents = {10, 1, 0.5f};
  p.world.AddCollider(wall, c);
  bool hit = false;
  for (float t = 0; t < 20.f && !hit; t += kDt) {
    p.car->input.gas = 0.6f;
    p.Step();
    for (const auto& e : p.world.collisionEvents()) {
      if (e.kind != CollisionEvent::Kind::Enter) continue;
      // The car may be either body of the pair. Flipping puts it in bodyA, so the signs of normal
      // and velocity below read from the car's side; an event without the car fails the next check
      // both ways.
      CollisionEvent mine = e.bodyA == p.car->body() ? e : e.Flipped();
      if (mine.bodyA != p.car->body() || mine.bodyB != wall) continue;
      hit = true;
      EXPECT_GT(mine.impulseMagnitude(), 0.f);
      ASSERT_GT(mine.contactCount, 0);
      EXPECT_LT(mine.contacts[0].normal.z, -0.9f);  // pushes the car back
      EXPECT_GT(mine.relativeVelocity.z, 5.f);
    }
  }
  EXPECT_TRUE(hit);
}

// A low body (its box 11 cm off the road, as the catalogue's lowest cars) driven over a 16 cm
// kerb strip towards a wall: the body box alone snags on the kerb, the collider lifted to the
// wheel centres rides over it and still meets the wall.
TEST(Car, ALiftedColliderRidesOverAKerbButStillMeetsAWall) {
  CarParams low;
  low.chassisHalfExtents = {0.88f, 0.36f, 2.2f};
  low.chassisCenter = {0.f, 0.11f + 0.36f, 0.f};
  struct Case {
    float lift;
    bool kerbHit;
  };
  for (const Case& k : {Case{0.f, true}, Case{0.24f, false}}) {
    SCOPED_TRACE(k.lift);
    CarParams params = low;
    params.chassisColliderLift = k.lift;
    Proving p(params);
    auto addBox = [&](Vec3 at, Vec3 half) {
      BodyDesc d;
      d.type = BodyType::Static;
      d.position = at;
      BodyId b = p.world.CreateBody(d);
      ColliderDesc c;
      c.halfExtents = half;
      p.world.AddCollider(b, c);
      return b;
    };
    // The kerb's top is at 0.16 m. With no lift the box bottom is at 0.11 m and hits it; lifted by
    // 0.24 m it is at 0.35 m and clears it.
    BodyId kerb = addBox({0, 0.08f, -3985}, {10, 0.08f, 0.4f});
    BodyId wall = addBox({0, 1, -3950}, {10, 1, 0.5f});
    bool kerbHit = false, wallHit = false;
    for (float t = 0; t < 20.f && !wallHit; t += kDt) {
      p.car->input.gas = 0.5f;
      p.car->input.steer = HoldStraight(*p.car);
      p.Step();
      for (const auto& e : p.world.collisionEvents()) {
        if (e.kind != CollisionEvent::Kind::Enter) continue;
        CollisionEvent mine = e.bodyA == p.car->body() ? e : e.Flipped();
        if (mine.bodyA != p.car->body()) continue;
        kerbHit |= mine.bodyB == kerb;
        wallHit |= mine.bodyB == wall;
      }
    }
    EXPECT_EQ(kerbHit, k.kerbHit);
    // A car that snags on the kerb may never get to the wall, so the wall is only required of the
    // lifted one.
    if (!k.kerbHit) EXPECT_TRUE(wallHit);
    // The top of the box, what the camera frames and the inertia, stay the body's.
    Vec3 half = ChassisColliderHalfExtents(params), centre = ChassisColliderCenter(params);
    EXPECT_NEAR(centre.y + half.y, low.chassisCenter.y + low.chassisHalfExtents.y, 1e-5f);
    // Only the bottom moves: with a lift of 0.24 the box spans 0.35 to 0.83 m, which makes its
    // half height 0.24 and its centre 0.59.
    EXPECT_NEAR(centre.y - half.y, 0.11f + k.lift, 1e-5f);
  }
}

TEST(Car, DrivingThroughATriggerEntersThenExits) {
  Proving p;
  BodyDesc d;
  d.type = BodyType::Static;
  BodyId gateBody = p.world.CreateBody(d);
  ColliderDesc gate;
  gate.halfExtents = {8, 2.5f, 0.5f};
  // The offset is in the collider, while the body stays at its default position.
  gate.center = {0, 2, -3950};
  gate.isTrigger = true;
  ColliderId trigger = p.world.AddCollider(gateBody, gate);
  std::vector<TriggerEvent::Kind> seen;
  for (float t = 0; t < 15.f; t += kDt) {
    p.car->input.gas = 0.5f;
    p.Step();
    for (const auto& e : p.world.triggerEvents())
      if (e.trigger == trigger && e.otherBody == p.car->body()) seen.push_back(e.kind);
  }
  // The whole list is compared, so a repeated Enter while the car is still inside would fail as
  // well.
  EXPECT_EQ(seen, (std::vector<TriggerEvent::Kind>{TriggerEvent::Kind::Enter, TriggerEvent::Kind::Exit}));
  EXPECT_GT(p.car->position().z, -3940.f);
}

}  // namespace
}  // namespace engine

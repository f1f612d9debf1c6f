// The feel of the default car under a player's keys: ramps, the key
// steering limit, a straight launch, and slides a scripted player can hold
// with countersteer and throttle and then straighten out of. Keys go through
// DriveFeel exactly as VehicleDriver feeds it at each fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/vehicle/car.h"
#include "platform/vehicle/components/drive_feel.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 120.f;

// A wide flat asphalt slab with the default car on it, nose along +Z.
struct Proving {
  PhysicsWorld world;
  std::unique_ptr<Car> car;
  DriveFeel feel;

  Proving() {
    BodyDesc d;
    d.type = BodyType::Static;
    d.position = {0, -1, 0};
    BodyId ground = world.CreateBody(d);
    ColliderDesc c;
    c.halfExtents = {3000, 1, 5000};
    c.material = 1;  // asphalt
    world.AddCollider(ground, c);
    car = std::make_unique<Car>(world, CarParams{}, Vec3{0, 0.3f, -4000}, Quat{});
    Run(1.f);  // settle on the springs
  }
  void Step() {
    car->FixedUpdate(kDt);
    world.Step(kDt);
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kDt) Step();
  }
  void Keys(const KeyState& k) {
    car->input = feel.Keys(k, car.get(), kDt);
    Step();
  }
  float headingDeg() const {
    Vec3 f = car->forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
  float yawRate() const { return std::fabs(car->angularVelocity().y); }
  float driftDeg() const { return car->driftAngle() * kRad2Deg; }
  // Up to `kmh` on raw input, holding the nose straight.
  void ReachSpeed(float kmh) {
    for (float t = 0; t < 30.f && car->kmh() < kmh; t += kDt) {
      Vec3 f = car->forward();
      car->input.gas = 1;
      car->input.steer = std::clamp(-2.f * std::atan2(f.x, f.z), -1.f, 1.f);
      Step();
    }
    car->input = {};
  }
};

TEST(DriveFeel, KeysRampWhileSticksKeepTheirValue) {
  DriveFeel f;
  KeyState k;
  auto hold = [&](float seconds) {
    VehicleInput in;
    for (int i = 0; i < std::lround(seconds / kDt); ++i) in = f.Keys(k, nullptr, kDt);
    return in;
  };
  k.right = k.up = true;
  VehicleInput in = hold(0.2f);
  EXPECT_NEAR(in.steer, 0.2f * f.steerInRate, 0.02f);
  EXPECT_NEAR(in.gas, 0.2f * f.throttleRiseRate, 0.02f);
  in = hold(0.3f);
  EXPECT_FLOAT_EQ(in.steer, 1.f);
  EXPECT_FLOAT_EQ(in.gas, 1.f);
  k = {};
  k.left = true;  // through centre at the return rate
  in = hold(0.1f);
  EXPECT_NEAR(in.steer, 1.f - 0.1f * f.steerReturnRate, 0.02f);
  EXPECT_NEAR(in.gas, 1.f - 0.1f * f.throttleFallRate, 0.02f);

  // Sticks and pedals pass untouched, at speed too, where keys are limited.
  Proving p;
  p.ReachSpeed(120.f);
  VehicleInput raw{0.05f, 0.37f, 0.12f, 0.f, 0.f};
  VehicleInput out = p.feel.Analog(raw, p.car.get(), kDt);
  EXPECT_EQ(out.steer, raw.steer);
  EXPECT_EQ(out.gas, raw.gas);
  EXPECT_EQ(out.brake, raw.brake);
  raw.steer = 1.f;
  EXPECT_EQ(p.feel.Analog(raw, p.car.get(), kDt).steer, 1.f);
  // At rest a light trigger is under the launch cap and passes as well.
  Proving rest;
  EXPECT_EQ(rest.feel.Analog({0, 0.3f, 0, 0, 0}, rest.car.get(), kDt).gas, 0.3f);
}

TEST(DriveFeel, KeySteeringNarrowsWithSpeedToWhatTheTyresUse) {
  // Front angle a held key reaches: the whole lock at rest, then the angle
  // of a turn at the grip limit plus the tyres' peak slip angle (8 degrees),
  // with the margin.
  struct Case {
    float kmh, minFrontDeg, maxFrontDeg;
  } cases[] = {{0, 45, 45}, {40, 20, 27}, {80, 11, 15}, {120, 9, 13}};
  float last = 90.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    Proving p;
    p.ReachSpeed(c.kmh);
    float limit = p.feel.KeySteerLimit(*p.car);
    EXPECT_GE(limit, p.feel.steerLimitFloor);
    EXPECT_LE(limit, 1.f);
    float front = limit * p.car->steerLock() * kRad2Deg;
    EXPECT_LE(front, last);
    EXPECT_GE(front, c.minFrontDeg - 0.5f);
    EXPECT_LE(front, c.maxFrontDeg + 0.5f);
    last = front;
  }
}

// Full throttle from rest, no steering, and a small yaw nudge half a second
// in (a kerb, a seam) once the throttle is down: the raw input lights the rear tyres and the nudge grows
// into a spin; through the keys, or a floored trigger, the launch help keeps
// the car pointing.
TEST(DriveFeel, FullThrottleFromRestLaunchesStraight) {
  for (bool gamepad : {false, true}) {
    for (float nudge : {0.f, 0.05f, -0.1f}) {
      SCOPED_TRACE(testing::Message() << (gamepad ? "gamepad" : "keys") << ", nudge " << nudge << " rad/s");
      Proving p;
      KeyState k;
      k.up = true;
      float maxYaw = 0;
      for (float t = 0; t < 3.f; t += kDt) {
        if (std::fabs(t - 0.5f) < kDt / 2) p.world.SetAngularVelocity(p.car->body(), {0, nudge, 0});
        if (gamepad) {
          p.car->input = p.feel.Analog({0, 1, 0, 0, 0}, p.car.get(), kDt);
          p.Step();
        } else {
          p.Keys(k);
        }
        maxYaw = std::max(maxYaw, p.yawRate());
      }
      EXPECT_LT(std::fabs(p.headingDeg()), 3.f);
      EXPECT_LT(maxYaw, std::max(0.15f, std::fabs(nudge) * 1.05f));
      EXPECT_GT(p.car->kmh(), 50.f);  // the raw launch reaches about 55 km/h
    }
  }
  Proving raw;
  raw.car->input.gas = 1;
  raw.Run(0.5f);
  raw.world.SetAngularVelocity(raw.car->body(), {0, 0.05f, 0});
  raw.Run(2.5f);
  EXPECT_GT(std::fabs(raw.headingDeg()), 10.f);
}

// A scripted player throws the car in (handbrake or a power-over with the
// throttle down), then reacts every 50 ms as a person would: countersteer
// while the slide grows past 20 degrees (and always past 40, lifting too),
// let go while it shrinks, and flick back into the turn when it dies under
// 15. After 3 s they straighten (all keys up) and the car must come back to
// grip.
TEST(DriveFeel, SlidesAreHeldWithCountersteerAndThrottleThenRecover) {
  struct Case {
    const char* name;
    float kmh;
    bool handbrake;
  } cases[] = {{"handbrake at 60", 60, true}, {"handbrake at 70", 70, true}, {"handbrake at 80", 80, true},
               {"power-over at 70", 70, false}, {"power-over at 80", 80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Proving p;
    p.ReachSpeed(c.kmh);
    KeyState k;
    for (float t = 0; t < 0.5f; t += kDt) {
      k = {};
      k.left = true;
      k.up = !c.handbrake;
      k.handbrake = c.handbrake && t < 0.35f;
      p.Keys(k);
    }
    float held = 0, longest = 0, peak = 0, decide = 0, last = 0;
    int steer = 0;  // +1 countersteer, -1 back into the turn
    bool gas = true;
    for (float t = 0; t < 3.f; t += kDt) {
      float d = p.driftDeg();
      float a = std::fabs(d);
      if ((decide -= kDt) <= 0) {
        decide = 0.05f;
        bool growing = a > last;
        last = a;
        gas = a < 40.f;
        steer = a > 40.f ? 1 : a > 20.f ? (growing ? 1 : 0) : (a < 15.f && !growing ? -1 : 0);
      }
      k = {};
      k.up = gas;
      bool right = (d > 0) == (steer > 0);
      (right ? k.right : k.left) = steer != 0;
      p.Keys(k);
      a = std::fabs(p.driftDeg());
      peak = std::max(peak, a);
      held = a > 10.f ? held + kDt : 0.f;
      longest = std::max(longest, held);
    }
    EXPECT_GE(longest, 2.f);
    EXPECT_LT(peak, 80.f);  // never a spin
    ASSERT_GT(std::fabs(p.driftDeg()), 10.f) << "still sliding when the player straightens";
    float recovered = -1;
    for (float t = 0; t < 3.f; t += kDt) {
      p.Keys({});
      bool grip = std::fabs(p.driftDeg()) < 3.f && p.yawRate() < 0.1f;
      if (grip && recovered < 0) recovered = t;
      if (!grip) recovered = -1;
    }
    EXPECT_GE(recovered, 0.f);
    EXPECT_LT(recovered, 2.5f);
  }
}

}  // namespace
}  // namespace engine

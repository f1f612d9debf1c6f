// Props that fell asleep: nothing about them may change while they rest, and whatever reaches
// them (a body, a trigger, a ray, the game) must find them as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/physics/physics_world.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 120.f;

struct Scene {
  PhysicsWorld w;
  BodyId ground;
  ColliderId groundCollider, zone;
  std::vector<BodyId> crates;
  std::vector<ColliderId> crateColliders;
  std::vector<CollisionEvent> collisions;
  std::vector<TriggerEvent> triggers;

  Scene() {
    BodyDesc g;
    g.type = BodyType::Static;
    g.position = {0, -1, 0};
    ground = w.CreateBody(g);
    ColliderDesc slab;
    slab.halfExtents = {50, 1, 50};
    groundCollider = w.AddCollider(ground, slab);
    // A static trigger the crates rest in.
    BodyDesc z;
    z.type = BodyType::Static;
    z.position = {0, 1, 0};
    ColliderDesc box;
    box.halfExtents = {10, 1, 10};
    box.isTrigger = true;
    zone = w.AddCollider(w.CreateBody(z), box);
    for (int i = 0; i < 5; ++i) {
      BodyDesc d;
      d.position = {static_cast<float>(i) * 2.f, 0.3f, 0};
      BodyId b = w.CreateBody(d);
      ColliderDesc c;
      c.halfExtents = {0.3f, 0.3f, 0.3f};
      crateColliders.push_back(w.AddCollider(b, c));
      crates.push_back(b);
    }
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      w.Step(kDt);
      collisions.insert(collisions.end(), w.collisionEvents().begin(), w.collisionEvents().end());
      triggers.insert(triggers.end(), w.triggerEvents().begin(), w.triggerEvents().end());
    }
  }
  int Count(CollisionEvent::Kind kind, ColliderId a, ColliderId b) const {
    int n = 0;
    for (const auto& e : collisions)
      n += e.kind == kind && ((e.colliderA == a && e.colliderB == b) || (e.colliderA == b && e.colliderB == a));
    return n;
  }
  int Count(TriggerEvent::Kind kind, ColliderId other) const {
    int n = 0;
    for (const auto& e : triggers) n += e.kind == kind && e.trigger == zone && e.other == other;
    return n;
  }
  BodyId Ball(const Vec3& at, const Vec3& velocity) {
    BodyDesc d;
    d.position = at;
    d.mass = 5.f;
    BodyId b = w.CreateBody(d);
    ColliderDesc s;
    s.shape = ShapeType::Sphere;
    s.radius = 0.3f;
    w.AddCollider(b, s);
    w.SetLinearVelocity(b, velocity);
    return b;
  }
  void Settle() {
    Run(4.f);
    for (BodyId c : crates) ASSERT_TRUE(w.IsSleeping(c));
    collisions.clear();
    triggers.clear();
  }
};

TEST(RestingProps, RestQuietlyAndWakeWhenHit) {
  Scene s;
  s.Settle();
  const Vec3 rested = s.w.Position(s.crates[2]);
  s.Run(3.f);
  EXPECT_TRUE(s.collisions.empty());
  EXPECT_TRUE(s.triggers.empty());
  EXPECT_EQ(s.w.Position(s.crates[2]), rested);

  // A ray still meets a crate at rest, at its top face.
  RayHit hit;
  ASSERT_TRUE(s.w.Raycast({4, 3, 0}, {0, -1, 0}, 5, &hit));
  EXPECT_EQ(hit.body, s.crates[2]);
  EXPECT_NEAR(hit.distance, 3.f - 0.6f, 0.02f);

  // A ball rolled at one crate wakes it and pushes it along the ground, out of the zone.
  BodyId ball = s.Ball({4, 0.3f, -6}, {0, 0, 12});
  s.Run(3.f);
  EXPECT_FALSE(s.w.IsSleeping(s.crates[2]) && s.w.Position(s.crates[2]) == rested);
  EXPECT_GT(s.w.Position(s.crates[2]).z, 10.5f);
  int hits = 0;
  for (const auto& e : s.collisions)
    hits += e.kind == CollisionEvent::Kind::Enter && (e.bodyA == ball || e.bodyB == ball) &&
            (e.colliderA == s.crateColliders[2] || e.colliderB == s.crateColliders[2]);
  EXPECT_GE(hits, 1);
  // Woken on the ground and sliding over it, the crate never left it: no exit, no second enter.
  EXPECT_EQ(s.Count(CollisionEvent::Kind::Exit, s.crateColliders[2], s.groundCollider), 0);
  EXPECT_EQ(s.Count(CollisionEvent::Kind::Enter, s.crateColliders[2], s.groundCollider), 0);
  EXPECT_EQ(s.Count(TriggerEvent::Kind::Exit, s.crateColliders[2]), 1);
  // The crates the ball missed did not stir.
  EXPECT_TRUE(s.w.IsSleeping(s.crates[0]));
  EXPECT_EQ(s.Count(TriggerEvent::Kind::Exit, s.crateColliders[0]), 0);
}

TEST(RestingProps, GameMovingOrRemovingOneIsSeen) {
  Scene s;
  s.Settle();
  // Lifted by the game: it falls back, leaving the ground and landing again.
  s.w.SetPose(s.crates[1], {2, 3, 0}, Quat{});
  s.Run(2.f);
  EXPECT_EQ(s.Count(CollisionEvent::Kind::Exit, s.crateColliders[1], s.groundCollider), 1);
  EXPECT_EQ(s.Count(CollisionEvent::Kind::Enter, s.crateColliders[1], s.groundCollider), 1);
  EXPECT_NEAR(s.w.Position(s.crates[1]).y, 0.3f, 0.02f);

  // Pushed by a force: it wakes and slides.
  s.w.AddForce(s.crates[3], {0, 0, 300}, ForceMode::Impulse);
  s.Run(0.5f);
  EXPECT_GT(s.w.Position(s.crates[3]).z, 1.f);

  // Destroyed at rest; the ground under the rest goes too. Nothing is reported for either.
  s.collisions.clear();
  s.w.DestroyBody(s.crates[4]);
  s.Run(2.f);
  s.w.DestroyBody(s.ground);
  s.Run(0.1f);
  EXPECT_FALSE(s.w.IsValid(s.crates[4]));
  for (const auto& e : s.collisions) EXPECT_NE(e.kind, CollisionEvent::Kind::Exit);
}

TEST(RestingProps, MovingTriggerAndKinematicReachThem) {
  Scene s;
  s.Settle();
  // A sensor carried over the crates sees each one enter and leave.
  BodyDesc d;
  d.position = {-3, 0.65f, 0};  // clear of the ground, low enough to take in the crates' tops
  d.useGravity = false;
  BodyId carrier = s.w.CreateBody(d);
  ColliderDesc solid;
  solid.shape = ShapeType::Sphere;
  solid.radius = 0.1f;
  solid.center = {0, 3, 0};  // high above the crates
  s.w.AddCollider(carrier, solid);
  ColliderDesc sensor;
  sensor.halfExtents = {0.5f, 0.5f, 0.5f};
  sensor.isTrigger = true;
  ColliderId eye = s.w.AddCollider(carrier, sensor);
  s.w.SetLinearVelocity(carrier, {4, 0, 0});
  int enters = 0, exits = 0;
  for (int i = 0; i < 600; ++i) {
    s.w.Step(kDt);
    for (const auto& e : s.w.triggerEvents())
      if (e.trigger == eye) (e.kind == TriggerEvent::Kind::Enter ? enters : exits)++;
  }
  EXPECT_EQ(enters, 5);
  EXPECT_EQ(exits, 5);

  // A kinematic paddle sweeping through pushes the crate it meets.
  BodyDesc k;
  k.type = BodyType::Kinematic;
  k.position = {6, 0.3f, -3};
  BodyId paddle = s.w.CreateBody(k);
  ColliderDesc blade;
  blade.halfExtents = {0.5f, 0.3f, 0.1f};
  s.w.AddCollider(paddle, blade);
  for (int i = 1; i <= 240; ++i) {
    s.w.MoveKinematic(paddle, {6, 0.3f, -3 + i * 0.025f}, Quat{});
    s.w.Step(kDt);
  }
  EXPECT_GT(s.w.Position(s.crates[3]).z, 2.f);
}

TEST(RestingProps, SameRunTwiceGivesTheSameBits) {
  auto run = [] {
    Scene s;
    s.Run(4.f);
    s.Ball({4, 0.3f, -6}, {0, 0, 12});
    s.Ball({-2, 0.3f, 1}, {8, 0, 0});
    s.Run(4.f);
    std::vector<uint32_t> bits;
    for (BodyId c : s.crates) {
      Vec3 p = s.w.Position(c);
      uint32_t b[3];
      std::memcpy(b, &p, sizeof b);
      bits.insert(bits.end(), b, b + 3);
    }
    return bits;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace engine

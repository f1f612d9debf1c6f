/*
 * Checks which collision and trigger events the physics world reports, and what they carry. Each
 * test builds a small world, steps it at a fixed rate and reads the events of every step, since
 * the lists describe the latest Step. DispatchEvents passes the same events to a listener and
 * leaves the lists readable, so the first two tests compare both routes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/physics_world.h"

namespace engine {
namespace {

// At this step, the 240-step loops below cover two seconds.
constexpr float kDt = 1.f / 120.f;

// Keeps only the kind and order of the callbacks; bodies, colliders and contacts are checked
// through the world's event lists.
struct Recorder : ContactListener {
  std::vector<std::string> log;
  void OnCollisionEnter(const CollisionEvent&) override { log.push_back("collision enter"); }
  void OnCollisionExit(const CollisionEvent&) override { log.push_back("collision exit"); }
  void OnTriggerEnter(const TriggerEvent&) override { log.push_back("trigger enter"); }
  void OnTriggerExit(const TriggerEvent&) override { log.push_back("trigger exit"); }
};

BodyId Ground(PhysicsWorld& w) {
  BodyDesc d;
  d.type = BodyType::Static;
  // Centred at -1 with a half height of 1, the slab has its top at y = 0, where the contact point
  // is expected.
  d.position = {0, -1, 0};
  d.userData = 77;
  BodyId g = w.CreateBody(d);
  ColliderDesc c;
  c.halfExtents = {20, 1, 20};
  w.AddCollider(g, c);
  return g;
}

TEST(PhysicsEvents, LandingReportsContactNormalAndImpulse) {
  PhysicsWorld w;
  BodyId ground = Ground(w);
  BodyDesc d;
  d.position = {0, 5, 0};
  d.mass = 2.f;
  d.userData = 42;
  BodyId ball = w.CreateBody(d);
  ColliderDesc s;
  s.shape = ShapeType::Sphere;
  s.radius = 0.5f;
  w.AddCollider(ball, s);

  Recorder rec;
  std::vector<CollisionEvent> enters;
  float impactSpeed = 0;
  for (int i = 0; i < 240; ++i) {
    // Read before the step, because the step that reports the landing has already stopped the
    // ball.
    float vy = w.LinearVelocity(ball).y;
    w.Step(kDt);
    w.DispatchEvents(rec);
    for (const auto& e : w.collisionEvents()) {
      if (e.kind != CollisionEvent::Kind::Enter) continue;
      // The pair may come in either order. Flipping puts the ball first, so the normal and the
      // impulse read as acting on the ball.
      enters.push_back(e.bodyA == ball ? e : e.Flipped());
      impactSpeed = -vy;
    }
  }
  // Resting on the ground must not report further enters, and the checks below need the element to
  // exist.
  ASSERT_EQ(enters.size(), 1u);
  const CollisionEvent& e = enters[0];
  EXPECT_EQ(e.bodyA, ball);
  EXPECT_EQ(e.bodyB, ground);
  EXPECT_EQ(e.userDataA, 42u);
  EXPECT_EQ(e.userDataB, 77u);
  ASSERT_GE(e.contactCount, 1);
  EXPECT_GT(e.contacts[0].normal.y, 0.99f);  // pushes the ball up, out of the ground
  EXPECT_NEAR(e.contacts[0].point.y, 0.f, 0.05f);
  // The check after this one allows a quarter either way: a landing at 9 m/s should give about 18,
  // with 4.5 of slack.
  EXPECT_GT(e.impulse.y, 0.f);
  // No bounce: the impulse stops the ball, m * v.
  EXPECT_NEAR(e.impulseMagnitude(), 2.f * impactSpeed, 0.25f * 2.f * impactSpeed);
  EXPECT_LT(e.relativeVelocity.y, -5.f);

  // Lifting it off ends the contact.
  w.SetPose(ball, {0, 3, 0}, Quat{});
  // The exit is found by the step after the move, so the world must be stepped and dispatched once
  // more.
  w.Step(kDt);
  w.DispatchEvents(rec);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"collision enter", "collision exit"}));
}

TEST(PhysicsEvents, BodyPassingThroughTriggerEntersThenExits) {
  PhysicsWorld w;
  // Without gravity the mover keeps a straight line through the gate.
  w.SetGravity({0, 0, 0});
  BodyDesc gate;
  gate.type = BodyType::Static;
  gate.position = {0, 0, 10};
  BodyId gateBody = w.CreateBody(gate);
  ColliderDesc box;
  // The box spans z 9.5 to 10.5, so a sphere of radius 0.5 touches it while its centre is between
  // 9 and 11.
  box.halfExtents = {3, 3, 0.5f};
  box.isTrigger = true;
  box.userData = 5;
  ColliderId trigger = w.AddCollider(gateBody, box);

  // A static box inside the trigger never reports: level geometry is not a visitor.
  BodyDesc rock;
  rock.type = BodyType::Static;
  rock.position = {2, 0, 10};
  ColliderDesc small;
  small.halfExtents = {0.2f, 0.2f, 0.2f};
  w.AddCollider(w.CreateBody(rock), small);

  BodyDesc d;
  BodyId mover = w.CreateBody(d);
  ColliderDesc s;
  s.shape = ShapeType::Sphere;
  s.radius = 0.5f;
  s.userData = 9;
  ColliderId moverCollider = w.AddCollider(mover, s);
  w.SetLinearVelocity(mover, {0, 0, 10});

  Recorder rec;
  std::vector<TriggerEvent> events;
  for (int i = 0; i < 240; ++i) {
    w.Step(kDt);
    w.DispatchEvents(rec);
    for (const auto& e : w.triggerEvents()) events.push_back(e);
  }
  // At 10 m/s the sphere overlaps the trigger for about 24 steps, yet only the first contact and
  // the parting are reported.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, TriggerEvent::Kind::Enter);
  EXPECT_EQ(events[1].kind, TriggerEvent::Kind::Exit);
  // The trigger and its visitor keep their roles in both events: user data 5 comes from the gate's
  // collider, 9 from the mover's.
  for (const auto& e : events) {
    EXPECT_EQ(e.trigger, trigger);
    EXPECT_EQ(e.other, moverCollider);
    EXPECT_EQ(e.otherBody, mover);
    EXPECT_EQ(e.triggerUserData, 5u);
    EXPECT_EQ(e.otherUserData, 9u);
  }
  EXPECT_EQ(rec.log, (std::vector<std::string>{"trigger enter", "trigger exit"}));
  EXPECT_TRUE(w.collisionEvents().empty());
  EXPECT_GT(w.Position(mover).z, 20.f);  // triggers never push
}

TEST(PhysicsEvents, TriggerRidingOnABodyFollowsIt) {
  PhysicsWorld w;
  w.SetGravity({0, 0, 0});
  BodyDesc d;
  BodyId carrier = w.CreateBody(d);
  ColliderDesc solid;
  solid.halfExtents = {0.5f, 0.5f, 0.5f};
  w.AddCollider(carrier, solid);
  ColliderDesc sensor;
  sensor.halfExtents = {0.5f, 0.5f, 0.5f};
  sensor.center = {0, 0, 3};  // reaches ahead of the body
  sensor.isTrigger = true;
  ColliderId ahead = w.AddCollider(carrier, sensor);

  BodyDesc post;
  post.type = BodyType::Static;
  post.position = {0, 0, 10};
  ColliderDesc p;
  p.halfExtents = {0.2f, 2, 0.2f};
  // The post is static but the trigger's body moves, so this pair does report, unlike the static
  // box in a static trigger above.
  ColliderId postCollider = w.AddCollider(w.CreateBody(post), p);

  w.SetLinearVelocity(carrier, {0, 0, 4});
  // Negative means not met yet, and the loop stops at the first enter. The expected place is 10 -
  // 0.2 - 3.5 = 6.3; at 4 m/s one step covers about 0.033 m, so the tolerance of 0.1 is some three
  // steps.
  float enteredAt = -1;
  for (int i = 0; i < 240 && enteredAt < 0; ++i) {
    w.Step(kDt);
    for (const auto& e : w.triggerEvents())
      if (e.trigger == ahead && e.other == postCollider && e.kind == TriggerEvent::Kind::Enter)
        enteredAt = w.Position(carrier).z;
  }
  // The sensor's front (3.5 m ahead of the body) meets the post's back face.
  EXPECT_NEAR(enteredAt, 10.f - 0.2f - 3.5f, 0.1f);
}

}  // namespace
}  // namespace engine

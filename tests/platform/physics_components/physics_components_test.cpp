// The physics as components: bodies made from scene data, the fixed step
// moving transforms, callbacks reaching the objects involved, raycasts,
// visibility, and bodies that never outlive their components.
#include <cmath>

#include "physics_fixture.h"
#include "platform/core/time.h"
#include "support/log_capture.h"

namespace phystest {
namespace {

TEST_F(PhysicsTest, BodiesFallRestAndWriteBackTheirTransforms) {
  Physics::IgnoreLayerCollision(0, 9);
  load(std::string(kFloor) + R"(,
    {"name": "Box", "transform": {"position": [0, 3, 0], "rotation": [0, 30, 0]},
     "components": [{"type": "Rigidbody", "mass": 20}, {"type": "BoxCollider"}]},
    {"name": "Ghost", "layer": 9, "transform": {"position": [3, 3, 0]},
     "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
  h.seconds(3);
  Transform& box = h.get("Box").transform();
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box.eulerAngles().y, 30.f, 0.5f);
  auto* rb = get<Rigidbody>("Box");
  EXPECT_LT(rb->velocity().length(), 0.05f);
  EXPECT_NEAR(Vec3::Distance(rb->position(), box.position()), 0.f, 1e-4f);
  EXPECT_FLOAT_EQ(Physics::world().Mass(rb->body()), 20.f);
  // Layer 9 ignores the floor's layer and falls through it.
  EXPECT_LT(h.get("Ghost").transform().position().y, -20.f);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 0));
}

TEST_F(PhysicsTest, CollisionEnterReachesBothSidesOnceWithTheImpulse) {
  // The ball's shape sits on a child: both the child and the rigid body's
  // object hear the contact, and the floor sees the rigid body's object.
  load(std::string(kFloor) + R"(,
    {"name": "Ball", "transform": {"position": [0, 2, 0]},
     "components": [{"type": "Rigidbody", "mass": 2}, {"type": "Probe"}],
     "children": [{"name": "Shell", "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "Probe"}]}]})");
  h.seconds(2);
  Probe& ball = probe("Ball");
  Probe& shell = probe("Ball/Shell");
  Probe& floor = probe("Floor");
  ASSERT_EQ(ball.log, std::vector<std::string>{"hit:Floor"});
  EXPECT_EQ(shell.log, std::vector<std::string>{"hit:Floor"});
  ASSERT_EQ(floor.log, std::vector<std::string>{"hit:Ball"});

  // Ball side: pushed up, out of the floor, by what the floor gave it.
  EXPECT_GT(ball.impulse.y, 0.5f);
  EXPECT_GT(ball.normal.y, 0.9f);
  EXPECT_LT(ball.relativeVelocity.y, -3.f);  // falling onto it at ~6 m/s
  EXPECT_GE(ball.contacts, 1);
  EXPECT_EQ(ball.hitRigidbody.get(), nullptr);  // the floor is static
  EXPECT_EQ(ball.thisCollider.get(), get<SphereCollider>("Ball/Shell"));
  // Floor side: the mirror image.
  EXPECT_LT(floor.impulse.y, -0.5f);
  EXPECT_LT(floor.normal.y, -0.9f);
  EXPECT_EQ(floor.hitRigidbody.get(), get<Rigidbody>("Ball"));
  EXPECT_EQ(floor.hitCollider.get(), get<SphereCollider>("Ball/Shell"));
  EXPECT_EQ(floor.hitObject.get(), &h.get("Ball"));
}

TEST_F(PhysicsTest, TriggerReportsEnterThenExitToBothSides) {
  load(R"({"name": "Gate", "components": [{"type": "BoxCollider", "size": [4, 0.5, 4], "isTrigger": true},
                                         {"type": "Probe"}]},
          {"name": "Ball", "transform": {"position": [0, 3, 0]},
           "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.3}, {"type": "Probe"}]})");
  h.seconds(1.5);
  EXPECT_EQ(probe("Gate").log, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(probe("Ball").log, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
  // A trigger never pushes: the ball fell freely through it.
  float t = 1.5f;
  EXPECT_NEAR(get<Rigidbody>("Ball")->velocity().y, -9.81f * t, 0.3f);
}

TEST_F(PhysicsTest, RaycastsAnswerWithCollidersByLayerAndSurface) {
  // A floor of asphalt, a wall on layer 9, a trigger in front of it, and a
  // two-triangle mesh ramp whose triangles are of two surfaces.
  load(R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]},
           "components": [{"type": "BoxCollider", "size": [40, 1, 40], "surface": 1}]},
          {"name": "Wall", "layer": 9, "transform": {"position": [0, 1, 5]},
           "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]},
          {"name": "Zone", "transform": {"position": [0, 1, 2]},
           "components": [{"type": "BoxCollider", "size": [10, 2, 1], "isTrigger": true}]},
          {"name": "Pad", "transform": {"position": [10, 1, 0]},
           "components": [{"type": "MeshCollider", "vertices": [[-1, 0, -1], [1, 0, -1], [1, 0, 1], [-1, 0, 1]],
                           "triangles": [0, 2, 1, 0, 3, 2], "surfaces": [5, 6]}]})");
  struct Case {
    const char* name;
    Vec3 origin, dir;
    uint32_t mask;
    QueryTriggers triggers;
    const char* hit;  // "" = nothing
    float distance;
    uint32_t surface;
  } cases[] = {
      {"forward to the wall", {0, 1, 0}, {0, 0, 1}, kAllLayers, QueryTriggers::Ignore, "Wall", 4.5f, 0},
      {"forward, triggers count", {0, 1, 0}, {0, 0, 1}, kAllLayers, QueryTriggers::Collide, "Zone", 1.5f, 0},
      {"forward without layer 9", {0, 1, 0}, {0, 0, 2}, kAllLayers & ~(1u << 9), QueryTriggers::Ignore, "", 0, 0},
      {"down to the floor", {0, 1, 0}, {0, -1, 0}, kAllLayers, QueryTriggers::Ignore, "Floor", 1.f, 1},
      {"down onto the mesh's first triangle", {10.5f, 3, -0.5f}, {0, -1, 0}, kAllLayers, QueryTriggers::Ignore, "Pad",
       2.f, 5},
      {"down onto its second", {9.5f, 3, 0.5f}, {0, -1, 0}, kAllLayers, QueryTriggers::Ignore, "Pad", 2.f, 6},
      {"up into the sky", {0, 1, 0}, {0, 1, 0}, kAllLayers, QueryTriggers::Ignore, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool any = Physics::Raycast(c.origin, c.dir, 100.f, hit, c.mask, c.triggers);
    ASSERT_EQ(any, std::string(c.hit) != "");
    if (!any) continue;
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.gameObject()->name, c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_EQ(hit.surface, c.surface);
    EXPECT_EQ(hit.rigidbody(), nullptr);
  }
}

TEST_F(PhysicsTest, TransformsMovedByCodeMoveTheirBodies) {
  load(R"({"name": "Post", "components": [{"type": "BoxCollider"}]},
          {"name": "Puck", "transform": {"position": [0, 10, 0]},
           "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider"}]},
          {"name": "Lift", "transform": {"position": [0, 20, 0]},
           "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]})");
  h.frame();
  // A static collider follows its transform.
  h.get("Post").transform().SetPosition({5, 0, 0});
  h.frame();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, 10.f, hit));
  EXPECT_EQ(hit.gameObject()->name, "Post");
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 5.4f));

  // A dynamic body put somewhere by code keeps going at its speed.
  auto* puck = get<Rigidbody>("Puck");
  puck->SetVelocity({0, 0, 6});
  h.frame();
  h.get("Puck").transform().SetPosition({100, 10, 0});
  h.frame();
  EXPECT_NEAR(puck->position().x, 100.f, 1e-4f);
  EXPECT_NEAR(puck->velocity().z, 6.f, 1e-3f);
  EXPECT_NEAR(h.get("Puck").transform().position().z, 6.f / 60.f, 1e-3f);

  // A kinematic body goes where MovePosition says, and its transform follows after the step.
  auto* lift = get<Rigidbody>("Lift");
  lift->MovePosition({0, 25, 0});
  EXPECT_NEAR(h.get("Lift").transform().position().y, 20.f, 1e-4f);
  h.frame();
  EXPECT_NEAR(h.get("Lift").transform().position().y, 25.f, 1e-4f);
  EXPECT_NEAR(lift->position().y, 25.f, 1e-4f);
}

TEST_F(PhysicsTest, FieldChangesApplyAtTheNextStep) {
  load(std::string(kFloor) + R"(,
    {"name": "Crate", "transform": {"position": [0, 0.5, 0]},
     "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})");
  h.seconds(0.5);
  auto* crate = get<BoxCollider>("Crate");
  auto* floor = get<BoxCollider>("Floor");
  EXPECT_NEAR(h.get("Crate").transform().position().y, 0.5f, 0.02f);

  // A bigger box stands taller.
  crate->size = {2, 2, 2};
  h.seconds(1);
  EXPECT_NEAR(h.get("Crate").transform().position().y, 1.f, 0.03f);

  // A floor turned into a trigger lets the crate fall, and reports it.
  floor->isTrigger = true;
  h.seconds(1);
  EXPECT_LT(h.get("Crate").transform().position().y, -2.f);
  EXPECT_EQ(probe("Floor").log.back(), "exit:Crate");

  // Gravity off and drag on: the fall slows to a halt.
  auto* rb = get<Rigidbody>("Crate");
  rb->useGravity = false;
  rb->drag = 5;
  h.seconds(2);
  EXPECT_LT(rb->velocity().length(), 0.01f);
}

TEST_F(PhysicsTest, VisibilityFollowsTheView) {
  load(R"({"name": "Cone", "transform": {"position": [0, 0, 10]},
           "components": [{"type": "VisibilityBounds", "size": [1, 1, 1]}, {"type": "Probe"}]},
          {"name": "Behind", "transform": {"position": [0, 0, -10]},
           "components": [{"type": "VisibilityBounds", "size": [1, 1, 1]}, {"type": "Probe"}]})");
  Physics::SetViewCamera({0, 0, 0}, Quat{}, 60.f, 16.f / 9.f);
  h.frame(3);
  Transform& cone = h.get("Cone").transform();
  EXPECT_EQ(probe("Cone").log, std::vector<std::string>{"visible"});
  EXPECT_TRUE(get<VisibilityBounds>("Cone")->isVisible());
  // Never seen: nothing to lose.
  EXPECT_TRUE(probe("Behind").log.empty());

  cone.SetPosition({0, 0, -10});
  h.frame(3);
  EXPECT_EQ(probe("Cone").log, (std::vector<std::string>{"visible", "invisible"}));
  cone.SetPosition({2, 0, 10});
  h.frame();
  EXPECT_EQ(probe("Cone").log.back(), "visible");
  // Out of the camera's layers counts as unseen.
  Physics::SetViewCamera({0, 0, 0}, Quat{}, 60.f, 16.f / 9.f, 0.3f, 1000.f, ~1u);
  h.frame();
  EXPECT_EQ(probe("Cone").log.back(), "invisible");
  // So does having no view at all.
  Physics::SetViewCamera({0, 0, 0}, Quat{}, 60.f, 16.f / 9.f);
  h.frame();
  Physics::ClearView();
  h.frame();
  EXPECT_EQ(probe("Cone").log, (std::vector<std::string>{"visible", "invisible", "visible", "invisible", "visible",
                                                         "invisible"}));
}

TEST_F(PhysicsTest, BodiesComeAndGoWithTheirComponents) {
  load(std::string(kFloor) + R"(,
    {"name": "Crate", "transform": {"position": [3, 0.5, 0]},
     "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
    {"name": "Bomb", "transform": {"position": [-3, 2, 0]},
     "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "Probe", "destroyOnHit": true}]})");
  h.frame();
  EXPECT_EQ(Physics::world().bodyCount(), 3);
  // An object that destroys itself from its own contact callback.
  h.seconds(1.5);
  EXPECT_EQ(h.find("Bomb"), nullptr);
  EXPECT_EQ(Physics::world().bodyCount(), 2);

  // A deactivated floor is gone from the world; reactivated, it is back.
  GameObject& floor = h.get("Floor");
  floor.SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.f));
  floor.SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.f));

  // Without its rigid body the crate's box is level geometry: it no longer
  // falls once the floor is gone, and a rigid body again makes it fall.
  auto* rb = get<Rigidbody>("Crate");
  rb->SetEnabled(false);
  floor.SetActive(false);
  h.seconds(0.5);
  EXPECT_NEAR(h.get("Crate").transform().position().y, 0.5f, 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, 10.f, hit));
  EXPECT_EQ(hit.rigidbody(), nullptr);
  rb->SetEnabled(true);
  h.seconds(0.5);
  EXPECT_LT(h.get("Crate").transform().position().y, -0.5f);
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, 10.f, hit));
  EXPECT_EQ(hit.rigidbody(), rb);

  // Removing a component mid-run takes its body along at the end of the frame.
  int before = Physics::world().bodyCount();
  Destroy(get<BoxCollider>("Crate"));
  h.frame();
  EXPECT_FALSE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, 10.f));
  Destroy(&h.get("Crate"));
  h.frame();
  EXPECT_EQ(Physics::world().bodyCount(), before - 1);
}

TEST_F(PhysicsTest, BadMeshDataIsReportedAndSkipped) {
  cstest::LogCapture log;
  load(R"({"name": "Broken", "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]],
                                              "triangles": [0, 1, 7]}]},
          {"name": "Moving", "components": [{"type": "Rigidbody"},
            {"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 2, 1]}]})");
  h.frame(3);
  EXPECT_TRUE(log.contains("'Broken': MeshCollider triangles[2] = 7 is outside the 3 vertices")) << log.joined();
  EXPECT_TRUE(log.contains("'Moving': a MeshCollider cannot move with a dynamic Rigidbody")) << log.joined();
  EXPECT_EQ(log.errors(), 2);  // once each, not every step
  EXPECT_FALSE(get<MeshCollider>("Broken")->inWorld());
}

}  // namespace
}  // namespace phystest

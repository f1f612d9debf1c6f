/*
 * Exercises a physics world through its public calls alone: bodies and colliders go in, the world
 * is stepped, and positions, velocities or ray hits are read back. Each test builds its own world,
 * so no state passes between them, and table-driven tests that step or reshape the world make a
 * fresh one per case. Small helpers fill in the descriptors: a body is created first and its
 * collider added to the returned id. Expected values come from plain geometry or mechanics, with
 * tolerances for what the solver leaves over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics_world.h"

namespace engine {
namespace {

constexpr float kDt = 1.f / 120.f;

// Rounds to the nearest whole number of steps, since the float quotient can land just under an
// integer and a plain cast would then drop a step. 4 s gives 480 steps.
void Simulate(PhysicsWorld& w, float seconds) {
  for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) w.Step(kDt);
}

// Takes half extents, so a floor centred at y = -1 with half height 1 has its top at y = 0, the
// level the rest heights are measured from.
BodyId StaticBox(PhysicsWorld& w, const Vec3& center, const Vec3& half, int layer = 0, uint32_t material = 0) {
  BodyDesc d;
  d.type = BodyType::Static;
  d.position = center;
  d.layer = layer;
  BodyId b = w.CreateBody(d);
  ColliderDesc c;
  c.halfExtents = half;
  c.material = material;
  w.AddCollider(b, c);
  return b;
}

// Leaves the body type at the descriptor's default, which the callers rely on to be dynamic.
BodyId Dynamic(PhysicsWorld& w, const ColliderDesc& shape, const Vec3& at, float mass = 1.f, int layer = 0) {
  BodyDesc d;
  d.position = at;
  d.mass = mass;
  d.layer = layer;
  BodyId b = w.CreateBody(d);
  w.AddCollider(b, shape);
  return b;
}

ColliderDesc Box(Vec3 half) {
  ColliderDesc c;
  c.halfExtents = half;
  return c;
}
ColliderDesc Sphere(float r) {
  ColliderDesc c;
  c.shape = ShapeType::Sphere;
  c.radius = r;
  return c;
}
ColliderDesc Capsule(float r, float h, int axis) {
  ColliderDesc c;
  c.shape = ShapeType::Capsule;
  c.radius = r;
  c.height = h;
  c.axis = axis;
  return c;
}

struct RestCase {
  const char* name;
  ColliderDesc shape;
  float restHeight;  // of the body origin above the ground, m
};

TEST(PhysicsWorld, ShapesComeToRestOnTheGround) {
  const RestCase cases[] = {
      {"box", Box({0.5f, 0.25f, 0.5f}), 0.25f},
      {"sphere", Sphere(0.4f), 0.4f},
      {"standing capsule", Capsule(0.3f, 1.6f, 1), 0.8f},
      {"lying capsule", Capsule(0.3f, 1.6f, 2), 0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    StaticBox(w, {0, -1, 0}, {50, 1, 50});
    // Starts half a metre above the rest height, so the body has to land and settle rather than
    // merely stay where it was put.
    BodyId b = Dynamic(w, c.shape, {0, c.restHeight + 0.5f, 0});
    Simulate(w, 4.f);
    EXPECT_NEAR(w.Position(b).y, c.restHeight, 0.02f);
    EXPECT_LT(w.LinearVelocity(b).length(), 0.01f);
    EXPECT_TRUE(w.IsSleeping(b));
  }
}

// The square is split along x = z: triangle 0 covers the side where z is larger, triangle 1 the
// side where x is. Grid points such as (-2, -2) fall exactly on the shared edge, so the closing
// loop asks only for a hit, not for which triangle.
TEST(PhysicsWorld, MeshColliderCarriesBodiesAndReportsTriangleSurfaces) {
  PhysicsWorld w;
  // Two triangles, one per surface, making a 20 m square at y = 0.
  const Vec3 v[] = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
  // This winding makes both normals point up: for the first triangle, edges (0, 0, 20) and (20, 0,
  // 20) have a cross product along +y. The normal check below depends on it.
  const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
  const uint32_t mats[] = {7, 9};
  MeshId mesh = w.CreateMesh(v, idx, mats);
  BodyDesc d;
  d.type = BodyType::Static;
  BodyId ground = w.CreateBody(d);
  ColliderDesc mc;
  mc.shape = ShapeType::Mesh;
  mc.mesh = mesh;
  ColliderId col = w.AddCollider(ground, mc);
  w.DestroyMesh(mesh);  // the collider keeps it alive

  BodyId ball = Dynamic(w, Sphere(0.5f), {3, 2, -3});
  Simulate(w, 3.f);
  EXPECT_NEAR(w.Position(ball).y, 0.5f, 0.02f);

  RayHit a, b;
  // The ball is passed as the body to ignore, so wherever it has rolled the answer can only come
  // from the ground.
  ASSERT_TRUE(w.Raycast({-5, 5, 5}, {0, -1, 0}, 10, &a, kAllLayers, QueryTriggers::Ignore, ball));
  ASSERT_TRUE(w.Raycast({5, 5, -5}, {0, -1, 0}, 10, &b, kAllLayers, QueryTriggers::Ignore, ball));
  EXPECT_EQ(a.collider, col);
  EXPECT_EQ(a.body, ground);
  EXPECT_NEAR(a.distance, 5.f, 1e-4f);
  EXPECT_NEAR(a.normal.y, 1.f, 1e-4f);
  EXPECT_EQ(std::make_pair(a.triangle, a.material), std::make_pair(0, 7u));
  EXPECT_EQ(std::make_pair(b.triangle, b.material), std::make_pair(1, 9u));
  // Every grid cell answers, again and again, those either side of the origin too.
  for (int pass = 0; pass < 2; ++pass)
    for (float x : {-6.f, -2.f, -0.5f, 0.5f, 2.f})
      for (float z : {-6.f, -2.f, -0.5f, 0.5f, 2.f})
        EXPECT_TRUE(w.Raycast({x, 1, z}, {0, -1, 0}, 2, nullptr)) << x << ", " << z;
}

// The ray grid over level geometry files each triangle under every cell it covers, whichever
// side of the origin the cells lie and however far apart the pieces are.
TEST(PhysicsWorld, GroundRaysFindTheirTriangleWhereverTheGeometryLies) {
  struct Case {
    const char* name;
    Vec3 first, second;  // corners of two strips of 3 m tiles
  };
  const Case cases[] = {
      {"all below zero", {-500, 0, -520}, {-530, 2, -480}},
      {"across the origin", {-14, 0, -3}, {-3, 1, -14}},
      {"all above zero", {300, 0, 310}, {340, 3, 290}},
      {"pieces far apart", {-40000, 0, 25000}, {38000, 1, -41000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    BodyDesc d;
    d.type = BodyType::Static;
    BodyId ground = w.CreateBody(d);
    constexpr int kTiles = 9;
    // Kept in the order the corners are visited, so strips[s] below matches corner s. Both strips
    // belong to one body, and triangle numbers restart at 0 in each, so only the collider id tells
    // them apart.
    std::vector<ColliderId> strips;
    for (const Vec3& corner : {c.first, c.second}) {
      // A strip along x, two triangles a tile, each its own surface.
      std::vector<Vec3> v;
      std::vector<uint32_t> idx, mats;
      for (int i = 0; i < kTiles; ++i) {
        // Must be read before the tile's vertices are appended, as it is the index of the first of
        // them. Tile 2 has k = 8 and gives triangles 8, 9, 10 and 8, 10, 11.
        const uint32_t k = static_cast<uint32_t>(v.size());
        const float x = corner.x + 3.f * static_cast<float>(i);
        v.insert(v.end(), {{x, corner.y, corner.z}, {x, corner.y, corner.z + 3}, {x + 3, corner.y, corner.z + 3},
                           {x + 3, corner.y, corner.z}});
        idx.insert(idx.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
        // Gives each triangle a surface equal to its own index, so tile 4 carries 8 and 9 and a
        // mix-up between neighbours shows in the material as well.
        mats.insert(mats.end(), {static_cast<uint32_t>(2 * i), static_cast<uint32_t>(2 * i + 1)});
      }
      ColliderDesc mc;
      mc.shape = ShapeType::Mesh;
      mc.mesh = w.CreateMesh(v, idx, mats);
      strips.push_back(w.AddCollider(ground, mc));
    }
    for (int s = 0; s < 2; ++s) {
      const Vec3 corner = s == 0 ? c.first : c.second;
      for (int i = 0; i < kTiles; ++i) {
        const float x = corner.x + 3.f * static_cast<float>(i);
        // Near the tile's upper-left and lower-right corners: one triangle each.
        for (int half = 0; half < 2; ++half) {
          // Half a metre in from the tile's edges is far more than float rounding even at x =
          // -40000, where neighbouring floats are 1/256 m apart, so the expected triangle is never
          // in doubt.
          const Vec3 at = half == 0 ? Vec3{x + 0.5f, corner.y + 1, corner.z + 2.5f}
                                    : Vec3{x + 2.5f, corner.y + 1, corner.z + 0.5f};
          RayHit hit;
          ASSERT_TRUE(w.Raycast(at, {0, -1, 0}, 2, &hit)) << s << " " << i << " " << half;
          EXPECT_EQ(hit.collider, strips[s]);
          EXPECT_EQ(hit.triangle, 2 * i + half);
          EXPECT_EQ(hit.material, static_cast<uint32_t>(2 * i + half));
          EXPECT_NEAR(hit.distance, 1.f, 1e-3f);
        }
      }
    }
    // Between the strips there is nothing.
    EXPECT_FALSE(w.Raycast({c.first.x - 50, 10, c.first.z - 50}, {0, -1, 0}, 20, nullptr));
  }
}

TEST(PhysicsWorld, LayerMatrixDecidesWhatCollides) {
  PhysicsWorld w;
  StaticBox(w, {0, -1, 0}, {50, 1, 50}, /*layer*/ 5);
  // Set as (3, 5) but read back as (5, 3): the matrix has to be symmetric.
  w.SetLayerCollision(3, 5, false);
  EXPECT_FALSE(w.LayersCollide(5, 3));
  EXPECT_TRUE(w.LayersCollide(3, 4));
  BodyId ghost = Dynamic(w, Sphere(0.5f), {0, 1, 0}, 1.f, 3);
  BodyId solid = Dynamic(w, Sphere(0.5f), {5, 1, 0}, 1.f, 4);
  Simulate(w, 1.5f);
  // The slab's underside is at y = -2, so a centre below -3 means the ball went right through.
  EXPECT_LT(w.Position(ghost).y, -3.f);
  EXPECT_NEAR(w.Position(solid).y, 0.5f, 0.02f);

  // Turning the pair off while they touch must drop the cached contact too.
  w.SetLayerCollision(4, 5, false);
  Simulate(w, 1.f);
  EXPECT_LT(w.Position(solid).y, -1.f);
}

TEST(PhysicsWorld, RaycastFindsTheNearestAllowedHit) {
  PhysicsWorld w;
  BodyId near = StaticBox(w, {0, 0, 5}, {1, 1, 0.5f}, 1, 11);   // front face at z = 4.5
  BodyDesc sd;
  sd.type = BodyType::Static;
  sd.position = {0, 0, 10};
  sd.layer = 2;
  BodyId far = w.CreateBody(sd);
  ColliderDesc s = Sphere(1.f);
  w.AddCollider(far, s);                                        // front at z = 9
  BodyDesc td;
  td.type = BodyType::Static;
  td.position = {0, 0, 2};
  BodyId trig = w.CreateBody(td);
  ColliderDesc tc = Box({1, 1, 0.25f});
  tc.isTrigger = true;
  w.AddCollider(trig, tc);                                      // front at z = 1.75

  struct Case {
    const char* name;
    Vec3 origin;
    uint32_t mask;
    QueryTriggers triggers;
    BodyId ignore;
    BodyId expect;  // none = no hit
    float distance;
  };
  // Distances count from each case's origin: from z = 5, inside the near box, that box is not
  // reported and the sphere's front at z = 9 is 4 away. The mask ~(1u << 1) clears layer 1, the
  // near box's. From z = -100 a reach of 50 ends at z = -50, short of everything.
  const Case cases[] = {
      {"nearest solid, trigger skipped", {0, 0, 0}, kAllLayers, QueryTriggers::Ignore, {}, near, 4.5f},
      {"masked layer is passed through", {0, 0, 0}, ~(1u << 1), QueryTriggers::Ignore, {}, far, 9.f},
      {"triggers when asked", {0, 0, 0}, kAllLayers, QueryTriggers::Collide, {}, trig, 1.75f},
      {"ignored body", {0, 0, 0}, kAllLayers, QueryTriggers::Ignore, near, far, 9.f},
      {"starting inside a box", {0, 0, 5}, kAllLayers, QueryTriggers::Ignore, {}, far, 4.f},
      {"out of reach", {0, 0, -100}, kAllLayers, QueryTriggers::Ignore, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit;
    bool got = w.Raycast(c.origin, {0, 0, 1}, 50, &hit, c.mask, c.triggers, c.ignore);
    // An empty id converts to false, so one column states both whether a hit is expected and on
    // which body.
    ASSERT_EQ(got, static_cast<bool>(c.expect));
    if (!got) continue;
    EXPECT_EQ(hit.body, c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  }
  RayHit hit;
  // With the optional arguments left out, the ray must still pass the trigger at z = 1.75 and
  // report the material of the solid box behind it.
  ASSERT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 50, &hit));
  EXPECT_EQ(hit.material, 11u);
}

TEST(PhysicsWorld, KinematicBodyPushesDynamicOnes) {
  PhysicsWorld w;
  w.SetGravity({0, 0, 0});
  BodyDesc kd;
  kd.type = BodyType::Kinematic;
  BodyId pusher = w.CreateBody(kd);
  w.AddCollider(pusher, Box({0.5f, 0.5f, 0.5f}));
  BodyId crate = Dynamic(w, Box({0.5f, 0.5f, 0.5f}), {0, 0, 1.5f});
  // Counts from 1 because each target is where the pusher should be at the end of that step; the
  // last is 120 * 2 / 120 = 2 m.
  for (int i = 1; i <= 120; ++i) {
    w.MoveKinematic(pusher, {0, 0, i * 2.f * kDt}, Quat{});  // 2 m/s forward
    w.Step(kDt);
  }
  EXPECT_NEAR(w.Position(pusher).z, 2.f, 1e-4f);
  // The pusher's front face ends at z = 2.5, which puts the crate's centre at 3 or beyond; 2.9
  // allows for slight overlap in the contact.
  EXPECT_GT(w.Position(crate).z, 2.9f);
  // No velocity was ever set: it follows from the move, 2/120 m in 1/120 s.
  EXPECT_NEAR(w.LinearVelocity(pusher).z, 2.f, 1e-3f);
}

TEST(PhysicsWorld, ForceModesScaleByMassAndTime) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one step, for 10 units on 4 kg
  };
  // Force and Impulse divide by the 4 kg, Force and Acceleration multiply by the step: about
  // 0.0208, 2.5, 0.0833 and 10 m/s.
  const Case cases[] = {
      {ForceMode::Force, 10.f / 4.f * kDt},
      {ForceMode::Impulse, 10.f / 4.f},
      {ForceMode::Acceleration, 10.f * kDt},
      {ForceMode::VelocityChange, 10.f},
  };
  for (const auto& c : cases) {
    PhysicsWorld w;
    w.SetGravity({0, 0, 0});
    BodyId b = Dynamic(w, Sphere(0.5f), {}, 4.f);
    w.AddForce(b, {10, 0, 0}, c.mode);
    w.Step(kDt);
    EXPECT_NEAR(w.LinearVelocity(b).x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
  }
  // Off-centre pushes spin the body; central ones do not.
  PhysicsWorld w;
  w.SetGravity({0, 0, 0});
  BodyId b = Dynamic(w, Box({1, 1, 1}), {}, 4.f);
  // The torque is (1, 0, 0) x (0, 0, 10) = (0, -10, 0), hence the negative spin about y. The
  // linear speed is the same as for a central push, 10 / 4 = 2.5.
  w.AddForceAtPosition(b, {0, 0, 10}, {1, 0, 0}, ForceMode::Impulse);
  w.Step(kDt);
  EXPECT_LT(w.AngularVelocity(b).y, -0.1f);
  EXPECT_NEAR(w.LinearVelocity(b).z, 2.5f, 1e-4f);
}

TEST(PhysicsWorld, CentreOfMassMovesWithTheBodyOrigin) {
  PhysicsWorld w;
  BodyDesc d;
  d.position = {1, 2, 3};
  d.rotation = Quat::AngleAxis(kPi / 2, Vec3::up());
  d.centerOfMass = {0, -0.5f, 1};
  BodyId b = w.CreateBody(d);
  w.AddCollider(b, Box({1, 1, 2}));
  // The local offset (0, -0.5, 1) turns into (1, -0.5, 0), and adding the position (1, 2, 3) gives
  // (2, 1.5, 3). The box is centred on the origin, so this also shows that adding a collider
  // leaves the given centre of mass in place.
  Vec3 com = w.WorldCenterOfMass(b);
  EXPECT_NEAR(com.x, 2, 1e-5f);  // +Z of the body is world +X after the turn
  EXPECT_NEAR(com.y, 1.5f, 1e-5f);
  EXPECT_NEAR(com.z, 3, 1e-5f);
  EXPECT_NEAR(w.Position(b).x, 1, 1e-5f);
  EXPECT_NEAR(w.Position(b).z, 3, 1e-5f);
}

TEST(PhysicsWorld, StaleIdsAreIgnored) {
  PhysicsWorld w;
  BodyId a = Dynamic(w, Sphere(0.5f), {1, 2, 3});
  ColliderId c = w.AddCollider(a, Sphere(0.2f));
  // Takes the body's colliders along, so the id of the second one goes stale as well.
  w.DestroyBody(a);
  EXPECT_FALSE(w.IsValid(a));
  EXPECT_FALSE(w.IsValid(c));
  EXPECT_EQ(w.Position(a), Vec3{});
  w.AddForce(a, {1, 0, 0});            // no effect, no crash
  w.SetPose(a, {5, 5, 5}, Quat{});
  BodyId b = Dynamic(w, Sphere(0.5f), {0, 0, 0});  // reuses the slot
  // The ids must differ even when the slot is the same, or the old handle would begin to address
  // the new body.
  EXPECT_NE(a, b);
  EXPECT_FALSE(w.IsValid(a));
  EXPECT_EQ(w.bodyCount(), 1);
  EXPECT_EQ(w.AddCollider(a, Sphere(1.f)), ColliderId{});
}

}  // namespace
}  // namespace engine

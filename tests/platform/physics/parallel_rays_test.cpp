// Rays cast together must hit exactly what each would hit alone, bit for bit, wherever other
// bodies stand: a car's wheels ride over the same road with either call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/physics/physics_world.h"

namespace engine {
namespace {

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A bumpy mesh road, a chassis that its own rays ignore, crates left to rest on the road, a
// ball still rolling, a trigger zone and a slab on another layer.
struct Road {
  PhysicsWorld w;
  BodyId chassis, ball;
  std::vector<BodyId> crates;

  Road() {
    std::vector<Vec3> v;
    std::vector<uint32_t> idx, mats;
    constexpr int kN = 16;  // 2 m squares
    for (int z = 0; z <= kN; ++z)
      for (int x = 0; x <= kN; ++x)
        v.push_back({-16.f + 2.f * x, 0.15f * std::sin(0.9f * x) * std::cos(0.7f * z), -16.f + 2.f * z});
    for (int z = 0; z < kN; ++z)
      for (int x = 0; x < kN; ++x) {
        const uint32_t k = static_cast<uint32_t>(z * (kN + 1) + x);
        idx.insert(idx.end(), {k, k + kN + 1, k + kN + 2, k, k + kN + 2, k + 1});
        mats.insert(mats.end(), {static_cast<uint32_t>(x % 3), static_cast<uint32_t>(z % 3)});
      }
    BodyDesc g;
    g.type = BodyType::Static;
    ColliderDesc mesh;
    mesh.shape = ShapeType::Mesh;
    mesh.mesh = w.CreateMesh(v, idx, mats);
    w.AddCollider(w.CreateBody(g), mesh);

    BodyDesc c;
    c.position = {0, 0.9f, 0};
    c.allowSleep = false;
    chassis = w.CreateBody(c);
    ColliderDesc box;
    box.halfExtents = {0.8f, 0.3f, 1.6f};
    w.AddCollider(chassis, box);

    for (int i = 0; i < 4; ++i) {
      BodyDesc d;
      d.position = {-10.f + 5.f * i, 0.6f, 8};
      BodyId b = w.CreateBody(d);
      ColliderDesc k;
      k.halfExtents = {0.3f, 0.3f, 0.3f};
      w.AddCollider(b, k);
      crates.push_back(b);
    }
    BodyDesc z;
    z.type = BodyType::Static;
    z.position = {10, 0.5f, -10};
    ColliderDesc zone;
    zone.halfExtents = {2, 1, 2};
    zone.isTrigger = true;
    w.AddCollider(w.CreateBody(z), zone);
    BodyDesc s;
    s.type = BodyType::Static;
    s.position = {-10, 0.4f, -10};
    s.layer = 3;
    ColliderDesc slab;
    slab.halfExtents = {2, 0.1f, 2};
    w.AddCollider(w.CreateBody(s), slab);
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 120); ++i) w.Step(1.f / 120.f);
  }
};

// Four wheel rays of a car standing at `at` against the same four cast one by one.
void ExpectSameAsSingleRays(const PhysicsWorld& w, const Vec3& at, uint32_t mask, QueryTriggers triggers,
                            BodyId ignore, const char* what) {
  const Vec3 down{0, -1, 0};
  const Vec3 origins[4] = {at + Vec3{-0.78f, 0, 1.3f}, at + Vec3{0.78f, 0, 1.3f}, at + Vec3{-0.78f, 0, -1.3f},
                           at + Vec3{0.78f, 0, -1.3f}};
  RayHit together[4];
  bool grounded[4];
  w.RaycastParallel(origins, 4, down, 0.88f, together, grounded, mask, triggers, ignore);
  for (int i = 0; i < 4; ++i) {
    RayHit alone;
    const bool hitAlone = w.Raycast(origins[i], down, 0.88f, &alone, mask, triggers, ignore);
    SCOPED_TRACE(testing::Message() << what << " at " << at.x << "," << at.z << " wheel " << i);
    ASSERT_EQ(grounded[i], hitAlone);
    if (!hitAlone) continue;
    EXPECT_TRUE(SameBits(together[i].point, alone.point));
    EXPECT_TRUE(SameBits(together[i].normal, alone.normal));
    EXPECT_EQ(std::memcmp(&together[i].distance, &alone.distance, sizeof alone.distance), 0);
    EXPECT_EQ(together[i].body, alone.body);
    EXPECT_EQ(together[i].collider, alone.collider);
    EXPECT_EQ(together[i].material, alone.material);
    EXPECT_EQ(together[i].triangle, alone.triangle);
  }
}

void SweepRoad(const Road& r, const char* what) {
  for (float x = -14.f; x <= 14.f; x += 0.73f)
    for (float z = -14.f; z <= 14.f; z += 0.91f) {
      ExpectSameAsSingleRays(r.w, {x, 0.9f, z}, kAllLayers, QueryTriggers::Ignore, r.chassis, what);
      ExpectSameAsSingleRays(r.w, {x, 0.9f, z}, ~(1u << 3), QueryTriggers::Collide, r.chassis, what);
      ExpectSameAsSingleRays(r.w, {x, 0.9f, z}, kAllLayers, QueryTriggers::Ignore, {}, what);
      if (testing::Test::HasFailure()) return;
    }
}

TEST(ParallelRays, HitWhatEachRayHitsAloneAmongAwakeRestingAndHeldBodies) {
  Road r;
  // Just made: every crate awake where it was put, the ball thrown across the road.
  SweepRoad(r, "awake");
  r.ball = r.w.CreateBody([] {
    BodyDesc d;
    d.position = {-12, 1, -4};
    return d;
  }());
  ColliderDesc s;
  s.shape = ShapeType::Sphere;
  s.radius = 0.4f;
  r.w.AddCollider(r.ball, s);
  r.w.SetLinearVelocity(r.ball, {6, 0, 0});
  r.Run(0.5f);
  SweepRoad(r, "rolling");
  // Long enough for the crates to fall asleep on the road.
  r.Run(5.f);
  for (BodyId c : r.crates) ASSERT_TRUE(r.w.IsSleeping(c));
  SweepRoad(r, "resting");
}

TEST(ParallelRays, DegenerateInputsMatchSingleRays) {
  Road r;
  const Vec3 origins[2] = {{0, 1, 5}, {1, 1, 5}};
  RayHit hits[2];
  bool grounded[2] = {true, true};
  // No direction, or no length: nothing is hit, as with one ray.
  r.w.RaycastParallel(origins, 2, {}, 1.f, hits, grounded);
  EXPECT_FALSE(grounded[0] || grounded[1]);
  grounded[0] = grounded[1] = true;
  r.w.RaycastParallel(origins, 2, {0, -1, 0}, 0.f, hits, grounded);
  EXPECT_FALSE(grounded[0] || grounded[1]);
  // An unnormalised direction is normalised, as with one ray.
  r.w.RaycastParallel(origins, 2, {0, -5, 0}, 2.f, hits, grounded);
  RayHit alone;
  ASSERT_TRUE(r.w.Raycast(origins[1], {0, -5, 0}, 2.f, &alone));
  ASSERT_TRUE(grounded[1]);
  EXPECT_TRUE(SameBits(hits[1].point, alone.point));
}

}  // namespace
}  // namespace engine

#include <gtest/gtest.h>

#include "platform/physics/frustum.h"

namespace engine {
namespace {

TEST(Frustum, TellsWhatACameraSees) {
  // At the origin looking along +Z, 60 degrees tall, square, 0.5 to 100 m.
  Frustum f = Frustum::FromCamera({0, 0, 0}, Quat{}, 60.f, 1.f, 0.5f, 100.f);
  struct Case {
    const char* name;
    Aabb box;
    bool visible;
  };
  const Case cases[] = {
      {"ahead", {{-1, -1, 9}, {1, 1, 11}}, true},
      {"behind", {{-1, -1, -11}, {1, 1, -9}}, false},
      {"beyond the far plane", {{-1, -1, 101}, {1, 1, 103}}, false},
      {"closer than the near plane", {{-0.1f, -0.1f, 0.1f}, {0.1f, 0.1f, 0.3f}}, false},
      {"off to the right", {{20, -1, 9}, {22, 1, 11}}, false},  // tan(30) * 10 = 5.8 m half width
      {"above", {{-1, 8, 9}, {1, 9, 11}}, false},
      {"straddling the left edge", {{-7, -1, 9}, {-5, 1, 11}}, true},
      {"around the camera", {{-5, -5, -5}, {5, 5, 5}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(f.Intersects(c.box), c.visible) << c.name;

  EXPECT_TRUE(f.Intersects(Vec3{0, 0, 50}, 1.f));
  EXPECT_FALSE(f.Intersects(Vec3{0, 0, -5}, 1.f));
  EXPECT_TRUE(f.Intersects(Vec3{6.5f, 0, 10}, 1.f));   // a sphere poking in at the edge
  EXPECT_FALSE(f.Intersects(Vec3{8.f, 0, 10}, 1.f));
}

TEST(Frustum, FollowsTheCameraPose) {
  // Turned to look along +X: what was ahead is now to the side.
  Quat right = Quat::AngleAxis(kPi / 2, Vec3::up());
  Frustum f = Frustum::FromCamera({0, 2, 0}, right, 60.f, 16.f / 9.f, 0.3f, 500.f);
  EXPECT_TRUE(f.Contains({30, 2, 0}));
  EXPECT_FALSE(f.Contains({0, 2, 30}));
  EXPECT_FALSE(f.Contains({-30, 2, 0}));
}

}  // namespace
}  // namespace engine

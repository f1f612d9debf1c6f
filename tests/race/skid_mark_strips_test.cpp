// Skid marks drawn chunk by chunk: whatever the trails went through (growing, losing their
// oldest, cleared), the shown chunks hold exactly the quads a rebuild of every mark would make,
// the oldest still fading; only the chunks that changed are rebuilt; nothing is built while
// nothing draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/skid_marks.h"
#include "race/skid_mark_strips.h"
#include "support/harness.h"

namespace {
using namespace engine;

using Quad = std::tuple<float, float, float, float>;  // first corner x, y, z; alpha

// What every mark of `marks` looks like drawn whole, as the mesh of one run used to be made.
std::vector<Quad> Expected(const std::vector<const SkidMarks*>& marks) {
  std::vector<Quad> out;
  for (const SkidMarks* m : marks)
    for (int w = 0; w < 4; ++w) {
      const auto& trail = m->wheel(w);
      for (size_t i = 0; i < trail.size(); ++i) {
        const SkidSegment& s = trail[i];
        Vec3 dir = s.to - s.from;
        if (dir.sqrLength() < 1e-6f) continue;
        Vec3 side = Vec3::Cross(s.normal, dir).normalized() * (s.width * 0.5f);
        float fade = std::min(1.f, static_cast<float>(i + 1) / 60.f);
        float a = std::clamp(s.intensity, 0.f, 1.f) * 0.8f * fade;
        Vec3 c = s.from - side;
        out.emplace_back(c.x, c.y, c.z, a);
      }
    }
  std::sort(out.begin(), out.end());
  return out;
}

// The quads of every chunk shown under `parent`.
std::vector<Quad> Shown(GameObject& parent) {
  std::vector<Quad> out;
  for (Transform* ch : parent.transform().children()) {
    if (!ch->gameObject()->activeSelf()) continue;
    const Mesh& m = *ch->gameObject()->GetComponent<MeshFilter>()->mesh();
    EXPECT_EQ(m.positions.size() % 4, 0u);
    EXPECT_EQ(m.colors.size(), m.positions.size());
    EXPECT_EQ(m.indices.size(), m.positions.size() / 4 * 6);
    EXPECT_LE(m.positions.size(), 4u * SkidMarkStrips::kChunkSegments);
    for (size_t v = 0; v < m.positions.size(); v += 4) {
      const Vec3& c = m.positions[v];
      out.emplace_back(c.x, c.y, c.z, m.colors[v].a);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

SkidSegment Segment(int n, int wheel) {
  SkidSegment s;
  s.from = {static_cast<float>(n) * 0.4f, 0.02f, static_cast<float>(wheel)};
  s.to = s.from + Vec3{0.4f, 0, 0.01f * static_cast<float>(n % 3)};
  s.intensity = 0.3f + 0.1f * static_cast<float>(n % 7);
  if (n % 11 == 5) s.to = s.from;  // a tyre that did not move: no quad
  return s;
}

class SkidMarkStripsTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  GameObject* parent = nullptr;
  SkidMarkStrips strips;
  void SetUp() override {
    parent = GameObject::Create("Skidmarks");
    strips.Attach(parent->transform(), std::make_shared<Material>("Skidmarks"));
  }
  void TearDown() override { Engine::ResetWorld(); }
};

TEST_F(SkidMarkStripsTest, ChunksHoldWhatAWholeRebuildWouldThroughGrowthDropsAndClears) {
  SkidMarks a, b;
  a.maxSegmentsPerWheel = 300;  // full after a few chunks: the oldest go and the fade moves
  b.maxSegmentsPerWheel = 50;   // fewer than fade out
  std::vector<const SkidMarks*> both{&a, &b};
  int n = 0;
  auto check = [&](const char* when) {
    strips.Sync(both, true);
    ASSERT_EQ(Shown(*parent), Expected(both)) << when << " after " << n << " segments";
  };
  // Unevenly: a burst on one wheel, a trickle on others, several per sync or one.
  for (; n < 900; ++n) {
    a.Lay(n % 5 == 0 ? 1 : 2, Segment(n, 2));
    if (n % 3 == 0) b.Lay(0, Segment(n, 0));
    if (n % 17 == 0 || n % 4 == 0) check("laying");
  }
  check("laid");
  // Once the trail is full, a new mark rebuilds the chunk it lands in and the few where the
  // oldest fade, never all of them.
  const uint64_t before = strips.rebuilds();
  a.Lay(2, Segment(n++, 2));
  check("one more");
  EXPECT_LE(strips.rebuilds() - before, 3u);
  // A full trail of 300 spans at most four chunks: two wheels of `a`, one of `b`.
  EXPECT_LE(strips.chunksShown(), 4u + 4u + 2u);

  a.Clear();
  check("cleared");
  for (int k = 0; k < 40; ++k, ++n) a.Lay(3, Segment(n, 3));
  check("laid again");
  // Marks that are gone from the list leave the screen; their chunks serve others.
  both = {&a};
  check("one set gone");
  EXPECT_LE(parent->transform().childCount(), 12);
}

TEST_F(SkidMarkStripsTest, NothingIsBuiltWhileNothingDrawsAndAllOfItOnceSomethingDoes) {
  SkidMarks a;
  a.maxSegmentsPerWheel = 200;
  std::vector<const SkidMarks*> marks{&a};
  for (int n = 0; n < 500; ++n) {
    a.Lay(n % 4, Segment(n, n % 4));
    strips.Sync(marks, false);
  }
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_EQ(strips.rebuilds(), 0u);
  strips.Sync(marks, true);
  EXPECT_EQ(Shown(*parent), Expected(marks));
}

}  // namespace

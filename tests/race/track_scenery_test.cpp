// What a track looks like: every slot gets a road, paint, barriers, land and its setting's
// props; props stand off the road; kerbs go on the inside of corners; the land never rises
// over the shoulders; the same track always gets the same scenery.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/scene/resources.h"
#include "platform/vehicle/track/track.h"
#include "race/track_props.h"
#include "race/track_scenery.h"

namespace {
using namespace engine;

Track Load(const std::string& name) {
  Track t;
  std::string error;
  EXPECT_TRUE(LoadTrack(TrackPath(Resources::ContentRoot(), name), &t, &error)) << error;
  return t;
}

TEST(TrackScenery, EverySlotIsDressedAndItsPropsStandOffTheRoad) {
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "track_" + std::to_string(i);
    SCOPED_TRACE(name);
    Track t = Load(name);
    TrackScenery sc = BuildTrackScenery(t);
    std::map<SceneryLook, size_t> tris;
    for (const SceneryMesh& m : sc.meshes) {
      tris[m.look] += m.triangleCount();
      ASSERT_EQ(m.positions.size(), m.colors.size());
      ASSERT_EQ(m.positions.size(), m.normals.size());
      for (uint32_t k : m.indices) ASSERT_LT(k, m.positions.size());
      if (m.look != SceneryLook::Painted && m.look != SceneryLook::Foliage) continue;
      // Props (not the gantry over the start) keep clear of every part of the road.
      for (size_t v = 0; v < m.positions.size(); v += 7) {
        const Vec3& p = m.positions[v];
        if (p.y > t.centre[0].position.y + 5.5f) continue;  // overhead: gantry beam, crane booms
        int near = 0;
        float d = scenery::DistanceToCentre(t, p, &near);
        ASSERT_GT(d, t.centre[near].width * 0.5f) << "a prop vertex on the road at " << p.x << ", " << p.z;
      }
    }
    for (SceneryLook look : {SceneryLook::Road, SceneryLook::Paint, SceneryLook::Terrain, SceneryLook::Distant,
                             SceneryLook::Painted})
      EXPECT_GT(tris[look], 0u) << static_cast<int>(look);
    EXPECT_GT(tris[SceneryLook::Barrier], 0u);
    // A budget a software rasteriser keeps up with.
    EXPECT_LT(sc.triangleCount(), 250000u);
  }
}

TEST(TrackScenery, SettingsBringTheirOwnLandmarks) {
  auto count = [](const Track& t, SceneryLook look) {
    size_t n = 0;
    for (const SceneryMesh& m : BuildTrackScenery(t).meshes) n += m.look == look ? m.triangleCount() : 0;
    return n;
  };
  Track lot = Load("track_1"), pass = Load("track_2"), harbourNight = Load("track_5");
  EXPECT_GT(count(pass, SceneryLook::Foliage), 5000u);  // pines
  EXPECT_EQ(count(lot, SceneryLook::Foliage), 0u);
  EXPECT_GT(count(lot, SceneryLook::Water), 0u);
  EXPECT_EQ(count(pass, SceneryLook::Water), 0u);
  EXPECT_GT(count(harbourNight, SceneryLook::LightPool), 0u);  // lamp light on the road at night
  EXPECT_EQ(count(pass, SceneryLook::LightPool), 0u);
}

TEST(TrackScenery, KerbsSitOnTheInsideOfCorners) {
  Track t = Load("track_3");
  std::vector<int> kerbs = scenery::KerbSamples(t);
  ASSERT_FALSE(kerbs.empty());
  int tight = 0;
  for (int k : kerbs) tight += std::fabs(t.centre[k].curvature) >= 1.f / 120.f;
  // Every kerb belongs to a corner (a couple of samples either side of one).
  EXPECT_GT(tight, static_cast<int>(kerbs.size()) / 2);
  for (size_t i = 0; i < t.centre.size(); ++i)
    if (std::fabs(t.centre[i].curvature) >= 1.f / 120.f)
      EXPECT_TRUE(std::find(kerbs.begin(), kerbs.end(), static_cast<int>(i)) != kerbs.end()) << i;
}

TEST(TrackScenery, LandStaysUnderTheShouldersAndRisesAwayFromTheRoad) {
  Track t = Load("track_2");
  const TrackData& d = t.data;
  for (float x : {-300.f, 0.f, 120.f})
    for (float z : {-50.f, 40.f, 400.f}) {
      EXPECT_LE(props::LandHeight(d, x, z, 1.f, 10.f, 4.f), 10.f - 0.3f);
      EXPECT_LE(props::LandHeight(d, x, z, 4.f + d.shoulder, 10.f, 4.f), 10.f - 0.3f);
    }
  float far = 0;
  for (int k = 0; k < 20; ++k) far += props::LandHeight(d, k * 37.f, k * 11.f, 200.f, 0.f, 4.f);
  EXPECT_GT(far / 20, 10.f) << "the pass should sit among slopes";
}

TEST(TrackScenery, TheSameTrackGetsTheSameScenery) {
  Track t = Load("track_4");
  TrackScenery a = BuildTrackScenery(t), b = BuildTrackScenery(t);
  ASSERT_EQ(a.meshes.size(), b.meshes.size());
  for (size_t i = 0; i < a.meshes.size(); ++i) {
    ASSERT_EQ(a.meshes[i].positions.size(), b.meshes[i].positions.size());
    if (!a.meshes[i].positions.empty()) EXPECT_EQ(a.meshes[i].positions.back(), b.meshes[i].positions.back());
  }
}

}  // namespace

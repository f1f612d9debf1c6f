/*
 * Checks the way from a track file to geometry the car can drive on, and the racing line laid over
 * it. LoadTrack reads a slot's file and ParseTrack a text, BuildTrack turns parsed data into
 * meshes and centre samples, and AddTrackToWorld puts the result into a physics world where rays
 * can probe it. The racing line tests compare a faster form with a plain one: the flat position
 * copy against the line's own search, and DescendLineOffsets against a loop written out here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/core/log.h"
#include "platform/vehicle/surface.h"
#include "platform/vehicle/track/line_descent.h"
#include "platform/vehicle/track/track.h"
#include "support/log_capture.h"

namespace engine {
namespace {

std::string Slot(int i) { return TrackPath(CS_TEST_CONTENT_DIR, "track_" + std::to_string(i)); }

TEST(Track, ElevenSlotsBuildIntoDrivableGeometry) {
  // Collects the distinct layouts, so that slots which merely repeat a few shapes fail the count
  // at the end.
  std::set<std::string> layouts;
  for (int i = 1; i <= 11; ++i) {
    SCOPED_TRACE(Slot(i));
    Track t;
    std::string error;
    ASSERT_TRUE(LoadTrack(Slot(i), &t, &error)) << error;
    layouts.insert(t.data.layout);
    EXPECT_EQ(t.data.name, "track_" + std::to_string(i));
    EXPECT_GT(t.length, 250.f);

    for (const TrackMesh* m : {&t.road, &t.ground, &t.walls}) {
      // Three indices make a triangle with one surface entry, while normals and uvs go with the
      // vertices. An index past the last position would read outside the vertex array.
      ASSERT_EQ(m->indices.size() % 3, 0u);
      EXPECT_EQ(m->surfaces.size(), m->triangleCount());
      EXPECT_EQ(m->normals.size(), m->positions.size());
      EXPECT_EQ(m->uvs.size(), m->positions.size());
      for (uint32_t k : m->indices) ASSERT_LT(k, m->positions.size());
    }
    // Road faces up (counter-clockwise from above).
    for (size_t k = 0; k < t.road.indices.size(); k += 3) {
      const Vec3& a = t.road.positions[t.road.indices[k]];
      // A strictly positive y also rules out triangles with no area, whose cross product is zero.
      Vec3 n = Vec3::Cross(t.road.positions[t.road.indices[k + 1]] - a, t.road.positions[t.road.indices[k + 2]] - a);
      ASSERT_GT(n.y, 0.f) << "triangle " << k / 3;
    }
    // A closed loop without kinks.
    for (size_t k = 0; k < t.centre.size(); ++k) {
      const auto& a = t.centre[k];
      // The modulo pairs the last sample with the first, so the seam is held to the same limits as
      // the rest. A dot product of 0.9 allows a turn of about 26 degrees between samples.
      const auto& b = t.centre[(k + 1) % t.centre.size()];
      ASSERT_LT(Vec3::Distance(a.position, b.position), 3.f) << "sample " << k;
      ASSERT_GT(Vec3::Dot(a.tangent, b.tangent), 0.9f) << "sample " << k;
    }
    // The racing line stays on the road.
    for (size_t k = 0; k < t.racingLine.points.size(); ++k)
      ASSERT_LE(std::fabs(t.racingLine.points[k].offset), t.centre[k].width * 0.5f) << "line point " << k;
    // Distances past the end wrap round, so 1 m beyond the full length is 1 m from the start.
    EXPECT_NEAR(t.racingLine.At(t.racingLine.length + 1.f).distance, 1.f, 1e-3f);

    // Spawn: on the road, behind the line, facing the way round.
    int s = t.NearestSample(t.spawn.position);
    // Distance runs from the finish line, so a spawn behind it lies near the end of the loop. On a
    // 500 m track with spawnBack 20 the nearest sample would be at about 480; the tolerance allows
    // for samples up to 3 m apart.
    float behind = t.length - t.centre[s].distance;
    EXPECT_NEAR(behind, t.data.spawnBack, 2.5f);
    EXPECT_GT(Vec3::Dot(t.spawn.forward(), t.finish.forward()), 0.9f);
    Vec3 toLine = t.finish.position - t.spawn.position;
    EXPECT_GT(Vec3::Dot(toLine, t.finish.forward()), 0.f);
    EXPECT_GE(t.finishHalfExtents.x, t.centre[0].width * 0.5f);

    PhysicsWorld w;
    TrackBodies bodies = AddTrackToWorld(w, t);
    RayHit hit;
    ASSERT_TRUE(w.Raycast(t.spawn.position + Vec3::up() * 2.f, -Vec3::up(), 5.f, &hit));
    EXPECT_TRUE(bodies.IsRoad(hit.collider));
    // The ray reports the surface of the spot it hit, which must match the sample the spawn lies
    // on.
    EXPECT_EQ(hit.material, t.centre[s].surface);
    const TrackSample& c = t.centre[t.centre.size() / 3];
    // Starts 0.7 m outside the road's edge, where a ray down must meet the ground mesh and its
    // material.
    Vec3 beside = c.position + c.right * (c.width * 0.5f + 0.7f) + Vec3::up() * 2.f;
    ASSERT_TRUE(w.Raycast(beside, -Vec3::up(), 5.f, &hit));
    EXPECT_FALSE(bodies.IsRoad(hit.collider));
    EXPECT_EQ(hit.material, t.data.ground);
    // Starting 1 m above the cone with a reach of 3 m, the ray finds out whether there is anything
    // for it to stand on.
    for (const Vec3& cone : t.cones) EXPECT_TRUE(w.Raycast(cone + Vec3::up(), -Vec3::up(), 3.f, &hit));
  }
  EXPECT_GE(layouts.size(), 6u);
  EXPECT_TRUE(layouts.count("drift_lot"));
  EXPECT_TRUE(layouts.count("mountain_pass"));
}

TEST(Track, BadFilesFailNamingTheFileAndThePoint) {
  auto doc = [](const std::string& points) {
    return "{\"name\": \"t\", \"points\": [" + points + "]}";
  };
  // Three valid points, one short of the minimum. A bad point added after them is number 3, one
  // put before them is number 0, so the cases also check the index in the message.
  const std::string ok = "{\"x\": 0, \"z\": 0, \"width\": 8}, {\"x\": 50, \"z\": 0, \"width\": 8}, "
                         "{\"x\": 50, \"z\": 50, \"width\": 8}";
  struct Case {
    const char* name;
    std::string text;
    std::string expect;
  };
  // In the "not JSON" case the second line opens with two spaces, which puts the first wrong
  // character at column 3.
  const Case cases[] = {
      {"three points", doc(ok), "at least 4 control points"},
      {"negative width", doc(ok + ", {\"x\": 0, \"z\": 50, \"width\": -2}"), "point 3: width must be positive"},
      {"zero width", doc("{\"x\": 0, \"z\": 0, \"width\": 0}, " + ok), "point 0: width must be positive"},
      {"NaN as a generator writes it", doc(ok + ", {\"x\": NaN, \"z\": 50, \"width\": 8}"), "point 3: \"x\" is not a number"},
      {"NaN as a string", doc("{\"x\": 0, \"z\": \"nan\", \"width\": 8}, " + ok), "point 0: \"z\" is not a number"},
      {"missing width", doc(ok + ", {\"x\": 0, \"z\": 50}"), "point 3: missing \"width\""},
      {"unknown surface", doc(ok + ", {\"x\": 0, \"z\": 50, \"width\": 8, \"surface\": \"ice\"}"), "point 3: unknown surface"},
      {"not JSON", "{\"name\": \"t\",\n  points: oops", "not valid JSON: parse error at line 2, column 3"},
      {"not an object", "[1, 2]", "not a JSON object"},
      {"a number no double holds", doc(ok + ", {\"x\": 1e99999, \"z\": 50, \"width\": 8}"), "number overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Echo is off because these errors are expected; the capture still receives them. The checks
    // before it is turned on again are EXPECT, since a failed ASSERT would leave the test with
    // echo off.
    Log::SetEcho(false);
    cstest::LogCapture log;
    TrackData d;
    std::string error;
    EXPECT_FALSE(ParseTrack(c.text, "content/tracks/broken.json", &d, &error));
    Log::SetEcho(true);
    EXPECT_NE(error.find("content/tracks/broken.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    EXPECT_TRUE(log.contains(c.expect));  // and it is logged, not swallowed
  }
  Log::SetEcho(false);
  Track t;
  std::string error;
  EXPECT_FALSE(LoadTrack("content/tracks/no_such_track.json", &t, &error));
  Log::SetEcho(true);
  EXPECT_NE(error.find("no_such_track.json"), std::string::npos);
}

TEST(Track, SurfacesAndCamberShapeTheRoad) {
  // A square loop, banked 10 degrees, concrete on one side.
  std::string text = R"({"name": "square", "wallOffset": 0, "surface": "asphalt", "points": [
    {"x": 0, "z": 0, "width": 10, "camber": 10},
    {"x": 100, "z": 0, "width": 10, "camber": 10, "surface": "concrete"},
    {"x": 100, "z": 100, "width": 10, "camber": 10},
    {"x": 0, "z": 100, "width": 10, "camber": 10}]})";
  TrackData d;
  std::string error;
  ASSERT_TRUE(ParseTrack(text, "square.json", &d, &error)) << error;
  Track t;
  ASSERT_TRUE(BuildTrack(d, &t, &error)) << error;
  // A wallOffset of 0 means no walls at all, not walls on the road's edge.
  EXPECT_TRUE(t.walls.indices.empty());
  std::set<uint32_t> surfaces(t.road.surfaces.begin(), t.road.surfaces.end());
  // Points that name no surface take the track's own, so just these two may appear.
  EXPECT_EQ(surfaces, (std::set<uint32_t>{static_cast<uint32_t>(Surface::Asphalt), static_cast<uint32_t>(Surface::Concrete)}));
  // Positive camber lifts the left edge.
  const TrackSample& s = t.centre[t.centre.size() / 8];
  Vec3 left = s.position - s.right * 5.f, right = s.position + s.right * 5.f;
  // Ten metres of road banked by 10 degrees rise about 1.74 m from one edge to the other.
  EXPECT_NEAR(left.y - right.y, 10.f * std::sin(10 * kDeg2Rad), 0.05f);
  EXPECT_GT(s.up.y, 0.95f);
}

// Points on a circle of radius 50 m, evenly spaced, in driving order.
RacingLine CircleLine(int n) {
  // Only positions are filled in, so this line serves searches by position and not lookups by
  // distance.
  RacingLine line;
  for (int i = 0; i < n; ++i) {
    float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(n);
    RacingLinePoint p;
    p.position = {50.f * std::sin(a), 0.f, 50.f * std::cos(a)};
    line.points.push_back(p);
  }
  return line;
}

TEST(RacingLine, NearestSearchesTheWindowAroundTheHintAcrossTheLoopEnd) {
  // The window is 8 points back and 24 ahead of the hint.
  const RacingLine line = CircleLine(60);
  // Scaling by 1.01 moves the query half a metre outwards. Neighbours on the 60-point circle are
  // about 5.2 m apart, so the target stays clearly the nearest.
  auto near = [&](int i) { return line.points[i].position * 1.01f; };
  struct Case {
    // With hint 50 the window runs from 42 to 74, which wraps to 14 and so contains 3. With hint
    // 35 it runs from 27 to 59: target 20 is outside, and 27 is the closest point left.
    int target, hint, expected;
  } cases[] = {
      {30, -1, 30},  // no hint: the whole loop
      {3, 50, 3},    // ahead, past the loop's end
      {57, 2, 57},   // behind, before the loop's start
      {59, 35, 59},  // the window's last point
      {27, 35, 27},  // its first
      {20, 35, 27},  // outside the window: the nearest inside it
      {0, 40, 0},    // index 0 reached going forward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.target) + ", hint " + std::to_string(c.hint));
    EXPECT_EQ(line.Nearest(near(c.target), c.hint), c.expected);
  }
  // A loop shorter than the window is searched whole, from any hint.
  const RacingLine small = CircleLine(5);
  // Its 33 places would go round these five points several times, and the answer must still be an
  // index from 0 to 4.
  for (int hint = 0; hint < 5; ++hint)
    for (int target = 0; target < 5; ++target)
      EXPECT_EQ(small.Nearest(small.points[target].position, hint), target) << "hint " << hint;
}

TEST(RacingLine, TheFlatCopysSearchAnswersAsTheLineDoes) {
  Track t;
  std::string error;
  ASSERT_TRUE(LoadTrack(Slot(5), &t, &error)) << error;
  const RacingLine& line = t.racingLine;
  const RacingLinePositions flat(line);
  const int n = static_cast<int>(line.points.size());
  // Makes sure that a hint half a loop away leaves the point outside the window. There both
  // searches settle for the nearest point inside it, and they must settle for the same one.
  ASSERT_GT(n, 100);
  // Off the line to either side and above it, with hints behind, ahead, far off and none.
  const Vec3 offsets[] = {{0, 0, 0}, {3.f, 0.f, -1.f}, {-6.f, 2.f, 4.f}, {0.5f, 9.f, 0.5f}};
  for (int i = 0; i < n; i += 7)
    for (const Vec3& o : offsets)
      for (int hint : {i, (i + n - 5) % n, (i + 3) % n, (i + n / 2) % n, -1}) {
        const Vec3 q = line.points[i].position + o;
        ASSERT_EQ(flat.Nearest(q, hint), line.Nearest(q, hint)) << "point " << i << ", hint " << hint;
      }
  // An empty copy answers -1 even when it is given a hint.
  EXPECT_EQ(RacingLinePositions().Nearest({}, 3), -1);
}

TEST(RacingLine, DescentMatchesThePlainVectorFormBitForBit) {
  // An uneven loop with a point held on the centre (no room), so the two ends of
  // the arrays, where the loop wraps, and the limits all take part.
  const int n = 11;
  std::vector<Vec3> centre(n), right(n), flat(n);
  std::vector<float> limit(n);
  for (int j = 0; j < n; ++j) {
    float a = 2.f * kPi * j / n;
    float r = 40.f + 9.f * std::sin(3.f * a) + (j % 2 ? 2.5f : -1.5f);
    centre[j] = {r * std::sin(a), 0.3f * j, r * std::cos(a)};
    right[j] = Vec3{std::cos(a), 0.2f, -std::sin(a)}.normalized();
    flat[j] = Vec3{right[j].x, 0.f, right[j].z}.normalized();
    // A limit of 0 pins point 4 to the centre, since its offset is clamped to nothing.
    limit[j] = j == 4 ? 0.f : 3.f + 0.5f * j;
  }
  const int iterations = 700;
  std::vector<float> co(n, 0.f);
  std::vector<Vec3> P(n), L(n);
  // The reference: gradient descent on the summed squares of L, the second differences of the
  // flattened points. Taking second differences of L again gives the gradient up to a factor, and
  // each offset moves by 0.05 of it along the flat right vector.
  for (int iter = 0; iter < iterations; ++iter) {
    for (int j = 0; j < n; ++j) {
      Vec3 q = centre[j] + right[j] * co[j];
      P[j] = {q.x, 0.f, q.z};
    }
    // L is finished for the whole loop before an offset changes, so a point never sees a neighbour
    // already moved in the same pass. Merging the loops would change the result.
    for (int j = 0; j < n; ++j) L[j] = P[(j - 1 + n) % n] - P[j] * 2.f + P[(j + 1) % n];
    for (int j = 0; j < n; ++j) {
      Vec3 g = L[(j - 1 + n) % n] - L[j] * 2.f + L[(j + 1) % n];
      co[j] = std::clamp(co[j] - 0.05f * Vec3::Dot(g, flat[j]), -limit[j], limit[j]);
    }
  }
  const std::vector<float> got = DescendLineOffsets(centre, right, flat, limit, iterations);
  ASSERT_EQ(got.size(), co.size());
  for (int j = 0; j < n; ++j) {
    SCOPED_TRACE("point " + std::to_string(j));
    // Compares the bytes, so even 0 and -0 count as different. Regrouping the sums on either side
    // can change the last bit and fail here.
    EXPECT_EQ(std::memcmp(&got[j], &co[j], sizeof(float)), 0) << got[j] << " vs " << co[j];
    EXPECT_LE(std::fabs(got[j]), limit[j]);
  }
  EXPECT_NE(co[0], 0.f);  // the fixture does bend the line
}

}  // namespace
}  // namespace engine

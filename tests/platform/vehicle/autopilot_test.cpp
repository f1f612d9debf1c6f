#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/vehicle/autopilot/drive.h"

namespace engine {
namespace {

std::string Slot(int i) { return TrackPath(CS_TEST_CONTENT_DIR, "track_" + std::to_string(i)); }

TEST(Autopilot, GripStyleLapsEveryTrackOnTheRoad) {
  for (int i = 1; i <= 11; ++i) {
    SCOPED_TRACE(Slot(i));
    DriveSession s;
    std::string error;
    ASSERT_TRUE(s.Load(Slot(i), CarParams{}, AutopilotParams{}, &error)) << error;
    float slowest = 1e9f;
    double lapStart = -1, lapTime = -1;
    while (s.time < 240 && lapTime < 0) {
      s.Step();
      if (s.time > 4) slowest = std::min(slowest, s.car->speed());
      if (s.crossings == 1 && lapStart < 0) lapStart = s.time;
      if (s.crossings == 2) lapTime = s.time - lapStart;
    }
    ASSERT_GT(lapTime, 0) << "no lap in 240 s";
    EXPECT_LE(s.longestOffRoad, 1.0);
    EXPECT_GT(slowest, 3.f);  // never stopped or stuck
    // Lap length over lap time: a plausible average.
    double avgKmh = s.track.racingLine.length / lapTime * 3.6;
    EXPECT_GT(avgKmh, 35.0);
    EXPECT_LT(avgKmh, 200.0);
  }
}

// A line drawn by hand: a straight, a right-hander, a short straight, a left-hander (an
// S-bend), a gentle kink and the way back, all in 1 m steps.
// A closed line drawn from stretches of constant curvature (m, 1/m; positive turns right),
// one point a metre.
RacingLine LineOf(const std::vector<std::pair<float, float>>& stretches) {
  RacingLine line;
  Vec3 p{0, 0, 0};
  float heading = 0;  // rad, 0 along +Z, positive turning right
  for (const auto& [metres, curvature] : stretches) {
    for (float d = 0; d < metres; d += 1.f) {
      RacingLinePoint q;
      q.position = p;
      q.tangent = {std::sin(heading), 0, std::cos(heading)};
      q.curvature = curvature;
      q.distance = line.points.empty() ? 0.f : line.points.back().distance + 1.f;
      line.points.push_back(q);
      heading += curvature;
      p = p + q.tangent;
    }
  }
  line.length = line.points.back().distance + 1.f;
  return line;
}

RacingLine HandDrawnLine() {
  return LineOf({{60, 0},
                 {31, 1.f / 20.f},   // 90 degrees right, R 20 m
                 {12, 0},
                 {47, -1.f / 30.f},  // 90 degrees left, R 30 m
                 {80, 0},
                 {20, 1.f / 100.f},  // 11 degrees: a kink, not worth a slide
                 {150, 0}});
}

TEST(Autopilot, CornersAreFoundWithTheirWayTurnInAndLinks) {
  RacingLine line = HandDrawnLine();
  std::vector<DriftCorner> corners = FindDriftCorners(line, 1.f / 200.f);
  ASSERT_EQ(corners.size(), 3u);
  const DriftCorner &right = corners[0], &left = corners[1], &kink = corners[2];
  EXPECT_EQ(right.sign, 1.f);
  EXPECT_NEAR(right.start, 60, 1.5);
  EXPECT_NEAR(right.turn, kPi / 2, 0.1);
  EXPECT_TRUE(right.drifted);
  EXPECT_TRUE(right.linked);  // the left-hander follows 12 m later
  EXPECT_GE(right.turnIn, right.start);
  EXPECT_LE(right.turnIn, right.end);
  EXPECT_EQ(left.sign, -1.f);
  EXPECT_TRUE(left.drifted);
  EXPECT_FALSE(left.linked);  // a long straight after it
  EXPECT_NEAR(left.peak, 1.f / 30.f, 1e-4);
  EXPECT_FALSE(kink.drifted);
}

// Shallow bends are slid only where they swing into another bend the other way: an S of two
// shallow bends, or a flick into a big corner. A shallow bend out of a big corner onto a
// straight stays a grip bend, and no slide is swung into a corner that runs up shallow.
TEST(Autopilot, ShallowBendsAreSlidOnlyAsPartOfASwing) {
  RacingLine line = LineOf({{80, 0},
                            {20, -1.f / 60.f},  // S: 19 degrees left...
                            {6, 0},
                            {18, 1.f / 60.f},   // ...and 17 degrees right
                            {70, 0},
                            {18, -1.f / 100.f},  // a 10-degree flick left...
                            {10, 0},
                            {60, 1.f / 30.f},    // ...into 115 degrees right
                            {12, 0},
                            {15, -1.f / 60.f},   // 14 degrees left out of it, then a straight
                            {150, 0},
                            {18, -1.f / 100.f},  // a flick left...
                            {10, 0},
                            {50, 1.f / 150.f},   // ...into a right that runs up shallow...
                            {40, 1.f / 25.f},    // ...before it tightens
                            {150, 0}});
  std::vector<DriftCorner> c = FindDriftCorners(line, 1.f / 200.f);
  ASSERT_EQ(c.size(), 7u);
  EXPECT_TRUE(c[0].drifted && c[0].linked);
  EXPECT_TRUE(c[1].drifted);
  EXPECT_FALSE(c[1].linked);  // a straight after the S
  EXPECT_TRUE(c[2].drifted && c[2].linked);
  EXPECT_TRUE(c[3].drifted);
  EXPECT_FALSE(c[4].drifted);
  // The flick is slid, but the slide is not swung into a run-up it would die on: the corner
  // is slid from where it tightens.
  EXPECT_TRUE(c[5].drifted);
  EXPECT_FALSE(c[5].linked);
  EXPECT_GT(c[6].turnIn - c[6].start, 40.f);
  // Alone, neither bend of the S is worth a slide.
  for (const DriftCorner& s : FindDriftCorners(LineOf({{80, 0}, {20, -1.f / 60.f}, {150, 0}, {18, 1.f / 60.f}, {150, 0}}), 1.f / 200.f))
    EXPECT_FALSE(s.drifted);
}

RacingLine StraightLine() {
  RacingLine line;
  for (int i = 0; i < 600; ++i) {
    RacingLinePoint q;
    q.position = {0, 0, -300.f + i};
    q.tangent = {0, 0, 1};
    q.distance = static_cast<float>(i);
    line.points.push_back(q);
  }
  line.length = 1200;  // out along the slab and back as the crow flies
  return line;
}

// A flat slab under the straight line, the car at its start.
struct Slab {
  PhysicsWorld world;
  std::unique_ptr<Car> car;
  Slab() {
    BodyDesc d;
    d.type = BodyType::Static;
    d.position = {0, -1, 0};
    ColliderDesc slab;
    slab.halfExtents = {50, 1, 400};
    slab.material = 1;
    world.AddCollider(world.CreateBody(d), slab);
    car = std::make_unique<Car>(world, CarParams{}, Vec3{0, 0.3f, -290}, Quat{});
  }
  void Step(Autopilot& pilot) {
    const float dt = 1.f / 120.f;
    car->input = pilot.Update(*car, dt);
    car->FixedUpdate(dt);
    world.Step(dt);
  }
};

TEST(Autopilot, ALineWithoutCornersIsDrivenOnGrip) {
  RacingLine line = StraightLine();
  EXPECT_TRUE(FindDriftCorners(line, 1.f / 200.f).empty());
  Slab slab;
  AutopilotParams drift;
  drift.style = DriveStyle::Drift;
  Autopilot pilot(line, drift);
  for (int i = 0; i < 120 * 8; ++i) {
    slab.Step(pilot);
    ASSERT_NE(pilot.phase(), Autopilot::Phase::Entry);
  }
  EXPECT_GT(slab.car->forwardSpeed(), 15.f);
  EXPECT_LT(std::fabs(slab.car->position().x), 1.f);
}

TEST(Autopilot, AConeBesideTheLineIsPassedWithRoom) {
  RacingLine line = StraightLine();
  Slab slab;
  Autopilot pilot(line);
  const Vec3 cone{0.8f, 0, -200};  // 0.8 m right of the line, 90 m ahead
  pilot.obstacles = {cone};
  float closest = 1e9f;
  for (int i = 0; i < 120 * 12 && slab.car->position().z < cone.z + 5; ++i) {
    slab.Step(pilot);
    if (std::fabs(slab.car->position().z - cone.z) < 1.f)
      closest = std::min(closest, std::fabs(slab.car->position().x - cone.x));
  }
  ASSERT_LT(closest, 1e9f) << "never reached the cone";
  EXPECT_GT(closest, 1.4f);  // the car's half width (0.9 m) and a margin; on the line it would pass at 0.8
}

TEST(Autopilot, EntryFollowsTheCornerAndTheCar) {
  CarParams strong;  // 420 N*m in 1300 kg: the rear breaks loose on the throttle in low gears
  CarParams weak = strong;
  weak.maxEngineTorque = 150;
  weak.mass = 960;
  CarParams frontDriven = strong;
  frontDriven.driveLayout = DriveLayout::FF;
  struct Case {
    const char* what;
    const CarParams* car;
    float curvature, speed;
    DriftEntry expected;
  } cases[] = {
      {"strong car, hairpin", &strong, 1.f / 12.f, 9.f, DriftEntry::PowerOver},
      {"strong car, fast sweeper", &strong, 1.f / 150.f, 45.f, DriftEntry::WeightShift},
      {"weak car, hairpin", &weak, 1.f / 12.f, 9.f, DriftEntry::Handbrake},
      {"weak car, medium corner in second", &weak, 1.f / 40.f, 22.f, DriftEntry::WeightShift},
      {"front drive, anywhere", &frontDriven, 1.f / 40.f, 9.f, DriftEntry::Handbrake},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDriftEntry(*c.car, c.curvature, c.speed), c.expected) << c.what;
}

// The drift style slides every kind of car round the lot and keeps it going. (What each car of
// the catalogue scores, and how often it touches a wall, is measured by bench_autopilot.)
TEST(Autopilot, DriftStyleSlidesEveryDriveLayout) {
  for (DriveLayout layout : {DriveLayout::FR, DriveLayout::MR, DriveLayout::RR, DriveLayout::FF, DriveLayout::_4WD}) {
    SCOPED_TRACE(DriveLayoutName(layout));
    CarParams car;
    car.driveLayout = layout;
    if (layout == DriveLayout::MR || layout == DriveLayout::RR) car.centerOfMass.z = layout == DriveLayout::RR ? -0.6f : -0.2f;
    DriveSession s;
    std::string error;
    AutopilotParams pilot;
    pilot.style = DriveStyle::Drift;
    ASSERT_TRUE(s.Load(Slot(1), car, pilot, &error)) << error;
    ASSERT_EQ(s.track.data.layout, "drift_lot");
    bool held = false;
    while (s.time < 45) {
      s.Step();
      held |= s.pilot->phase() == Autopilot::Phase::Hold && std::fabs(s.car->driftAngle()) > 0.5f;
    }
    EXPECT_TRUE(held);
    EXPECT_GT(s.driftSeconds, 8.0);
    EXPECT_GT(s.pilot->progress(), 200.f);  // and it keeps going (a car stuck in a spin does not)
  }
}

// The walled industrial loop (10 m of road, barriers 1.5 m off it) in a rear-drive car and in
// one with twice its torque: the strong one holds its slides on part throttle instead of
// spinning them into the barriers and crawling on.
TEST(Autopilot, StrongAndWeakEnginesSlideTheWalledLoopClearOfTheBarriers) {
  for (float torque : {420.f, 900.f}) {
    SCOPED_TRACE(torque);
    CarParams car;
    car.maxEngineTorque = torque;
    DriveSession s;
    std::string error;
    AutopilotParams pilot;
    pilot.style = DriveStyle::Drift;
    ASSERT_TRUE(s.Load(Slot(4), car, pilot, &error)) << error;
    ASSERT_EQ(s.track.data.layout, "industrial_loop");
    int wallHits = 0;
    while (s.time < 60) {
      s.Step();
      for (const CollisionEvent& e : s.world.collisionEvents()) {
        if (e.kind != CollisionEvent::Kind::Enter) continue;
        CollisionEvent mine = e.bodyA == s.car->body() ? e : e.Flipped();
        if (mine.bodyA != s.car->body()) continue;
        for (ColliderId w : s.bodies.walls) wallHits += mine.colliderB == w;
      }
    }
    // (Full throttle in the strong car's slides spins it: a dozen hits and barely 450 m.)
    EXPECT_LE(wallHits, 6);
    EXPECT_GT(s.driftSeconds, 12.0);
    EXPECT_GT(s.pilot->progress(), 650.f);
  }
}

// A car held on the grid for the countdown is not stuck: it must not be backing up when the
// start comes.
TEST(Autopilot, ACarHeldForTheStartIsNotTakenForStuck) {
  DriveSession s;
  std::string error;
  ASSERT_TRUE(s.Load(Slot(1), CarParams{}, AutopilotParams{}, &error)) << error;
  for (int i = 0; i < 120 * 6; ++i) {  // 6 s of countdown: the pilot drives, the car is held
    s.car->input = s.pilot->Update(*s.car, s.dt);
    ASSERT_NE(s.pilot->phase(), Autopilot::Phase::Recover) << "at " << i * s.dt << " s";
  }
  EXPECT_GT(s.car->input.gas, 0.5f);  // ready to go the moment the car is let go
}

TEST(Autopilot, SameInputsGiveBitIdenticalRuns) {
  auto run = [] {
    DriveSession s;
    std::string error;
    AutopilotParams pilot;
    pilot.style = DriveStyle::Drift;  // slides make any divergence grow fast
    EXPECT_TRUE(s.Load(Slot(3), CarParams{}, pilot, &error)) << error;
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over the raw position bits
    for (int i = 0; i < 120 * 60; ++i) {
      s.Step();
      Vec3 p = s.car->position();
      uint32_t bits[3];
      std::memcpy(bits, &p, sizeof bits);
      for (uint32_t b : bits) hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
  };
  EXPECT_EQ(run(), run());
}

TEST(Autopilot, AutoplayDriveReportsWhatItDid) {
  AutoDriveResult r = RunAutopilotDrive(Slot(3), 60.f);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_GT(r.distance_m, 800);
  EXPECT_GT(r.top_speed_kmh, 90);
  EXPECT_GE(r.laps, 1);
  AutoDriveResult drift = RunAutopilotDrive(Slot(1), 30.f, DriveStyle::Drift);
  EXPECT_GT(drift.drift_seconds, 8);
  EXPECT_GT(drift.drift_seconds, 5 * r.drift_seconds);
  Log::SetEcho(false);  // the failure below is logged, as it should be
  AutoDriveResult bad = RunAutopilotDrive(Slot(99), 1.f);
  Log::SetEcho(true);
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.error.find("track_99"), std::string::npos);
}

}  // namespace
}  // namespace engine

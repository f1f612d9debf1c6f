// Tracks built into the scene and the autopilot driving them.
#include <cmath>

#include "platform/core/format.h"

#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/track_builder.h"
#include "support/log_capture.h"
#include "vehicle_fixture.h"

namespace vctest {
namespace {

// Loads small JSON scenes through the fixture, steps the engine frame by frame and checks what the
// world holds afterwards. One test builds a named track and lets the autopilot drive it, one gives
// the autopilot a line written out point by point, and one asks for tracks that cannot be built.
// Both driving tests put the car on its start pose before the first frame, then judge the drive by
// its progress and its distance from the line.
TEST_F(VehicleTest, AutopilotDrivesTheBuiltTrackThroughTheFinish) {
  load(R"({"name": "Track", "components": [{"type": "TrackBuilder", "track": "track_1"}]},)" +
       CarObject(R"(, {"type": "AutopilotDriver"}, {"type": "Probe"})"));
  auto* track = get<TrackBuilder>("Track");
  ASSERT_TRUE(track->built());
  for (const char* part : {"Track/Road", "Track/Ground", "Track/Finish", "Track/Car_Spawn_Position"})
    EXPECT_NE(h.find(part), nullptr) << part;
  EXPECT_TRUE(get<MeshCollider>("Track/Road")->inWorld());
  EXPECT_TRUE(get<BoxCollider>("Track/Finish")->isTrigger);
  EXPECT_EQ(track->cones().size(), track->data()->cones.size());
  ASSERT_NE(track->line(), nullptr);
  EXPECT_GT(track->line()->line().length, 100.f);

  // From the start pose behind the line, round the lot for a while.
  Transform& spawn = track->spawn()->transform();
  VehicleController& c = car();
  c.Teleport(spawn.position(), spawn.rotation());
  GameObject* finish = track->finish();
  auto* gate = finish->AddComponent<Probe>();
  Transform& t = h.get("Car").transform();
  const RacingLine& line = track->line()->line();
  Vec3 last = t.position();
  double driven = 0;
  float worstOffLine = 0;
  // 1500 frames, 25 s at 60 a second, so the 300 m asked for below is an average of 12 m/s with
  // the standing start included.
  for (int i = 0; i < 60 * 25; ++i) {
    h.frame();
    // Summed per frame, because a lap brings the car back near its start and the straight distance
    // would say little.
    driven += Vec3::Distance(t.position(), last);
    last = t.position();
    const RacingLinePoint& p = line.points[static_cast<size_t>(line.Nearest(last))];
    worstOffLine = std::max(worstOffLine, Vec3::Distance(Vec3{p.position.x, 0, p.position.z}, Vec3{last.x, 0, last.z}));
  }
  EXPECT_GT(driven, 300.0);
  EXPECT_LT(worstOffLine, 8.f);
  EXPECT_NEAR(Vec3::Distance(t.position(), c.car()->position()), 0.f, 1e-4f);
  auto* pilot = get<AutopilotDriver>("Car")->autopilot();
  ASSERT_NE(pilot, nullptr);
  EXPECT_GT(pilot->progress(), 250.f);

  // Each crossing of the line is an enter and an exit, on both sides.
  ASSERT_GE(gate->log.size(), 2u);
  EXPECT_EQ(gate->log[0], "enter:Car");
  EXPECT_EQ(gate->log[1], "exit:Car");
  const Probe& carSide = *get<Probe>("Car");
  EXPECT_TRUE(carSide.saw("enter:Finish"));
  EXPECT_TRUE(carSide.saw("exit:Finish"));
  // Driving on the road touches nothing solid but the ground under the wheels.
  for (const std::string& e : carSide.log) EXPECT_NE(e.rfind("hit:", 0), 0u) << e;
}

TEST_F(VehicleTest, AutopilotFollowsALineGivenInData) {
  // A 40 m radius ring of points on flat ground.
  std::string ring;
  for (int i = 0; i < 24; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / 24.f;
    // Point 0 is (0, 0, 0) and point 6, a quarter turn on, is (40, 0, -40): the ring is centred on
    // (0, 0, -40).
    ring += Format("{0}[{1}, 0, {2}]", i ? ", " : "", 40.f * std::sin(a), 40.f * std::cos(a) - 40.f);
  }
  load(std::string(kGround) + R"(, {"name": "Line", "components": [{"type": "TrackLine", "points": [)" + ring +
       R"(]}]},)" + CarObject(R"(, {"type": "AutopilotDriver", "style": "Grip", "params": {"maxSpeedKmh": 60}})",
                              "[0, 0.3, 0]"));
  // The start faces along the ring: clockwise seen from above from (0, 0, 0) is +X.
  car().Teleport({0, 0.3f, 0}, Quat::Euler(0, 90, 0));
  const RacingLine& line = get<TrackLine>("Line")->line();
  // 24 chords of about 10.44 m make 250.6 m against the circle's 251.3 m, so the tolerance admits
  // a polygon or a smoothed curve.
  EXPECT_NEAR(line.length, 2 * kPi * 40.f, 2.f);
  EXPECT_NEAR(line.points[0].curvature, 1.f / 40.f, 0.005f);
  h.seconds(20);
  Vec3 p = h.get("Car").transform().position();
  // Anywhere from 34 to 46 m from the ring's centre passes.
  EXPECT_NEAR(Vec3::Distance(Vec3{p.x, 0, p.z}, Vec3{0, 0, -40}), 40.f, 6.f);
  EXPECT_GT(get<AutopilotDriver>("Car")->autopilot()->progress(), 150.f);
}

TEST_F(VehicleTest, BadTracksAreReportedAndBuildNothing) {
  struct Case {
    const char* track;
    const char* message;
  } cases[] = {{"", "'Track': TrackBuilder without a track name"},
               {"no_such_track", "'Track': track 'no_such_track' not built"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    Engine::ResetWorld();
    // Has to exist before load, since the message is logged while the scene loads.
    cstest::LogCapture log;
    // Doubled braces are Format's escape for literal ones. load still expects a root object, so a
    // bad track must not fail the scene.
    load(Format(R"({{"name": "Track", "components": [{{"type": "TrackBuilder", "track": "{0}"}]}})", c.track));
    auto* track = get<TrackBuilder>("Track");
    EXPECT_FALSE(track->built());
    EXPECT_EQ(h.get("Track").transform().childCount(), 0);
    EXPECT_TRUE(log.contains(c.message)) << log.joined();
  }
}

}  // namespace
}  // namespace vctest

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

TEST(Autopilot, DriftStyleHoldsASlideThroughTheLongCorner) {
  DriveSession s;
  std::string error;
  AutopilotParams pilot;
  pilot.style = DriveStyle::Drift;
  ASSERT_TRUE(s.Load(Slot(1), CarParams{}, pilot, &error)) << error;
  ASSERT_EQ(s.track.data.layout, "drift_lot");
  double held = 0, best = 0;
  bool heldInHold = false;
  while (s.time < 30) {
    s.Step();
    float a = std::fabs(s.car->driftAngle());
    held = (a >= 0.35f && a <= 1.2f) ? held + s.dt : 0;
    best = std::max(best, held);
    heldInHold |= held > 1.0 && s.pilot->phase() == Autopilot::Phase::Hold;
  }
  EXPECT_GE(best, 2.0);
  EXPECT_TRUE(heldInHold);
  EXPECT_GT(s.crossings, 1);  // and it keeps going round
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

// `--autoplay --track NAME`: the autopilot drives a bare track and the run's
// figures come out as one JSON line on standard output.
#pragma once

#include <string>

struct TrackAutoplayResult {
  bool ok = false;
  std::string error;
  double distance_m = 0;
  double top_speed_kmh = 0;
  double drift_seconds = 0;  // s with |driftAngle| > 0.35 rad
  int laps = 0;
};

TrackAutoplayResult RunTrackAutoplay(const std::string& track, double seconds);
std::string TrackAutoplayJson(const std::string& track, const TrackAutoplayResult& r);

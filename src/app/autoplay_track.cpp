/*
 * Drives a track with the drifting autopilot in a plain loop of fixed steps, adding up drift time,
 * and formats the figures as JSON. A refused name or failed load returns early with ok false and
 * error set.
 */
#include "app/autoplay_track.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/system/paths.h"
#include "platform/vehicle/autopilot/drive.h"

using namespace engine;

TrackAutoplayResult RunTrackAutoplay(const std::string& track, double seconds) {
  TrackAutoplayResult r;
  // Letters, digits, '_' and '-' only: the name becomes part of a path, so "../x" is refused, and
  // TrackAutoplayJson prints it without escaping.
  bool plain = !track.empty() && std::all_of(track.begin(), track.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
  if (!plain) {
    r.error = "no track named \"" + track + "\"";
    return r;
  }
  DriveSession session;
  AutopilotParams pilot;
  pilot.style = DriveStyle::Drift;
  std::string path = TrackPath(ContentDir().string(), track);
  if (!session.Load(path, CarParams{}, pilot, &r.error)) return r;
  int steps = static_cast<int>(std::lround(seconds / session.dt));
  for (int i = 0; i < steps; ++i) {
    session.Step();
    // The threshold players call a drift, stricter than the session's own counter.
    if (std::fabs(session.car->driftAngle()) > 0.35f) r.drift_seconds += session.dt;
  }
  r.ok = true;
  r.distance_m = session.distance;
  r.top_speed_kmh = session.topSpeedKmh;
  // The first crossing starts a lap instead of ending one: 3 crossings make 2 laps, and none gives
  // 0, not -1.
  r.laps = std::max(session.crossings - 1, 0);
  return r;
}

std::string TrackAutoplayJson(const std::string& track, const TrackAutoplayResult& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "{\"track\": \"%s\", \"distance_m\": %.1f, \"top_speed_kmh\": %.1f, \"drift_seconds\": %.2f, "
                "\"laps\": %d}",
                track.c_str(), r.distance_m, r.top_speed_kmh, r.drift_seconds, r.laps);
  return buf;
}

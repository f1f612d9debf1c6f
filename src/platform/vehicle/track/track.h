// Tracks as data. content/tracks/<name>.json holds a closed centre line of
// control points with widths, camber and surfaces; BuildTrack turns it into
// meshes (each usable to draw and as a triangle-mesh collider), the start
// line trigger, the spawn pose, cones and a racing line.
//
// File format (all lengths in metres):
//   name, title, layout, timeOfDay ("day" | "dusk" | "night"), lights (bool),
//   surface (default road surface), ground (surface beside the road),
//   wallOffset (road edge to barrier, 0 = none), wallHeight, shoulder (ground
//   width beside the road), spawnBack (start position behind the line),
//   points: [{x, y, z, width, camber (degrees, positive lifts the left edge),
//             surface (optional)}], at least four, in driving order,
//   cones: [[x, y, z], ...],
//   setting ("lot" | "harbour" | "mountain" | "circuit" | "industrial" | "riverside"; what
//   stands around the road), barrier ("concrete" | "tyres" | "guardrail"), runoff ("grass" |
//   "gravel" | "concrete"), hills (m, height of the land away from the road), wet (bool)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/pose.h"

namespace engine {

// Scene object names the game looks up on a track.
constexpr const char* kSpawnObjectName = "Car_Spawn_Position";
constexpr const char* kFinishObjectName = "Finish";

struct TrackControlPoint {
  Vec3 position;
  float width = 10.f;   // m
  float camber = 0.f;   // degrees, positive lifts the left edge
  uint32_t surface = 0; // Surface id
};

struct TrackData {
  std::string name, title, layout;
  std::string timeOfDay = "day";
  bool lights = false;
  uint32_t surface = 1;      // default road surface (asphalt)
  uint32_t ground = 7;       // grass
  float wallOffset = 3.f;    // m
  float wallHeight = 1.f;    // m
  float shoulder = 8.f;      // m
  float spawnBack = 10.f;    // m
  // How the surroundings look (the builder of the scenery reads these; physics does not).
  std::string setting = "circuit";
  std::string barrier = "concrete";
  std::string runoff = "grass";
  float hills = 6.f;         // m the land rises away from the road
  bool wet = false;
  std::vector<TrackControlPoint> points;
  std::vector<Vec3> cones;
};

// Reads and validates a track file. On failure returns false and sets
// `error` to a message naming the file and, for a bad point, its index;
// the message is also logged.
bool LoadTrackFile(const std::string& path, TrackData* out, std::string* error);
bool ParseTrack(const std::string& json, const std::string& fileName, TrackData* out, std::string* error);

struct TrackMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;    // triangles, counter-clockwise seen from the front
  std::vector<uint32_t> surfaces;   // one Surface id per triangle
  size_t triangleCount() const { return indices.size() / 3; }
};

// One sample of the smoothed centre line, every ~2 m.
struct TrackSample {
  Vec3 position;
  Vec3 tangent;    // unit, driving direction
  Vec3 right;      // unit, across the road (banked)
  Vec3 up;         // unit, road surface normal
  float distance = 0;  // m from the start line along the centre
  float width = 0;     // m
  float curvature = 0; // 1/m in the ground plane, positive turning right
  uint32_t surface = 0;
};

struct RacingLinePoint {
  Vec3 position;
  Vec3 tangent;
  float distance = 0;   // m along the line from the start
  float curvature = 0;  // 1/m, positive turning right
  float grip = 1;       // surface grip factor under it
  float offset = 0;     // m right of the centre line
  float halfWidth = 0;  // m from the centre line to either road edge (0: not known)
};

struct RacingLine {
  std::vector<RacingLinePoint> points;
  float length = 0;  // m
  // Index of the point nearest `p`, searching forward from `hint` when given.
  int Nearest(const Vec3& p, int hint = -1) const;
  // Interpolated point at distance s (wrapped into 0..length).
  RacingLinePoint At(float s) const;
};

// A racing line's point positions as three plain arrays (m, world), for a driver that
// searches them every step: Nearest answers exactly as RacingLine::Nearest, in fewer
// instructions. A copy: made again when the line's points change.
struct RacingLinePositions {
  std::vector<float> x, y, z;
  RacingLinePositions() = default;
  explicit RacingLinePositions(const RacingLine& line);
  int Nearest(const Vec3& p, int hint = -1) const;
};

struct Track {
  TrackData data;
  std::vector<TrackSample> centre;
  float length = 0;           // m, one lap along the centre
  TrackMesh road, ground, walls;
  Pose spawn;                 // "Car_Spawn_Position": behind the line, facing the way round
  Pose finish;                // "Finish": trigger box centre, +Z along the driving direction
  Vec3 finishHalfExtents;     // m
  std::vector<Vec3> cones;
  RacingLine racingLine;

  // Nearest centre sample, searching near `hint` when given.
  int NearestSample(const Vec3& p, int hint = -1) const;
};

bool BuildTrack(const TrackData& data, Track* out, std::string* error);
// Load and build in one go.
bool LoadTrack(const std::string& path, Track* out, std::string* error);

// The track's static geometry in a physics world. Each mesh is cut into
// pieces of a few dozen metres so a wheel's ray only searches the piece
// under it.
struct TrackBodies {
  BodyId body;
  std::vector<MeshId> meshes;
  std::vector<ColliderId> road, ground, walls;
  ColliderId finish;
  bool IsRoad(ColliderId c) const;
};
TrackBodies AddTrackToWorld(PhysicsWorld& world, const Track& track, int layer = 0);

// content/tracks/<name>.json under `contentDir`.
std::string TrackPath(const std::string& contentDir, const std::string& name);

}  // namespace engine

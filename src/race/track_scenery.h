// What a track looks like beyond its collision meshes: the painted road, kerbs, run-off,
// barriers, the land around it, the start gantry and the props of its setting. Plain
// geometry grouped by the look it is drawn with, so tests can inspect it and the dressing
// turns each group into renderers. Deterministic: the same track gives the same scenery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/vehicle/track/track.h"

// The looks scenery is drawn with (each becomes one material).
enum class SceneryLook : uint8_t {
  Road,        // asphalt texture, vertex colour darkens the racing line
  Paint,       // edge lines, finish line, kerbs: vertex-coloured, lifted a little
  Runoff,      // grass, gravel or concrete beside the road
  Barrier,     // the track's walls with their barrier texture
  Terrain,     // the land, vertex-coloured by height and slope
  Water,       // harbour water
  Painted,     // props: vertex-coloured painted metal and concrete
  Foliage,     // pine needles and bushes: vertex-coloured, matte
  Glow,        // lamp heads, lit windows, start lights: unlit vertex colour
  LightPool,   // warm discs of lamp light on the road (additive)
  Distant,     // hills and skyline far away: vertex-coloured, unshadowed
  Count
};

struct SceneryMesh {
  SceneryLook look = SceneryLook::Painted;
  std::vector<engine::Vec3> positions, normals;
  std::vector<engine::Vec2> uvs;
  std::vector<engine::Color> colors;
  std::vector<uint32_t> indices;
  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
  // Appends a triangle-list quad a-b-c-d (counter-clockwise seen from its front).
  void Quad(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c, const engine::Vec3& d,
            const engine::Color& col, engine::Vec2 uv0 = {0, 0}, engine::Vec2 uv1 = {1, 1});
  // A box of `size` (m) centred at `centre`, turned by `rot`.
  void Box(const engine::Vec3& centre, const engine::Vec3& size, const engine::Quat& rot, const engine::Color& col);
  // A cylinder (or a cone when `topRadius` is 0) standing on `base`, along `axis`.
  void Cylinder(const engine::Vec3& base, const engine::Vec3& axis, float radius, float topRadius, float height,
                int segments, const engine::Color& col, bool caps = true);
};

struct TrackScenery {
  std::vector<SceneryMesh> meshes;  // several per look: props are cut into chunks for culling
  engine::Vec3 gantryLights[5];     // world positions of the start lights on the gantry, track frame
  engine::Vec3 gantryFacing;        // the way the lights face (towards the grid)
  size_t triangleCount() const;
};

// Builds everything; `chunk` is the size (m) of the squares props are grouped into. Without
// `surroundings` the land, the distant scenery and the props beyond the road are left out: they
// only show, and a run with nothing to draw them on would build them for nobody.
TrackScenery BuildTrackScenery(const engine::Track& track, float chunk = 160.f, bool surroundings = true);

// Parts of the builder, exposed for tests.
namespace scenery {
// Distance (m, in the ground plane) from `p` to the road's centre line and the index of the
// nearest centre sample.
float DistanceToCentre(const engine::Track& t, const engine::Vec3& p, int* nearest = nullptr);
// Samples whose corner the kerb goes on: the inside of every corner tighter than `radius`.
std::vector<int> KerbSamples(const engine::Track& t, float radius = 120.f);
}  // namespace scenery

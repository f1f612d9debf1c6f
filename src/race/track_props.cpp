/*
 * Builds the ground, water, distant shapes and props around a track and appends them as coloured
 * meshes, grouped by look and map square. One object measures the track's extent, then lays the
 * terrain grid, the far shapes and the setting's props, in that order. Props take their height
 * from the same formula as the terrain, and most are tested against road, barriers and water
 * before they are added. A single random generator, seeded with the track's name, feeds the random
 * choices, so an added, removed or reordered draw changes what is placed after it.
 */
#include "race/track_props.h"

#include "platform/vehicle/surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using engine::Color;
using engine::Quat;
using engine::Track;
using engine::TrackData;
using engine::TrackSample;
using engine::Vec2;
using engine::Vec3;

namespace props {

namespace {

Color Hex(uint32_t rgb, float k = 1.f) {
  return {std::min(1.f, ((rgb >> 16) & 255) / 255.f * k), std::min(1.f, ((rgb >> 8) & 255) / 255.f * k),
          std::min(1.f, (rgb & 255) / 255.f * k), 1};
}

// Small deterministic generator: the same track always gets the same scenery.
struct Rng {
  // Must not be 0: shifts and xors of 0 give 0 again, and the generator would return 0 for good.
  uint32_t s;
  explicit Rng(const std::string& seed) : s(2166136261u) {
    for (char c : seed) s = (s ^ static_cast<uint8_t>(c)) * 16777619u;
    if (!s) s = 1;
  }
  // One xorshift step, then the low 24 bits over 2^24. A float holds 24 bits exactly, so the
  // result is at least 0 and stays below 1.
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s & 0xFFFFFF) / 16777216.f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
  int Int(int n) { return std::min(n - 1, static_cast<int>(Next() * n)); }
};

// Repeatable value from 0 to 1 for a lattice point. It keeps no state, so noise can be sampled in
// any order without disturbing Rng.
float Hash(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.f;
}
float Noise(float x, float z) {
  int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
  float fx = x - ix, fz = z - iz;
  fx = fx * fx * (3 - 2 * fx);
  fz = fz * fz * (3 - 2 * fz);
  float a = Hash(ix, iz), b = Hash(ix + 1, iz), c = Hash(ix, iz + 1), d = Hash(ix + 1, iz + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}
float Fbm(float x, float z) { return Noise(x, z) * 0.55f + Noise(x * 2.1f + 5, z * 2.1f + 3) * 0.3f + Noise(x * 4.3f, z * 4.3f) * 0.15f; }

// Eased step from 0 at `a` to 1 at `b`. With `a` above `b` it falls instead: Smooth(0.82, 0.6, x)
// is 0 for x of 0.82 and more, 0.5 at 0.71 and 1 from 0.6 down, which is how Terrain reads
// steepness from a normal.
float Smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
  return t * t * (3 - 2 * t);
}

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

bool Waterside(const TrackData& d) { return d.setting == "harbour" || d.setting == "lot"; }
// Decides whether lamp heads glow and pools of light are drawn. Windows follow the `lights` flag
// alone, so an industrial track at another time than "day" can have lit lamps and dark windows.
bool Lit(const TrackData& d) { return d.lights || (d.setting == "industrial" && d.timeOfDay != "day"); }

// Where the quay ends and the water begins: a line of constant x left of the layout.
float WaterEdge(const Track& t) {
  float minX = 1e30f;
  for (const TrackSample& s : t.centre) minX = std::min(minX, s.position.x - s.width * 0.5f);
  // Half the width was taken along x whichever way the road runs, so the line cannot cut into it.
  // A leftmost edge of -100 and a wallOffset of 3 give -117.
  return minX - t.data.wallOffset - 14.f;
}

// Keeps references to the track and to the scenery it appends to, so both must outlive it. Its
// methods share the random state, the water line and the list of groups made here.
class Land {
 public:
  Land(const Track& t, TrackScenery& out, float chunk) : t_(t), d_(t.data), out_(out), chunk_(chunk), rng_(t.data.name) {
    for (const TrackSample& s : t.centre) {
      lo_ = {std::min(lo_.x, s.position.x), 0, std::min(lo_.z, s.position.z)};
      hi_ = {std::max(hi_.x, s.position.x), 0, std::max(hi_.z, s.position.z)};
      halfMax_ = std::max(halfMax_, s.width * 0.5f);
    }
    // Without water the line lies at -1e30, so the test in Free and the clamp in Terrain need no
    // special case.
    water_ = Waterside(d_) ? WaterEdge(t) : -1e30f;
  }

  // Finds or starts the group for a look in the map square holding `p`. The reference lasts only
  // until a new group is added, which can move the whole array: fetch it again after any call that
  // may add one.
  SceneryMesh& Mesh(SceneryLook look, const Vec3& p) {
    int cx = static_cast<int>(std::floor(p.x / chunk_)), cz = static_cast<int>(std::floor(p.z / chunk_));
    // Only groups from first_ on are searched, as keys_ knows nothing of those present before.
    // Painted, which the gantry uses too, can therefore have two groups for one square.
    for (size_t i = first_; i < out_.meshes.size(); ++i)
      if (out_.meshes[i].look == look && keys_[i - first_] == std::make_pair(cx, cz)) return out_.meshes[i];
    out_.meshes.emplace_back();
    out_.meshes.back().look = look;
    keys_.push_back({cx, cz});
    return out_.meshes.back();
  }

  // Distance to the centre line and the road height there.
  float Clearance(const Vec3& p, float* roadY = nullptr, float* half = nullptr) const {
    int i = 0;
    float d = scenery::DistanceToCentre(t_, p, &i);
    if (roadY) {
      const TrackSample& s = t_.centre[i];
      // On a banked road one edge lies below the centre; the lower one counts, or the land would
      // show above it. A width of 10 with right.y = 0.1 lowers the result by 0.5 m.
      float edgeDrop = std::fabs(s.right.y) * s.width * 0.5f;
      *roadY = s.position.y - edgeDrop;
    }
    if (half) *half = t_.centre[i].width * 0.5f;
    return d;
  }
  // Free for a prop of radius r: off the road, its barriers and the water.
  bool Free(const Vec3& p, float r) const {
    if (p.x - r < water_ + 2) return false;
    float half = 0;
    float d = Clearance(p, nullptr, &half);
    // The nearest stretch of the whole layout is measured, so a prop beside one part cannot stand
    // on another. Half-width 5, a wallOffset of 0.3 (raised to 0.5) and r = 2 need more than 9 m.
    return d > half + std::max(d_.wallOffset, 0.5f) + 1.5f + r;
  }
  // Height at the exact point, while the drawn terrain is interpolated between grid nodes, so the
  // two can differ slightly. Trunks and lamp posts start 0.3 m lower, which hides small gaps. p.y
  // is ignored.
  float Ground(const Vec3& p) const {
    float roadY = 0, half = 0;
    float d = Clearance(p, &roadY, &half);
    return LandHeight(d_, p.x, p.z, d, roadY, half);
  }

  // All heights are computed before the first cell is built, since normals need the neighbouring
  // nodes.
  void Terrain() {
    const float margin = 320.f;
    float x0 = std::max(lo_.x - margin, water_), x1 = hi_.x + margin, z0 = lo_.z - margin, z1 = hi_.z + margin;
    const int cells = 96;
    float step = std::max((x1 - x0), (z1 - z0)) / cells;
    // Square cells, 96 along the longer side. An area of 1920 by 1010 m gets a step of 20 m and 96
    // by 51 cells; rounding up lets the last row run 10 m past the edge rather than fall short.
    int nx = std::max(2, static_cast<int>(std::ceil((x1 - x0) / step))), nz = std::max(2, static_cast<int>(std::ceil((z1 - z0) / step)));
    std::vector<Vec3> pos((nx + 1) * (nz + 1));
    std::vector<float> near((nx + 1) * (nz + 1));
    for (int j = 0; j <= nz; ++j)
      for (int i = 0; i <= nx; ++i) {
        Vec3 p{x0 + i * step, 0, z0 + j * step};
        float roadY = 0, half = 0;
        float d = Clearance(p, &roadY, &half);
        p.y = LandHeight(d_, p.x, p.z, d, roadY, half);
        pos[j * (nx + 1) + i] = p;
        near[j * (nx + 1) + i] = d - half;
      }
    const Color grass = Hex(0x5E7A3A), dry = Hex(0x7C8A4A), rock = Hex(0x6F6A63), concrete = Hex(0x8C8B86),
                gravel = Hex(0x7A6E58), soil = Hex(0x6E5A40);
    bool paved = d_.setting == "lot" || d_.setting == "harbour" || d_.setting == "industrial";
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) {
        int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, e = c + 1;
        Vec3 mid = (pos[a] + pos[e]) * 0.5f;
        SceneryMesh& m = Mesh(SceneryLook::Terrain, mid);
        auto colour = [&](int k) {
          const Vec3& p = pos[k];
          float v = Fbm(p.x * 0.02f, p.z * 0.02f);
          Color base = Color::Lerp(grass, dry, v);
          if (d_.runoff == "gravel" || d_.surface == static_cast<uint32_t>(engine::Surface::Dirt)) base = Color::Lerp(base, soil, 0.35f);
          // Concrete up to 40 m from the road's edge, then fading: at 90 m the ground colour has
          // 45 %, from 140 m on 90 %.
          if (paved) base = Color::Lerp(concrete, base, Smooth(40.f, 140.f, near[k]) * 0.9f);
          // Rock where the land is steep or high.
          Vec3 n = Normal(pos, nx, nz, i, j);
          float steep = Smooth(0.82f, 0.6f, n.y) + Smooth(d_.hills * 0.45f, d_.hills * 0.8f, p.y - pos[0].y * 0.f);
          base = Color::Lerp(base, rock, std::min(1.f, steep) * (d_.setting == "mountain" ? 1.f : 0.6f));
          if (near[k] < 6.f && !paved) base = Color::Lerp(gravel, base, near[k] / 6.f);
          float k2 = 0.92f + 0.16f * Noise(p.x * 0.3f, p.z * 0.3f);
          return Color{base.r * k2, base.g * k2, base.b * k2, 1};
        };
        uint32_t base = static_cast<uint32_t>(m.positions.size());
        for (int k : {a, b, e, c}) {
          m.positions.push_back(pos[k]);
          int ii = k % (nx + 1), jj = k / (nx + 1);
          // Normal looks one node ahead in both directions, so the last column and row borrow from
          // the node before. Cells that share a node compute the same normal, which keeps the
          // shading smooth.
          m.normals.push_back(Normal(pos, nx, nz, std::min(ii, nx - 1), std::min(jj, nz - 1)));
          m.uvs.push_back({pos[k].x / 8.f, pos[k].z / 8.f});
          m.colors.push_back(colour(k));
        }
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      }
    if (Waterside(d_)) Water(z0, z1);
  }

  void Water(float z0, float z1) {
    // The quay wall and the harbour basin beyond it.
    const float level = -1.4f;
    SceneryMesh& w = Mesh(SceneryLook::Water, {water_ - 300, 0, (z0 + z1) / 2});
    Vec3 a{water_ - 900, level, z0 - 600}, b{water_, level, z0 - 600}, c{water_, level, z1 + 600}, d{water_ - 900, level, z1 + 600};
    w.Quad(a, d, c, b, Hex(0x27506B), {a.x / 20, a.z / 20}, {c.x / 20, c.z / 20});
    // Sections of 40 m, each wall box 40.2 m long to overlap its neighbours. Bollards at 5, 15, 25
    // and 35 m keep their 10 m spacing across the joints.
    for (float z = z0; z < z1; z += 40.f) {
      Vec3 p{water_ + 0.5f, 0, z + 20};
      float top = Ground({water_ + 1, 0, z + 20});
      SceneryMesh& m = Mesh(SceneryLook::Painted, p);
      // Runs from 1 m under the water up to the land: with top = 0.6 the centre is at -0.9 and the
      // height 3, so from -2.4 to 0.6.
      m.Box({water_ + 0.4f, (top + level - 1.f) * 0.5f, z + 20}, {0.8f, top - level + 1.f, 40.2f}, Quat{}, Hex(0x9A968C));
      // Bollards along the edge, every 10 m.
      for (int k = 0; k < 4; ++k)
        m.Cylinder({water_ + 1.2f, top, z + 5 + k * 10.f}, Vec3::up(), 0.22f, 0.26f, 0.6f, 8, Hex(0x2B2E33));
    }
  }

  // Differences to the next node in x and z, so i must stay below nx and j below nz. Crossing dz
  // with dx, in that order, points the result up.
  Vec3 Normal(const std::vector<Vec3>& pos, int nx, int nz, int i, int j) const {
    int a = j * (nx + 1) + i;
    Vec3 dx = pos[a + 1] - pos[a], dz = pos[a + nx + 1] - pos[a];
    (void)nz;
    return Vec3::Cross(dz, dx).normalized();
  }

  // Far-away shapes: a ring of hills (or ridges in blue haze), and a skyline by the sea.
  void Distant() {
    Vec3 centre = (lo_ + hi_) * 0.5f;
    float radius = std::max(hi_.x - lo_.x, hi_.z - lo_.z) * 0.5f + 420.f;
    out_.meshes.emplace_back().look = SceneryLook::Distant;
    // This group is added without Mesh, so its key must be pushed by hand to keep keys_ in step;
    // the number is one no nearby position yields.
    keys_.push_back({1 << 20, 0});
    const size_t mi = out_.meshes.size() - 1;  // by index: window groups added below may move it
    const int seg = 72;
    bool mountain = d_.setting == "mountain";
    float base = pos0();
    Color near = mountain ? Hex(0x56707E) : Hex(0x6F8A78), far = mountain ? Hex(0x8EA4B8) : Hex(0x9CB0B8);
    for (int ring = 0; ring < 2; ++ring) {
      float r = radius * (ring ? 1.45f : 1.f);
      float amp = (mountain ? 150.f : 28.f + d_.hills * 2.f) * (ring ? 1.5f : 1.f);
      for (int i = 0; i < seg; ++i) {
        float a0 = 2 * engine::kPi * i / seg, a1 = 2 * engine::kPi * (i + 1) / seg;
        auto h = [&](float a) {
          // Sampled around a circle, so the noise meets itself after a full turn and the ring
          // closes without a step.
          float n = Fbm(std::cos(a) * 3 + ring * 7, std::sin(a) * 3);
          return base - 10 + amp * (0.25f + n * (mountain ? 1.1f : 0.9f));
        };
        Vec3 p0{centre.x + std::sin(a0) * r, base - 30, centre.z + std::cos(a0) * r};
        Vec3 p1{centre.x + std::sin(a1) * r, base - 30, centre.z + std::cos(a1) * r};
        Vec3 q0{p0.x, h(a0), p0.z}, q1{p1.x, h(a1), p1.z};
        out_.meshes[mi].Quad(p0, p1, q1, q0, ring ? far : near);
      }
    }
    if (Waterside(d_) || d_.setting == "industrial") {
      // A city across the water: blocks of varied height.
      for (int i = 0; i < 40; ++i) {
        // Angles run from +z towards +x, so -2.4 to -0.7 lies on the low-x side, where the water
        // is; industrial blocks go all round.
        float a = (d_.setting == "industrial" ? rng_.Range(0, 2 * engine::kPi) : rng_.Range(-2.4f, -0.7f));
        float r = radius * rng_.Range(0.75f, 0.95f);
        float w = rng_.Range(18, 40), h = rng_.Range(20, 80);
        Vec3 p{centre.x + std::sin(a) * r, base + h * 0.5f - 2, centre.z + std::cos(a) * r};
        out_.meshes[mi].Box(p, {w, h, w * rng_.Range(0.7f, 1.3f)}, Quat::Euler(0, a * 57.3f, 0),
                            Hex(0x7A8494, rng_.Range(0.8f, 1.1f)));
        if (d_.lights) Windows(p, {w, h, w}, a * 57.3f, 0.5f);
      }
    }
  }
  float pos0() const { return t_.centre.empty() ? 0.f : t_.centre[0].position.y - 0.3f; }

  // Rows of window quads on the faces of a block; at night some are lit.
  void Windows(const Vec3& c, const Vec3& size, float yawDeg, float litShare) {
    Quat q = Quat::Euler(0, yawDeg, 0);
    SceneryMesh& g = Mesh(SceneryLook::Glow, c);
    const Color lit = Hex(0xFFD27A), dark = Hex(0x1C2430);
    for (int face = 0; face < 4; ++face) {
      Quat fq = q * Quat::Euler(0, face * 90.f, 0);
      float half = (face % 2 ? size.x : size.z) * 0.5f, across = (face % 2 ? size.z : size.x);
      Vec3 out = fq * Vec3::forward(), right = fq * Vec3::right();
      // One window per 4 m: a face 24 m wide and 60 m high gets 6 columns and 15 rows. The 3.5 m
      // band of a shed would get no row without the max.
      int cols = std::max(1, static_cast<int>(across / 4.f)), rows = std::max(1, static_cast<int>(size.y / 4.f));
      for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
          if (rng_.Next() < 0.25f) continue;
          Color col = rng_.Next() < litShare ? lit : dark;
          Vec3 o = c + out * (half + 0.05f) + right * ((k + 0.5f) * across / cols - across * 0.5f) +
                   Vec3::up() * ((r + 0.5f) * size.y / rows - size.y * 0.5f);
          Vec3 dx = right * 0.9f, dy = Vec3::up() * 0.8f;
          g.Quad(o - dx - dy, o + dx - dy, o + dx + dy, o - dx + dy, col);
        }
    }
  }

  // --- props ----------------------------------------------------------------------------------

  void Container(const Vec3& p, float yaw, int high) {
    static const uint32_t kColours[] = {0xA6452B, 0x2F5B8C, 0x3E7B4F, 0xA6452B, 0x8E8E86, 0xC9A227, 0x2F5B8C};
    SceneryMesh& m = Mesh(SceneryLook::Painted, p);
    for (int k = 0; k < high; ++k)
      m.Box(p + Vec3::up() * (1.3f + k * 2.6f), {2.44f, 2.59f, 6.06f}, Quat::Euler(0, yaw + rng_.Range(-2, 2), 0),
            Hex(kColours[rng_.Int(7)], rng_.Range(0.85f, 1.1f)));
  }
  // Needs no yaw: the boom reaches 57 m to the low-x side and 13 m to the other, and the water is
  // on the low-x side.
  void Crane(const Vec3& p, uint32_t colour) {
    SceneryMesh& m = Mesh(SceneryLook::Painted, p);
    Color c = Hex(colour);
    for (float dx : {-6.f, 6.f})
      for (float dz : {-7.f, 7.f}) m.Box(p + Vec3{dx, 15, dz}, {0.9f, 30, 0.9f}, Quat{}, c);
    for (float dz : {-7.f, 7.f}) m.Box(p + Vec3{0, 29, dz}, {13, 1.4f, 1.2f}, Quat{}, c);
    m.Box(p + Vec3{-22, 32, 0}, {70, 2.2f, 2.4f}, Quat{}, c);  // boom over the water
    m.Box(p + Vec3{4, 34, 0}, {8, 4, 6}, Quat{}, Hex(0xE8E6E0));
    m.Box(p + Vec3{0, 38, 0}, {1, 10, 1}, Quat{}, c);
  }
  void Pine(const Vec3& p, float s) {
    Color g = Hex(0x2F4A2A, rng_.Range(0.8f, 1.2f));
    Mesh(SceneryLook::Painted, p).Cylinder(p - Vec3::up() * 0.3f, Vec3::up(), 0.22f * s, 0.16f * s, 2.4f * s, 6, Hex(0x4A3526));
    SceneryMesh& m = Mesh(SceneryLook::Foliage, p);  // after the trunk: a new group may move the others
    // Three cones starting at 1.4, 3.3 and 5.2 m, each 3.2 m high, so neighbours overlap by 1.3 m
    // and the tip is at 8.4 m, all times `s`.
    for (int k = 0; k < 3; ++k)
      m.Cylinder(p + Vec3::up() * ((1.4f + k * 1.9f) * s), Vec3::up(), (2.3f - k * 0.6f) * s, 0, 3.2f * s, 8,
                 Color{g.r * (1 + k * 0.08f), g.g * (1 + k * 0.08f), g.b, 1}, false);
  }
  void Broadleaf(const Vec3& p, float s) {
    Color g = Hex(0x4E6E32, rng_.Range(0.8f, 1.2f));
    Mesh(SceneryLook::Painted, p).Cylinder(p - Vec3::up() * 0.3f, Vec3::up(), 0.3f * s, 0.22f * s, 3.f * s, 6, Hex(0x4A3526));
    SceneryMesh& m = Mesh(SceneryLook::Foliage, p);
    Vec3 c = p + Vec3::up() * (4.2f * s);
    m.Cylinder(c, -Vec3::up(), 2.8f * s, 0.6f * s, 1.8f * s, 9, g, false);
    m.Cylinder(c, Vec3::up(), 2.8f * s, 0, 3.0f * s, 9, Color{g.r * 1.1f, g.g * 1.1f, g.b, 1}, false);
  }
  void Rock(const Vec3& p, float s) {
    Mesh(SceneryLook::Painted, p).Box(p + Vec3::up() * (0.4f * s), {2.2f * s, 1.6f * s, 1.8f * s},
                                     Quat::Euler(rng_.Range(-15, 15), rng_.Range(0, 90), rng_.Range(-15, 15)),
                                     Hex(0x6F6A63, rng_.Range(0.8f, 1.1f)));
  }
  void Shed(const Vec3& p, float yaw, float w, float h, float d, uint32_t colour) {
    SceneryMesh& m = Mesh(SceneryLook::Painted, p);
    Quat q = Quat::Euler(0, yaw, 0);
    m.Box(p + Vec3::up() * (h * 0.5f - 0.5f), {w, h + 1, d}, q, Hex(colour));
    // A pitched roof in two panels, and a dark loading door.
    for (int side : {-1, 1}) {
      Quat rq = q * Quat::Euler(0, 0, side * 12.f);
      m.Box(p + q * Vec3{side * w * 0.25f, h + w * 0.05f, 0}, {w * 0.53f, 0.3f, d + 0.6f}, rq, Hex(0x5B6168));
    }
    m.Box(p + q * Vec3{0, 2.5f, d * 0.5f + 0.05f}, {std::min(6.f, w * 0.3f), 5, 0.1f}, q, Hex(0x2A2D31));
    Windows(p + Vec3::up() * (h * 0.55f), {w * 0.9f, 3.5f, d * 0.9f}, yaw, d_.lights ? 0.7f : 0.f);
  }
  void Chimney(const Vec3& p, float h) {
    SceneryMesh& m = Mesh(SceneryLook::Painted, p);
    m.Cylinder(p - Vec3::up(), Vec3::up(), 1.8f, 1.2f, h, 12, Hex(0x8A4A3A));
    m.Cylinder(p + Vec3::up() * (h - 6), Vec3::up(), 1.35f, 1.22f, 3, 12, Hex(0xE8E6E0), false);
  }
  void Lamp(const Vec3& base, const Vec3& towardRoad, float height, const Color& light, bool lit) {
    // `towardRoad` must be level and of length 1. `m` is not used after the Glow group is fetched,
    // as that call may move it.
    SceneryMesh& m = Mesh(SceneryLook::Painted, base);
    m.Cylinder(base - Vec3::up() * 0.3f, Vec3::up(), 0.12f, 0.09f, height + 0.3f, 6, Hex(0x44484E));
    Vec3 arm = base + Vec3::up() * height + towardRoad * 1.2f;
    m.Box(base + Vec3::up() * height + towardRoad * 0.6f, {0.12f, 0.12f, 1.3f}, Quat::LookRotation(towardRoad), Hex(0x44484E));
    Mesh(SceneryLook::Glow, base).Box(arm - Vec3::up() * 0.1f, {0.5f, 0.16f, 0.8f}, Quat::LookRotation(towardRoad),
                                      lit ? light : Hex(0x9AA0A6));
  }
  // A warm disc of light on the road under a lamp head.
  void Pool(const TrackSample& s, const Vec3& centre, float radius, const Color& c) {
    SceneryMesh& m = Mesh(SceneryLook::LightPool, centre);
    // Follows the road's own axes, so it lies flat on a banked road; 3 cm keeps it above the
    // painted lines.
    Vec3 r = s.right * radius, f = s.tangent * radius, lift = s.up * 0.03f;
    Vec3 p = centre + lift;
    m.Quad(p - r - f, p - r + f, p + r + f, p + r - f, c, {0, 0}, {1, 1});
  }

  void Place() {
    const std::string& set = d_.setting;
    const int n = static_cast<int>(t_.centre.size());
    float wall = std::max(d_.wallOffset, 0.5f);
    // Walk the road, putting things either side at a distance from its edge.
    auto around = [&](float every, float minOff, float maxOff, auto&& put) {
      // Turns a distance into a sample index by proportion, which assumes evenly spaced samples:
      // 1000 m of 2000 with 500 samples gives 250. The offset is drawn before `put` runs, whether
      // or not it places anything.
      for (float s = 0; s < t_.length; s += every) {
        int i = std::min(n - 1, static_cast<int>(s / t_.length * n));
        const TrackSample& c = t_.centre[i];
        Vec3 r0 = Flat(c.right).normalized();
        for (int side : {-1, 1}) {
          float off = c.width * 0.5f + wall + rng_.Range(minOff, maxOff);
          Vec3 p = c.position + r0 * (side * off);
          put(p, c, side, r0);
        }
      }
    };
    auto ground = [&](Vec3 p) { p.y = Ground(p); return p; };
    float yawOf = 0;
    (void)yawOf;
    if (set == "lot" || set == "harbour") {
      around(set == "lot" ? 16.f : 22.f, 5.f, 22.f, [&](Vec3 p, const TrackSample& c, int, Vec3) {
        if (rng_.Next() < 0.3f || !Free(p, 4.f)) return;
        float yaw = std::atan2(c.tangent.x, c.tangent.z) * 57.3f + (rng_.Next() < 0.3f ? 90.f : 0.f);
        Container(ground(p), yaw, 1 + rng_.Int(3));
      });
      // Cranes along the quay edge.
      for (float z = lo_.z - 40; z < hi_.z + 40; z += set == "harbour" ? 70.f : 110.f) {
        Vec3 p{water_ + 10, 0, z};
        if (Free(p, 9.f)) Crane(ground(p), set == "harbour" ? 0xB8382C : 0xF2C230);
      }
      if (set == "harbour")
        around(90.f, 14.f, 24.f, [&](Vec3 p, const TrackSample& c, int side, Vec3) {
          if (side < 0 || !Free(p, 14.f)) return;
          Shed(ground(p), std::atan2(c.tangent.x, c.tangent.z) * 57.3f, 30, 9, 18, 0x8C9196);
        });
    } else if (set == "mountain") {
      around(7.f, 2.f, 60.f, [&](Vec3 p, const TrackSample&, int, Vec3) {
        if (!Free(p, 2.5f)) return;
        // Pines grow in clusters: a few around each chosen spot.
        int k = 1 + rng_.Int(3);
        for (int j = 0; j < k; ++j) {
          Vec3 q = p + Vec3{rng_.Range(-5, 5), 0, rng_.Range(-5, 5)};
          // Tested again, since the scatter of up to 5 m each way can carry a tree back towards
          // the road.
          if (Free(q, 2.f)) Pine(ground(q), rng_.Range(0.8f, 1.5f));
        }
        if (rng_.Next() < 0.25f) Rock(ground(p + Vec3{rng_.Range(-4, 4), 0, rng_.Range(-4, 4)}), rng_.Range(0.6f, 1.8f));
      });
    } else if (set == "industrial") {
      around(55.f, 10.f, 30.f, [&](Vec3 p, const TrackSample& c, int, Vec3) {
        if (!Free(p, 16.f)) return;
        Shed(ground(p), std::atan2(c.tangent.x, c.tangent.z) * 57.3f, rng_.Range(20, 36), rng_.Range(8, 13),
             rng_.Range(14, 22), rng_.Next() < 0.5f ? 0x7D858C : 0x9A8F7E);
      });
      around(140.f, 40.f, 70.f, [&](Vec3 p, const TrackSample&, int, Vec3) {
        if (Free(p, 3.f)) Chimney(ground(p), rng_.Range(30, 48));
      });
      around(60.f, 4.f, 8.f, [&](Vec3 p, const TrackSample& c, int, Vec3) {
        // A pipe rack along the road: clear of it from end to end, even where the road bends.
        Vec3 along = Flat(c.tangent).normalized();
        for (float k : {-12.f, -6.f, 0.f, 6.f, 12.f})
          if (!Free(p + along * k, 1.f)) return;
        SceneryMesh& m = Mesh(SceneryLook::Painted, p);
        Vec3 g = ground(p);
        for (int k = -2; k <= 2; ++k) m.Box(g + along * (k * 5.f) + Vec3::up() * 2.5f, {0.3f, 5, 0.3f}, Quat{}, Hex(0x5A4A3A));
        for (int k = 0; k < 3; ++k)
          m.Cylinder(g - along * 12.f + Vec3::up() * (4.2f + k * 0.5f) + Vec3::Cross(along, Vec3::up()) * 0.3f * (k - 1),
                     along, 0.22f, 0.22f, 24, 6, Hex(k == 1 ? 0xB8B4A8 : 0x7A7E84), false);
      });
    } else if (set == "circuit") {
      // Grandstands outside the start straight, the pit wall and garages inside it.
      const TrackSample& s0 = t_.centre[0];
      // The stands, pit wall, garages and flags are set out along the first sample's tangent, so
      // they expect the road to run straight for about 70 m either way.
      Vec3 along = Flat(s0.tangent).normalized(), r0 = Flat(s0.right).normalized();
      float half = s0.width * 0.5f;
      static const uint32_t kSeats[] = {0x2F5B8C, 0xC8322D, 0xF2C230, 0xE8E8E4};
      for (int b = -3; b <= 2; ++b) {
        Vec3 base = s0.position + along * (b * 24.f + 12) + r0 * (half + wall + 6);
        SceneryMesh& m = Mesh(SceneryLook::Painted, base);
        Quat q = Quat::LookRotation(along);
        Color seat = Hex(kSeats[(b + 3) % 4]);
        // Seven steps, each 1.4 m further out and 0.75 m higher: the last stands 8.4 m back, 5 m
        // up.
        for (int k = 0; k < 7; ++k)
          m.Box(ground(base) + r0 * (k * 1.4f) + Vec3::up() * (0.5f + k * 0.75f), {22.f, 1.f + k * 1.5f * 0.f, 1.4f},
                q * Quat::Euler(0, 90, 0), k % 2 ? seat : Hex(kSeats[(b + 3) % 4], 0.8f));
        m.Box(ground(base) + r0 * 10.8f + Vec3::up() * 3.5f, {22, 7, 0.6f}, q * Quat::Euler(0, 90, 0), Hex(0x9A968C));
        m.Box(ground(base) + r0 * 5.f + Vec3::up() * 8.5f, {23, 0.3f, 12}, q * Quat::Euler(0, 90, 0), Hex(0xE8E8E4));
      }
      Vec3 pit = s0.position - r0 * (half + wall + 0.6f);
      SceneryMesh& m = Mesh(SceneryLook::Painted, pit);
      m.Box(ground(pit) + Vec3::up() * 0.6f, {0.6f, 1.4f, 140}, Quat::LookRotation(along), Hex(0xE8E8E4));
      m.Box(ground(pit) + Vec3::up() * 1.35f, {0.62f, 0.2f, 140}, Quat::LookRotation(along), Hex(0xC8322D));
      Vec3 garages = s0.position - r0 * (half + wall + 16);
      m.Box(ground(garages) + Vec3::up() * 3.5f, {12, 7, 110}, Quat::LookRotation(along), Hex(0xD8D6D0));
      for (int k = -5; k <= 5; ++k)
        m.Box(ground(garages) + r0 * 6.05f + along * (k * 9.5f) + Vec3::up() * 2.2f, {0.1f, 4.2f, 7}, Quat::LookRotation(along),
              Hex(0x2A2D31));
      // Flags on poles along the straight.
      for (int k = -4; k <= 4; ++k) {
        Vec3 p = ground(s0.position + along * (k * 14.f) + r0 * (half + wall + 2.5f));
        m.Cylinder(p, Vec3::up(), 0.06f, 0.05f, 9, 6, Hex(0xC8CCD0));
        Color f = Hex(kSeats[(k + 4) % 4]);
        m.Quad(p + Vec3::up() * 7.5f, p + Vec3::up() * 7.5f + along * 2.2f, p + Vec3::up() * 9.f + along * 2.2f,
               p + Vec3::up() * 9.f, f);
      }
      around(26.f, 25.f, 70.f, [&](Vec3 p, const TrackSample&, int, Vec3) {
        if (Free(p, 3.f) && rng_.Next() < 0.6f) Broadleaf(ground(p), rng_.Range(0.8f, 1.3f));
      });
    } else {  // riverside and anything else: broadleaf woods, a few barns, open fields
      around(14.f, 6.f, 80.f, [&](Vec3 p, const TrackSample&, int, Vec3) {
        if (!Free(p, 3.f) || rng_.Next() < 0.35f) return;
        if (rng_.Next() < 0.5f) Broadleaf(ground(p), rng_.Range(0.8f, 1.4f));
        else Pine(ground(p), rng_.Range(0.9f, 1.4f));
      });
      around(260.f, 40.f, 60.f, [&](Vec3 p, const TrackSample& c, int, Vec3) {
        if (Free(p, 12.f)) Shed(ground(p), std::atan2(c.tangent.x, c.tangent.z) * 57.3f, 16, 7, 10, 0x8A3A2E);
      });
    }
    Lamps();
  }

  void Lamps() {
    bool lit = Lit(d_);
    bool any = lit || d_.setting == "lot" || d_.setting == "industrial";
    if (!any) return;
    const Color warm = d_.setting == "industrial" ? Hex(0xFFB85A) : Hex(0xFFC78A);
    const int n = static_cast<int>(t_.centre.size());
    float wall = std::max(d_.wallOffset, 0.5f);
    int side = 1;
    for (float s = 5; s < t_.length; s += 34.f) {
      int i = std::min(n - 1, static_cast<int>(s / t_.length * n));
      const TrackSample& c = t_.centre[i];
      Vec3 r0 = Flat(c.right).normalized();
      float off = c.width * 0.5f + std::min(wall + 0.8f, 4.f);
      Vec3 base = c.position + r0 * (side * off);
      // Flipped before the test, so a dropped post still counts in the alternation. From here on
      // -side is the side this post stands on, which is why the lines below negate it.
      side = -side;
      // A post stands inside the margin Free asks for, so failing Free is normal; it is dropped
      // only if it also lies within 0.5 m of the road's edge, as where two stretches run close.
      if (!Free(base, 0.f) && scenery::DistanceToCentre(t_, base) < c.width * 0.5f + 0.5f) continue;
      base.y = Ground(base);
      Lamp(base, -r0 * static_cast<float>(-side), 8.f, warm, lit);
      if (lit) {
        Vec3 onRoad = c.position + r0 * (-side * (c.width * 0.5f - 2.5f));
        Pool(c, onRoad, 5.5f, Color{warm.r * 0.5f, warm.g * 0.45f, warm.b * 0.35f, 1});
      }
    }
  }

 private:
  const Track& t_;
  const TrackData& d_;
  TrackScenery& out_;
  float chunk_;
  Rng rng_;
  Vec3 lo_{1e30f, 0, 1e30f}, hi_{-1e30f, 0, -1e30f};
  float halfMax_ = 0;
  float water_ = -1e30f;
  // Count of groups present before this object; declared after out_ because its initialiser reads
  // it.
  size_t first_ = out_.meshes.size();
  // keys_[i] is the square of out_.meshes[first_ + i]; both lists must grow together.
  std::vector<std::pair<int, int>> keys_;
};

}  // namespace

float LandHeight(const TrackData& data, float x, float z, float d, float roadY, float halfWidth) {
  // Near the road the land sits just below the shoulders' outer edge; further out it takes
  // the setting's shape.
  float shoulderEdge = roadY - 0.36f;
  // Up to here the land keeps its level just under the shoulder: half-width 5 and a shoulder of 2
  // give 8 m. Then it eases into the hills over 30 m plus `hills`, so higher land gets a longer
  // slope.
  float from = halfWidth + std::max(data.shoulder, 1.f) + 1.f;
  float w = Smooth(from, from + 30.f + data.hills, d);
  float n = Fbm(x * 0.008f, z * 0.008f);
  // In the mountains the land rises by at least 0.2 * hills; elsewhere it can dip below the road.
  // With hills = 20 and n = 0.5 that is 18 m against 5 m.
  float shape = data.hills * (data.setting == "mountain" ? (0.2f + 1.4f * n) : (n - 0.25f));
  return shoulderEdge + w * shape - (d < from ? 0.f : 0.f);
}

void AddSurroundings(const Track& track, TrackScenery& out, float chunk) {
  // The track needs at least one centre sample, which BuildTrackScenery ensures. Terrain draws no
  // random numbers but Distant may, so swapping Distant and Place would move the props.
  Land land(track, out, chunk);
  land.Terrain();
  land.Distant();
  land.Place();
}

}  // namespace props

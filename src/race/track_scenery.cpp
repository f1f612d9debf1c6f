/*
 * Turns a track's centre line, ground and walls into coloured meshes, one group per look and map
 * square, and works out where the start lights hang. A builder lays road, paint, kerbs, run-off,
 * barriers and gantry, then hands its result over; the surroundings are appended to it and empty
 * groups are dropped last. The quad, box and cylinder helpers only append, so several callers can
 * fill one group. Corner order decides which way a face looks, which is why mirrored sides swap
 * their corners.
 */
#include "race/track_scenery.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "race/track_props.h"

using engine::Color;
using engine::Quat;
using engine::Track;
using engine::TrackSample;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kLineInset = 0.25f;    // m from the road edge to the edge line
constexpr float kLineWidth = 0.15f;    // m
constexpr float kKerbWidth = 0.9f;     // m
constexpr float kKerbBlock = 2.f;      // m of one red or white block
constexpr float kPaintLift = 0.012f;   // m paint floats over the asphalt (no z-fighting at distance)
constexpr float kShoulderDrop = 0.3f;  // m, as the track builder drops its shoulders

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1};
}

}  // namespace

// --- mesh helpers ----------------------------------------------------------------------------

void SceneryMesh::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& col, Vec2 uv0,
                       Vec2 uv1) {
  uint32_t base = static_cast<uint32_t>(positions.size());
  // The normal follows from the order of the corners: b - a crossed with d - a. A flat quad listed
  // forward first, then right, faces up; swapping b and d turns it over. The four vertices are its
  // own, so edges stay sharp.
  Vec3 n = Vec3::Cross(b - a, d - a).normalized();
  const Vec3 p[4] = {a, b, c, d};
  const Vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
  for (int i = 0; i < 4; ++i) {
    positions.push_back(p[i]);
    normals.push_back(n);
    uvs.push_back(uv[i]);
    colors.push_back(col);
  }
  const uint32_t idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  indices.insert(indices.end(), idx, idx + 6);
}

// `size` is the full extent. Each face brings four vertices of its own, 24 in all, since a corner
// needs a different normal on each of its three faces.
void SceneryMesh::Box(const Vec3& centre, const Vec3& size, const Quat& rot, const Color& col) {
  Vec3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return centre + rot * Vec3{x * h.x, y * h.y, z * h.z}; };
  // Faces wound counter-clockwise seen from outside; the top a little lighter, the bottom
  // darker, so boxes read as solid even where the sun does not reach.
  Color top{std::min(1.f, col.r * 1.06f), std::min(1.f, col.g * 1.06f), std::min(1.f, col.b * 1.06f), col.a};
  Quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), top);
  Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), col);
  Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), col);
  Quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), col);
  Quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), col);
  Quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), col);
}

void SceneryMesh::Cylinder(const Vec3& base, const Vec3& axis, float radius, float topRadius, float height,
                           int segments, const Color& col, bool caps) {
  Vec3 up = axis.normalized();
  // For an axis close to vertical the cross product with up shrinks towards zero and gives no
  // usable direction, so a fixed right vector takes its place.
  Vec3 side = std::fabs(up.y) < 0.9f ? Vec3::Cross(up, Vec3::up()).normalized() : Vec3::right();
  Vec3 fwd = Vec3::Cross(side, up);
  Vec3 top = base + up * height;
  // Tilts the side normals on a taper: radius 2 to 0 over a height of 4 gives 0.5, so they lean
  // along the axis by half their outward part. The max avoids a division by zero at height 0.
  float slope = (radius - topRadius) / std::max(height, 1e-3f);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * engine::kPi * i / segments, a1 = 2 * engine::kPi * (i + 1) / segments;
    Vec3 d0 = side * std::cos(a0) + fwd * std::sin(a0), d1 = side * std::cos(a1) + fwd * std::sin(a1);
    uint32_t b = static_cast<uint32_t>(positions.size());
    Vec3 n0 = (d0 + up * slope).normalized(), n1 = (d1 + up * slope).normalized();
    positions.insert(positions.end(), {base + d0 * radius, base + d1 * radius, top + d1 * topRadius, top + d0 * topRadius});
    normals.insert(normals.end(), {n0, n1, n1, n0});
    float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
    uvs.insert(uvs.end(), {Vec2{u0, 0}, Vec2{u1, 0}, Vec2{u1, 1}, Vec2{u0, 1}});
    colors.insert(colors.end(), {col, col, col, col});
    // Wound so the outside faces out whichever way `fwd` turns.
    indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    // Only the far end is closed, so the base should be hidden, as by the ground; a cone
    // (topRadius 0) has nothing to close.
    if (caps && topRadius > 0) {
      uint32_t c = static_cast<uint32_t>(positions.size());
      positions.insert(positions.end(), {top, top + d0 * topRadius, top + d1 * topRadius});
      normals.insert(normals.end(), {up, up, up});
      uvs.insert(uvs.end(), {Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{1, 0}});
      colors.insert(colors.end(), {col, col, col});
      indices.insert(indices.end(), {c, c + 1, c + 2});
    }
  }
}

size_t TrackScenery::triangleCount() const {
  size_t n = 0;
  for (const SceneryMesh& m : meshes) n += m.triangleCount();
  return n;
}

// --- queries ------------------------------------------------------------------------------------

namespace scenery {

// Scans the whole closed loop, the last sample joining back to sample 0. Heights are ignored, so
// where a layout crosses itself the nearest line in plan wins. With no samples it returns 1e15 and
// index 0, which must not be used to read a sample.
float DistanceToCentre(const Track& t, const Vec3& p, int* nearest) {
  float best = 1e30f;
  int bi = 0;
  const int n = static_cast<int>(t.centre.size());
  for (int i = 0; i < n; ++i) {
    // Distance to the segment i..i+1, flat.
    Vec3 a = Flat(t.centre[i].position), b = Flat(t.centre[(i + 1) % n].position), q = Flat(p);
    Vec3 ab = b - a;
    // Keeps two samples at the same place from dividing by zero; u is then 0.
    float len2 = std::max(ab.sqrLength(), 1e-6f);
    float u = std::clamp(Vec3::Dot(q - a, ab) / len2, 0.f, 1.f);
    float d = (a + ab * u - q).sqrLength();
    if (d < best) {
      best = d;
      bi = u < 0.5f ? i : (i + 1) % n;
    }
  }
  if (nearest) *nearest = bi;
  return std::sqrt(best);
}

std::vector<int> KerbSamples(const Track& t, float radius) {
  const int n = static_cast<int>(t.centre.size());
  // Samples are flagged first and collected after, so overlapping corners give each index once, in
  // rising order.
  std::vector<char> on(n, 0);
  for (int i = 0; i < n; ++i) {
    // Curvature is the inverse of the radius, so a limit of 100 m skips samples below 0.01.
    if (std::fabs(t.centre[i].curvature) < 1.f / radius) continue;
    // A little before and after the corner, as kerbs run past the apex.
    for (int k = -2; k <= 2; ++k) on[((i + k) % n + n) % n] = 1;
  }
  std::vector<int> out;
  for (int i = 0; i < n; ++i)
    if (on[i]) out.push_back(i);
  return out;
}

}  // namespace scenery

// --- the builder -----------------------------------------------------------------------------

namespace {

class Builder {
 public:
  Builder(const Track& t, float chunk) : t_(t), chunk_(chunk), n_(static_cast<int>(t.centre.size())) {}

  // Finds or starts a group. index_ holds positions, not pointers, because the array moves as it
  // grows; for the same reason the returned reference must not be kept past another At that may
  // add a group.
  SceneryMesh& At(SceneryLook look, const Vec3& where) {
    auto key = std::make_tuple(static_cast<int>(look), static_cast<int>(std::floor(where.x / chunk_)),
                               static_cast<int>(std::floor(where.z / chunk_)));
    auto it = index_.find(key);
    if (it != index_.end()) return out_.meshes[it->second];
    index_[key] = out_.meshes.size();
    out_.meshes.emplace_back();
    out_.meshes.back().look = look;
    return out_.meshes.back();
  }

  Vec3 Left(int k) const { const TrackSample& s = S(k); return s.position - s.right * (s.width * 0.5f); }
  Vec3 Right(int k) const { const TrackSample& s = S(k); return s.position + s.right * (s.width * 0.5f); }
  // Wraps in both directions: with 100 samples S(100) is sample 0 and S(-1) is sample 99. The
  // second % is needed because -1 % 100 is -1 in C++.
  const TrackSample& S(int k) const { return t_.centre[((k % n_) + n_) % n_]; }
  // Keeps rising over the closing segment: on a 2000 m track the last segment ends at 2000 plus
  // sample 0's distance. Falling back to near 0 would squeeze the whole run of the texture,
  // reversed, into that one segment.
  float Dist(int k) const { return k >= n_ ? t_.length + S(k).distance : S(k).distance; }

  void Road() {
    // Six columns rather than one quad, because the rubber band lives in vertex colours and needs
    // points across the road to show.
    const int columns = 6;
    const auto& line = t_.racingLine.points;
    for (int k = 0; k < n_; ++k) {
      const TrackSample &a = S(k), &b = S(k + 1);
      SceneryMesh& m = At(SceneryLook::Road, a.position);
      for (int c = 0; c < columns; ++c) {
        float u0 = static_cast<float>(c) / columns, u1 = static_cast<float>(c + 1) / columns;
        Vec3 p00 = Left(k) + (Right(k) - Left(k)) * u0, p01 = Left(k) + (Right(k) - Left(k)) * u1;
        Vec3 p10 = Left(k + 1) + (Right(k + 1) - Left(k + 1)) * u0, p11 = Left(k + 1) + (Right(k + 1) - Left(k + 1)) * u1;
        uint32_t base = static_cast<uint32_t>(m.positions.size());
        const Vec3 ps[4] = {p00, p01, p11, p10};
        const float us[4] = {u0, u1, u1, u0};
        for (int q = 0; q < 4; ++q) {
          bool next = q >= 2;
          const TrackSample& s = next ? b : a;
          float lateral = (us[q] - 0.5f) * s.width;
          // The racing line is indexed like the centre line, so it needs a point for each sample;
          // with no line the dark band runs down the middle.
          float off = line.empty() ? 0.f : line[(k + (next ? 1 : 0)) % n_].offset;
          // Rubber laid down where the tyres run: a darker band along the racing line.
          float rubber = 0.14f * std::exp(-(lateral - off) * (lateral - off) / 3.f);
          float shade = 1.f - rubber;
          m.positions.push_back(ps[q]);
          m.normals.push_back(s.up);
          m.uvs.push_back({lateral / 6.f, Dist(k + (next ? 1 : 0)) / 6.f});
          m.colors.push_back({shade, shade, shade, 1});
        }
        m.indices.insert(m.indices.end(), {base, base + 3, base + 1, base + 1, base + 3, base + 2});
      }
    }
  }

  // A strip along the road at `from`..`to` metres right of the centre (negative: left),
  // lifted by `lift`, coloured per segment by `colour(k)`.
  template <class F>
  void Band(SceneryLook look, int k0, int k1, float from, float to, float lift, F colour) {
    for (int k = k0; k < k1; ++k) {
      const TrackSample &a = S(k), &b = S(k + 1);
      SceneryMesh& m = At(look, a.position);
      auto at = [&](const TrackSample& s, float x) { return s.position + s.right * x + s.up * lift; };
      Color c = colour(k);
      // Wound so the face looks up.
      m.Quad(at(a, from), at(b, from), at(b, to), at(a, to), c);
    }
  }

  void Paint() {
    const Color white = Hex(0xF2F2F2);
    auto plain = [&](int) { return white; };
    for (int side : {-1, 1}) {
      // Each edge line is cut where the width changes: it follows the road's own edge.
      for (int k = 0; k < n_; ++k) {
        const TrackSample &a = S(k), &b = S(k + 1);
        SceneryMesh& m = At(SceneryLook::Paint, a.position);
        auto at = [&](const TrackSample& s, float inset) {
          return s.position + s.right * (side * (s.width * 0.5f - inset)) + s.up * kPaintLift;
        };
        Vec3 a0 = at(a, kLineInset + kLineWidth), a1 = at(a, kLineInset), b0 = at(b, kLineInset + kLineWidth),
             b1 = at(b, kLineInset);
        // The line covers 0.25 to 0.40 m inside the edge. `a0` is the inner corner on both sides,
        // so on the left the order is reversed to keep the line facing up.
        if (side > 0)
          m.Quad(a0, b0, b1, a1, white);
        else
          m.Quad(a1, b1, b0, a0, white);
      }
    }
    (void)plain;
    // The finish line: a chequered band across the road at the start.
    const TrackSample& s0 = S(0);
    Vec3 along = s0.tangent;
    float half = s0.width * 0.5f;
    const float sq = 0.75f;
    // Whole squares fitted to the width: 10 m gives 13 squares of 0.77 m instead of 0.75.
    int across = std::max(2, static_cast<int>(s0.width / sq));
    float step = s0.width / across;
    for (int row = 0; row < 2; ++row) {
      for (int c = 0; c < across; ++c) {
        Color col = ((row + c) % 2) ? Hex(0x1A1A1A) : white;
        float x0 = -half + c * step, x1 = x0 + step;
        float z0 = (row - 1) * sq, z1 = z0 + sq;
        auto P = [&](float x, float z) { return s0.position + s0.right * x + along * z + s0.up * (kPaintLift * 1.2f); };
        At(SceneryLook::Paint, s0.position).Quad(P(x0, z0), P(x0, z1), P(x1, z1), P(x1, z0), col);
      }
    }
  }

  void Kerbs() {
    const Color red = Hex(0xC8322D), white = Hex(0xF2F2F2);
    for (int k : scenery::KerbSamples(t_)) {
      const TrackSample& a = S(k);
      const TrackSample& b = S(k + 1);
      int side = a.curvature > 0 ? 1 : -1;  // turning right: the inside is on the right
      // The colour is chosen once per segment, from its start: 3 m is in block 1 (white), 5 m in
      // block 2 (red). Sample spacing thus sets where a colour can change.
      bool block = static_cast<int>(std::floor(a.distance / kKerbBlock)) % 2 == 0;
      Color c = block ? red : white;
      SceneryMesh& m = At(SceneryLook::Paint, a.position);
      auto at = [&](const TrackSample& s, float out, float lift) {
        Vec3 r0 = Vec3::Cross(Vec3::up(), s.tangent).normalized();
        Vec3 edge = s.position + s.right * (side * s.width * 0.5f);
        return edge + r0 * (side * out) + Vec3::up() * lift;
      };
      // Raised a little at the road edge, meeting the shoulder on the outside.
      Vec3 a0 = at(a, -0.05f, 0.03f), a1 = at(a, kKerbWidth, 0.01f), b0 = at(b, -0.05f, 0.03f),
           b1 = at(b, kKerbWidth, 0.01f);
      if (side > 0)
        m.Quad(a0, b0, b1, a1, c);
      else
        m.Quad(a1, b1, b0, a0, c);
    }
  }

  void Runoff() {
    // The shoulders are the first strips of the ground mesh (two per side, one row per sample).
    const engine::TrackMesh& g = t_.ground;
    // Two sides with two triangles for each sample: 500 samples make 2000. This relies on the
    // ground mesh listing the shoulders first.
    size_t shoulderTris = t_.data.shoulder > 0 ? static_cast<size_t>(4 * n_) : 0;
    shoulderTris = std::min(shoulderTris, g.triangleCount());
    for (size_t tri = 0; tri < shoulderTris; ++tri) {
      // A triangle goes whole to the square of its first vertex, with vertices of its own, because
      // its neighbours may land in other groups.
      const Vec3& p0 = g.positions[g.indices[tri * 3]];
      SceneryMesh& m = At(SceneryLook::Runoff, p0);
      uint32_t base = static_cast<uint32_t>(m.positions.size());
      for (int c = 0; c < 3; ++c) {
        uint32_t v = g.indices[tri * 3 + c];
        const Vec3& p = g.positions[v];
        m.positions.push_back(p - Vec3::up() * 0.01f);
        m.normals.push_back(g.normals[v]);
        m.uvs.push_back({p.x / 4.f, p.z / 4.f});
        m.colors.push_back(Color::white());
        m.indices.push_back(base + c);
      }
    }
  }

  void Barriers() {
    const engine::TrackMesh& w = t_.walls;
    for (size_t tri = 0; tri < w.triangleCount(); ++tri) {
      const Vec3& p0 = w.positions[w.indices[tri * 3]];
      SceneryMesh& m = At(SceneryLook::Barrier, p0);
      uint32_t base = static_cast<uint32_t>(m.positions.size());
      for (int c = 0; c < 3; ++c) {
        uint32_t v = w.indices[tri * 3 + c];
        m.positions.push_back(w.positions[v]);
        m.normals.push_back(w.normals[v]);
        m.uvs.push_back(w.uvs[v]);
        m.colors.push_back(Color::white());
        m.indices.push_back(base + c);
      }
    }
  }

  void Gantry() {
    const TrackSample& s0 = S(0);
    float half = s0.width * 0.5f;
    // Posts stand 0.7 m outside the barriers: width 10 and wallOffset 2 give 7.7 m from the
    // centre.
    float reach = half + std::max(t_.data.wallOffset, 0.5f) + 0.7f;
    Vec3 r0 = Vec3::Cross(Vec3::up(), s0.tangent).normalized();
    Quat rot = Quat::LookRotation(Flat(s0.tangent).normalized());
    const Color steel = Hex(0x3A3F46), panel = Hex(0x15181C);
    const float height = 6.5f;
    for (int side : {-1, 1}) {
      Vec3 foot = s0.position + r0 * (side * reach);
      SceneryMesh& m = At(SceneryLook::Painted, foot);
      m.Box(foot + Vec3::up() * (height * 0.5f - 0.6f), {0.5f, height + 1.2f, 0.5f}, rot, steel);
    }
    // Fetched anew: a post may lie in another square, and adding its group may have moved this
    // one.
    SceneryMesh& m = At(SceneryLook::Painted, s0.position);
    Vec3 beam = s0.position + Vec3::up() * height;
    m.Box(beam, {2 * reach + 0.5f, 0.9f, 0.6f}, rot, steel);
    // The panel the lights sit in, facing the grid.
    Vec3 face = -Flat(s0.tangent).normalized();
    m.Box(beam + face * 0.35f - Vec3::up() * 0.1f, {5.2f, 1.2f, 0.12f}, rot, panel);
    // Banner strips in the accent colour above and below.
    m.Box(beam + Vec3::up() * 0.6f, {2 * reach + 0.5f, 0.3f, 0.62f}, rot, Hex(0xF2C230));
    // The lamps hang 0.95 m apart, from -1.9 to 1.9 m, and 4 cm in front of the panel, whose face
    // is 0.41 m from the beam's middle.
    for (int i = 0; i < 5; ++i)
      out_.gantryLights[i] = beam + face * 0.45f - Vec3::up() * 0.1f + r0 * ((i - 2) * 0.95f);
    out_.gantryFacing = face;
  }

  // Empties the builder; index_ still names the old groups, so nothing may be added after this.
  TrackScenery Take() { return std::move(out_); }
  const Track& track() const { return t_; }

 private:
  const Track& t_;
  float chunk_;
  int n_;
  TrackScenery out_;
  std::map<std::tuple<int, int, int>, size_t> index_;
};

}  // namespace

TrackScenery BuildTrackScenery(const Track& track, float chunk, bool surroundings) {
  Builder b(track, chunk);
  // S wraps by n_, so an empty centre line would divide by zero; tracks this short get no scenery
  // at all.
  if (track.centre.size() < 4) return b.Take();
  b.Road();
  b.Paint();
  b.Kerbs();
  b.Runoff();
  b.Barriers();
  b.Gantry();
  TrackScenery out = b.Take();
  // Comes after Take, so the builder's groups are already in `out` and are left alone. Empty
  // groups may go only once this is done, as erasing shifts the positions that look-ups rely on.
  if (surroundings) props::AddSurroundings(track, out, chunk);
  // Drop empty groups left by look-ups.
  out.meshes.erase(std::remove_if(out.meshes.begin(), out.meshes.end(), [](const SceneryMesh& m) { return m.empty(); }),
                   out.meshes.end());
  return out;
}

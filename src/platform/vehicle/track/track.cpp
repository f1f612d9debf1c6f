/*
 * Turns track JSON into meshes, a racing line and static colliders. Text becomes control points,
 * the points become closely spaced centre samples, and the samples feed the road, ground, walls,
 * spawn and racing line; a last step cuts the meshes into colliders. Parsing and building work on
 * a local result and move it out only on success, so a failed load leaves the caller's object as
 * it was. The samples form a closed loop, hence the modulo indexing, and positive curvature is a
 * right turn.
 */
#include "platform/vehicle/track/track.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/system/content_faults.h"
#include "platform/vehicle/track/line_descent.h"
#include "platform/vehicle/track/nearest_on_loop.h"
#include "platform/vehicle/surface.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr float kSampleSpacing = 2.f;     // m between centre samples
constexpr float kLineMargin = 2.2f;       // m the racing line keeps from the road edge
constexpr float kShoulderDrop = 0.3f;     // m the ground falls over its width
constexpr float kWallSink = 0.6f;         // m barriers reach below the ground

// JSON has no NaN; generators that write one anyway ("NaN", "Infinity")
// should get a message about the point, not a parse error at a column.
std::string QuoteNonFinite(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      out += c;
      // Copies the escaped character along with its backslash, so an escaped quote does not end
      // the string.
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      continue;
    }
    // The signed form needs its own entry: quoting only the word would leave a bare minus in
    // front, which is not JSON. A quoted NaN then fails the type test in Number, whose message
    // names the point.
    for (const char* word : {"-Infinity", "Infinity", "NaN"}) {
      size_t n = std::char_traits<char>::length(word);
      if (text.compare(i, n, word) == 0) {
        out += '"';
        out += word;
        out += '"';
        // The loop's own increment steps past the last letter, and clearing c keeps the word's
        // first letter from being copied again.
        i += n - 1;
        c = 0;
        break;
      }
    }
    if (c) out += c;
  }
  return out;
}

// Typed look-ups that share one failure state. After a failure they still return usable values, so
// callers test ok instead of each result. It holds a reference and a pointer, so the file name and
// error string must outlive it.
struct Reader {
  const std::string& file;
  std::string* error;
  bool ok = true;

  void Fail(const std::string& msg) {
    // Keeps the first message, since later failures may only follow from it.
    if (ok) *error = file + ": " + msg;
    ok = false;
  }
  // A missing optional key gives the fallback, but a present value of the wrong type fails the
  // load even when the key is optional.
  float Number(const json& obj, const char* key, float fallback, bool required, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Fail(where + "missing \"" + key + "\"");
      return fallback;
    }
    if (!it->is_number()) {
      Fail(where + "\"" + key + "\" is not a number (" + it->dump() + ")");
      return fallback;
    }
    double v = it->get<double>();
    if (!std::isfinite(v)) {
      Fail(where + "\"" + key + "\" is not finite");
      return fallback;
    }
    return static_cast<float>(v);
  }
  uint32_t SurfaceOf(const json& obj, const char* key, uint32_t fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    Surface s;
    if (!it->is_string() || !ParseSurface(it->get<std::string>(), &s)) {
      Fail(where + "unknown surface " + it->dump());
      return fallback;
    }
    return static_cast<uint32_t>(s);
  }
  // Unlike Number, a value of the wrong type quietly gives the fallback.
  std::string String(const json& obj, const char* key, const std::string& fallback) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
  }
};

Vec3 Flat(const Vec3& v) { return Vec3{v.x, 0, v.z}; }

// Radians from +Z towards +X, ignoring height, so the value grows through a right turn.
float Heading(const Vec3& v) { return std::atan2(v.x, v.z); }
// Brings a heading difference to the short way round: 350 degrees becomes -10. Without it, a road
// crossing the atan2 seam would seem to make almost a full turn between two samples.
float WrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

// Centripetal Catmull-Rom between p1 and p2 (no cusps or loops on uneven spacing).
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
  // Knots lie the square root of the distance apart. The floor keeps them at least 0.01 apart, so
  // the divisions in mix never meet a zero span, even for coinciding points.
  auto knot = [](float t, const Vec3& a, const Vec3& b) { return t + std::sqrt(std::max(Vec3::Distance(a, b), 1e-4f)); };
  float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
  // Maps u from 0..1 onto the middle knot span, so 0 gives p1 and 1 gives p2.
  float t = t1 + (t2 - t1) * u;
  auto mix = [](const Vec3& a, const Vec3& b, float ta, float tb, float t) {
    return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta));
  };
  Vec3 a1 = mix(p0, p1, t0, t1, t), a2 = mix(p1, p2, t1, t2, t), a3 = mix(p2, p3, t2, t3, t);
  Vec3 b1 = mix(a1, a2, t0, t2, t), b2 = mix(a2, a3, t1, t3, t);
  return mix(b1, b2, t1, t2, t);
}

// Appends one row of columns + 1 vertices per point pair, then two triangles per cell. The normals
// and v need an entry for each point of a. Indices are offset by the vertices already in the mesh,
// so several strips can share it.
void AddQuadStrip(TrackMesh& m, const std::vector<Vec3>& a, const std::vector<Vec3>& b, const std::vector<Vec3>& na,
                  const std::vector<Vec3>& nb, const std::vector<float>& v, uint32_t surface, bool flip,
                  int columns = 1) {
  // a[i] is left of b[i] seen from the front face; both arrays are open
  // strips (the caller repeats the first point at the end for a loop).
  // Wide strips are cut into columns: small triangles keep ray tests cheap.
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  const int row = columns + 1;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c <= columns; ++c) {
      float u = static_cast<float>(c) / columns;
      m.positions.push_back(a[i] + (b[i] - a[i]) * u);
      m.normals.push_back((na[i] + (nb[i] - na[i]) * u).normalized());
      m.uvs.push_back({u, v[i]});
    }
  }
  // Written as i + 1 < size because size - 1 would wrap round on an empty strip.
  for (uint32_t i = 0; i + 1 < a.size(); ++i) {
    for (int c = 0; c < columns; ++c) {
      // With 2 columns a row has 3 vertices, so the first cell of the second row uses base + 3, 4,
      // 6 and 7.
      uint32_t A0 = base + i * row + c, B0 = A0 + 1, A1 = A0 + row, B1 = A1 + 1;
      uint32_t tri[6] = {A0, A1, B0, B0, A1, B1};
      // Swapping two corners reverses the winding and so the side the triangle faces. The normals
      // are the caller's and do not change.
      if (flip) {
        std::swap(tri[1], tri[2]);
        std::swap(tri[4], tri[5]);
      }
      m.indices.insert(m.indices.end(), tri, tri + 6);
      // One entry per triangle, hence twice per cell; AddTrackToWorld slices this list by triangle
      // number.
      m.surfaces.push_back(surface);
      m.surfaces.push_back(surface);
    }
  }
}

}  // namespace

// Reads the whole document into a local TrackData and checks it as it goes. The error pointer may
// be null. On failure the message starts with fileName and out is not written.
bool ParseTrack(const std::string& text, const std::string& fileName, TrackData* out, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  json doc;
  Reader r{fileName, error};
  try {
    doc = json::parse(QuoteNonFinite(text));
  } catch (const json::exception& e) {  // parse errors and numbers out of range
    r.Fail("not valid JSON: " + JsonParseErrorText(e.what()));
    Log::Error("Track load failed: {0}", *error);
    NoteContentFault(*error);
    return false;
  }
  if (!doc.is_object()) {
    r.Fail("not a JSON object");
    Log::Error("Track load failed: {0}", *error);
    return false;
  }
  TrackData d;
  d.name = r.String(doc, "name", "");
  d.title = r.String(doc, "title", d.name);
  d.layout = r.String(doc, "layout", "");
  d.timeOfDay = r.String(doc, "timeOfDay", "day");
  // A flag of the wrong type reads as false rather than throwing out of the loader.
  auto flag = [&doc](const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
  };
  d.lights = flag("lights");
  // Read before the points, because it is the fallback for a point without its own surface.
  d.surface = r.SurfaceOf(doc, "surface", static_cast<uint32_t>(Surface::Asphalt), "");
  d.ground = r.SurfaceOf(doc, "ground", static_cast<uint32_t>(Surface::Grass), "");
  d.wallOffset = r.Number(doc, "wallOffset", 3.f, false, "");
  d.wallHeight = r.Number(doc, "wallHeight", 1.f, false, "");
  // Zero means no shoulder strips at all, and a negative width counts as zero.
  d.shoulder = std::max(0.f, r.Number(doc, "shoulder", 8.f, false, ""));
  d.spawnBack = r.Number(doc, "spawnBack", 10.f, false, "");
  d.setting = r.String(doc, "setting", d.setting);
  d.barrier = r.String(doc, "barrier", d.barrier);
  d.runoff = r.String(doc, "runoff", d.runoff);
  d.hills = std::clamp(r.Number(doc, "hills", d.hills, false, ""), 0.f, 200.f);
  d.wet = flag("wet");
  auto pts = doc.find("points");
  if (pts == doc.end() || !pts->is_array()) {
    r.Fail("missing \"points\"");
  } else if (pts->size() < 4) {
    r.Fail("needs at least 4 control points, has " + std::to_string(pts->size()));
  } else {
    // Stops at the first bad point, so the message names that one.
    for (size_t i = 0; i < pts->size() && r.ok; ++i) {
      const json& p = (*pts)[i];
      std::string where = "point " + std::to_string(i) + ": ";
      if (!p.is_object()) {
        r.Fail(where + "not an object");
        break;
      }
      TrackControlPoint c;
      c.position = {r.Number(p, "x", 0, true, where), r.Number(p, "y", 0, false, where), r.Number(p, "z", 0, true, where)};
      c.width = r.Number(p, "width", 0, true, where);
      c.camber = r.Number(p, "camber", 0, false, where);
      c.surface = r.SurfaceOf(p, "surface", d.surface, where);
      // The negated test refuses zero and negative widths, and would refuse NaN as well.
      if (r.ok && !(c.width > 0)) r.Fail(where + "width must be positive, is " + std::to_string(c.width));
      if (r.ok && std::fabs(c.camber) >= 45.f) r.Fail(where + "camber beyond 45 degrees");
      // From the second point on back() exists, since each earlier pass pushed its point.
      if (r.ok && i > 0 && Vec3::Distance(c.position, d.points.back().position) < 0.1f)
        r.Fail(where + "repeats the previous point");
      d.points.push_back(c);
    }
  }
  // Cones are optional and a value that is not an array is ignored, but a malformed entry inside
  // the array fails the load.
  if (auto cones = doc.find("cones"); r.ok && cones != doc.end() && cones->is_array()) {
    for (size_t i = 0; i < cones->size() && r.ok; ++i) {
      const json& c = (*cones)[i];
      // The array and size tests come first so that the three index reads stay in range.
      if (!c.is_array() || c.size() != 3 || !c[0].is_number() || !c[1].is_number() || !c[2].is_number()) {
        r.Fail("cone " + std::to_string(i) + ": expected [x, y, z]");
        break;
      }
      Vec3 v{c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) r.Fail("cone " + std::to_string(i) + ": not finite");
      d.cones.push_back(v);
    }
  }
  if (!r.ok) {
    Log::Error("Track load failed: {0}", *error);
    return false;
  }
  *out = std::move(d);
  return true;
}

bool LoadTrackFile(const std::string& path, TrackData* out, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = path + ": cannot be read";
    Log::Error("Track load failed: {0}", *error);
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  // The path doubles as the name that starts each parse message.
  return ParseTrack(ss.str(), path, out, error);
}

std::string TrackPath(const std::string& contentDir, const std::string& name) {
  return contentDir + "/tracks/" + name + ".json";
}

// With a valid hint only 30 samples back and 60 ahead are searched, roughly 60 m and 120 m at the
// usual spacing. A hint outside the loop, such as -1, searches all of it. Returns -1 when there
// are no samples.
int Track::NearestSample(const Vec3& p, int hint) const {
  return track_detail::NearestOnLoop(centre, p, hint, 30, 60);
}

// Works in passes, because each needs the one before complete around the whole loop: positions,
// then distances and tangents, then curvature and banked axes, then the strips and the racing
// line. Only the number of control points is checked here; widths and spacing are checked in
// ParseTrack.
bool BuildTrack(const TrackData& data, Track* out, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  const auto& cp = data.points;
  const int m = static_cast<int>(cp.size());
  if (m < 4) {
    *error = data.name + ": needs at least 4 control points";
    return false;
  }
  Track t;
  t.data = data;

  // --- centre line samples
  for (int i = 0; i < m; ++i) {
    // The neighbours wrap, so the last segment runs back to point 0 and closes the loop.
    const auto& p0 = cp[(i - 1 + m) % m];
    const auto& p1 = cp[i];
    const auto& p2 = cp[(i + 1) % m];
    const auto& p3 = cp[(i + 2) % m];
    // A 5 m segment gets 3 steps, at u = 0, 1/3 and 2/3. Its end is the next segment's first
    // sample, so no position is doubled at the join.
    int steps = std::max(1, static_cast<int>(std::ceil(Vec3::Distance(p1.position, p2.position) / kSampleSpacing)));
    for (int k = 0; k < steps; ++k) {
      float u = static_cast<float>(k) / steps;
      // Smoothstep: width and camber level off at each control point instead of changing slope
      // abruptly. A quarter of the way along, about 0.16 of the change is done.
      float su = u * u * (3 - 2 * u);
      TrackSample s;
      s.position = CatmullRom(p0.position, p1.position, p2.position, p3.position, u);
      s.width = p1.width + (p2.width - p1.width) * su;
      s.right = {0, 0, 0};
      s.up = {0, (p1.camber + (p2.camber - p1.camber) * su) * kDeg2Rad, 0};  // bank kept here for now
      s.surface = p1.surface;
      t.centre.push_back(s);
    }
  }
  const int n = static_cast<int>(t.centre.size());
  float dist = 0;
  for (int i = 0; i < n; ++i) {
    TrackSample& s = t.centre[i];
    const Vec3& prev = t.centre[(i - 1 + n) % n].position;
    const Vec3& next = t.centre[(i + 1) % n].position;
    // Distances are summed along the chords between samples, and sample 0 sits at 0.
    if (i > 0) dist += Vec3::Distance(t.centre[i - 1].position, s.position);
    s.distance = dist;
    s.tangent = (next - prev).normalized();
  }
  // Adds the closing chord from the last sample back to the first, which no sample's distance
  // includes.
  t.length = dist + Vec3::Distance(t.centre[n - 1].position, t.centre[0].position);
  // A separate pass, since curvature reads the tangents on both sides. It overwrites only fields
  // that the neighbours do not read.
  for (int i = 0; i < n; ++i) {
    TrackSample& s = t.centre[i];
    const TrackSample& a = t.centre[(i - 1 + n) % n];
    const TrackSample& b = t.centre[(i + 1) % n];
    float ds = Vec3::Distance(Flat(a.position), Flat(b.position));
    // Heading change over ground distance: 0.04 rad across 4 m gives 0.01 per metre, a radius of
    // 100 m.
    s.curvature = ds > 1e-3f ? WrapAngle(Heading(b.tangent) - Heading(a.tangent)) / ds : 0.f;
    // Must be taken out before up is replaced by the real axis below.
    float bank = s.up.y;
    Vec3 r0 = Vec3::Cross(Vec3::up(), s.tangent).normalized();
    Vec3 u0 = Vec3::Cross(s.tangent, r0);
    // A positive bank tips the right axis downwards, so positive camber lowers the right edge.
    s.right = (r0 * std::cos(bank) - u0 * std::sin(bank)).normalized();
    s.up = Vec3::Cross(s.tangent, s.right).normalized();
  }

  // --- road and its surroundings. Strips repeat the first sample at the end
  // so the texture runs on across the line.
  std::vector<Vec3> left, right, up, outL, outR, flatN, wallBotL, wallTopL, wallBotR, wallTopR, inL, inR;
  std::vector<float> v;
  float minY = 1e30f;
  Vec3 lo{1e30f, 0, 1e30f}, hi{-1e30f, 0, -1e30f};
  bool walls = data.wallOffset > 0 && data.wallHeight > 0;
  // Runs to n inclusive: the extra row repeats sample 0 and closes the strips.
  for (int k = 0; k <= n; ++k) {
    const TrackSample& s = t.centre[k % n];
    float half = s.width * 0.5f;
    Vec3 L = s.position - s.right * half, R = s.position + s.right * half;
    left.push_back(L);
    right.push_back(R);
    up.push_back(s.up);
    // The closing row takes the full length rather than sample 0's distance, or the texture would
    // run backwards over the last quad. One unit of v covers 8 m.
    v.push_back((k == n ? t.length : s.distance) / 8.f);
    Vec3 r0 = Vec3::Cross(Vec3::up(), s.tangent).normalized();
    // On the inside of a corner the ground and barrier must stop short of
    // the centre of the turn, or the strips fold over themselves.
    float radius = std::fabs(s.curvature) > 1e-4f ? 1.f / std::fabs(s.curvature) : 1e6f;
    // At a radius of 10 m and a half width of 5 m, 4.5 m are left, so an 8 m shoulder is cut to
    // that. The floor keeps a strip of some width in the tightest turns.
    float room = std::max(radius - half - 0.5f, 0.5f);
    // Negative curvature turns left, which makes the left side the inside one.
    float shoulderL = s.curvature < 0 ? std::min(data.shoulder, room) : data.shoulder;
    float shoulderR = s.curvature > 0 ? std::min(data.shoulder, room) : data.shoulder;
    outL.push_back(L - r0 * shoulderL - Vec3::up() * kShoulderDrop);
    outR.push_back(R + r0 * shoulderR - Vec3::up() * kShoulderDrop);
    flatN.push_back(Vec3::up());
    if (walls) {
      // Stays 0.2 m short of the room, so on a tight inside the barrier still stands clear of the
      // turn's centre.
      float offL = s.curvature < 0 ? std::min(data.wallOffset, room - 0.2f) : data.wallOffset;
      float offR = s.curvature > 0 ? std::min(data.wallOffset, room - 0.2f) : data.wallOffset;
      // The height the shoulder has lost where the barrier stands: 3 m out on an 8 m shoulder is
      // 0.3 * 3 / 8, about 0.11 m. The foot then goes kWallSink deeper, leaving no gap beneath.
      float dropL = data.shoulder > 0 ? kShoulderDrop * std::min(offL / std::max(shoulderL, 0.1f), 1.f) : 0.f;
      float dropR = data.shoulder > 0 ? kShoulderDrop * std::min(offR / std::max(shoulderR, 0.1f), 1.f) : 0.f;
      Vec3 wl = L - r0 * offL, wr = R + r0 * offR;
      wallBotL.push_back(wl - Vec3::up() * (dropL + kWallSink));
      // The top is measured from the road edge, not from the lower ground at the barrier.
      wallTopL.push_back(Vec3{wl.x, L.y + data.wallHeight, wl.z});
      wallBotR.push_back(wr - Vec3::up() * (dropR + kWallSink));
      wallTopR.push_back(Vec3{wr.x, R.y + data.wallHeight, wr.z});
      inL.push_back(r0);
      inR.push_back(-r0);
    }
    minY = std::min({minY, L.y, R.y});
    for (const Vec3& q : {outL.back(), outR.back()}) {
      lo = {std::min(lo.x, q.x), 0, std::min(lo.z, q.z)};
      hi = {std::max(hi.x, q.x), 0, std::max(hi.z, q.z)};
    }
  }
  // The road carries each segment's surface: one strip per run of equal surface.
  {
    int start = 0;
    for (int k = 1; k <= n; ++k) {
      if (k == n || t.centre[k].surface != t.centre[start].surface) {
        // Includes row k, so neighbouring strips share their border and leave no gap. At k == n
        // that is the repeated closing row.
        auto cut = [&](const std::vector<Vec3>& a) { return std::vector<Vec3>(a.begin() + start, a.begin() + k + 1); };
        std::vector<float> vv(v.begin() + start, v.begin() + k + 1);
        float widest = 0;
        for (int q = start; q < k; ++q) widest = std::max(widest, t.centre[q].width);
        // A road 10 m across at its widest gets 3 columns, none wider than 4 m.
        int columns = std::max(1, static_cast<int>(std::ceil(widest / 4.f)));
        AddQuadStrip(t.road, cut(left), cut(right), cut(up), cut(up), vv, t.centre[start].surface, false, columns);
        start = k;
      }
    }
  }
  if (data.shoulder > 0) {
    // Each side is passed left edge first, which makes both strips face upwards. The normals blend
    // from the road's bank to level ground.
    AddQuadStrip(t.ground, outL, left, flatN, up, v, data.ground, false);
    AddQuadStrip(t.ground, right, outR, up, flatN, v, data.ground, false);
  }
  {
    // A wide base under everything catches a car that leaves the shoulders.
    // Tiled, so that a ray only meets the tile under it.
    constexpr float kTile = 50.f;
    // Level with the lowest point a shoulder edge can reach, so the base never rises above a
    // shoulder.
    float y = minY - kShoulderDrop;
    float margin = 300.f;
    float x0 = lo.x - margin, z0 = lo.z - margin;
    // Rounded up, so the margin is kept on the far side too: 1000 m of track plus two margins
    // makes 32 tiles.
    int nx = static_cast<int>(std::ceil((hi.x - lo.x + 2 * margin) / kTile));
    int nz = static_cast<int>(std::ceil((hi.z - lo.z + 2 * margin) / kTile));
    std::vector<Vec3> nn(nz + 1, Vec3::up());
    std::vector<float> vz(nz + 1);
    for (int j = 0; j <= nz; ++j) vz[j] = j * kTile / 8.f;
    for (int i = 0; i < nx; ++i) {
      std::vector<Vec3> a(nz + 1), b(nz + 1);
      for (int j = 0; j <= nz; ++j) {
        a[j] = {x0 + i * kTile, y, z0 + j * kTile};
        b[j] = {x0 + (i + 1) * kTile, y, z0 + j * kTile};
      }
      AddQuadStrip(t.ground, a, b, nn, nn, vz, data.ground, false);
    }
  }
  // A strip running from foot to top faces left unless flipped. That is towards the road for the
  // right barrier, so only the left one is flipped.
  if (walls) {
    uint32_t wallSurface = static_cast<uint32_t>(Surface::Concrete);
    // Barriers face the road.
    AddQuadStrip(t.walls, wallBotL, wallTopL, inL, inL, v, wallSurface, true);
    AddQuadStrip(t.walls, wallBotR, wallTopR, inR, inR, v, wallSurface, false);
  }

  // --- start line and spawn
  const TrackSample& s0 = t.centre[0];
  // Flattened so that the finish box stands upright on a slope.
  Vec3 flatT = Flat(s0.tangent).normalized();
  t.finish.position = s0.position + Vec3::up() * 2.f;
  t.finish.rotation = Quat::LookRotation(flatT);
  float reach = s0.width * 0.5f + std::max(data.wallOffset, 1.f) + 0.5f;
  // Half sizes: with the centre 2 m up, the box spans from 0.5 m below the road centre to 4.5 m
  // above it.
  t.finishHalfExtents = {reach, 2.5f, 0.5f};
  {
    // Wraps a distance behind the line to the loop's end: 10 m back on a 1000 m track is 990 m.
    float s = Mathf::Repeat(-data.spawnBack, t.length);
    int best = 0;
    for (int i = 0; i < n; ++i)
      if (std::fabs(t.centre[i].distance - s) < std::fabs(t.centre[best].distance - s)) best = i;
    const TrackSample& sp = t.centre[best];
    t.spawn.position = sp.position + sp.up * 0.05f;
    t.spawn.rotation = Quat::LookRotation(sp.tangent, sp.up);
  }
  for (Vec3 c : data.cones) {
    int i = t.NearestSample(c);
    // A height of exactly 0 means the cone takes the nearest centre sample's height.
    if (c.y == 0) c.y = t.centre[i].position.y;
    t.cones.push_back(c);
  }

  // --- racing line: the path of least curvature within the road (outside,
  // apex, outside), found by descending on the sum of squared curvatures on
  // a coarse copy of the centre line and carried back to the samples.
  const int step = 3;
  // 700 samples give 233 coarse points. The minimum of 8 keeps the descent above the three points
  // it needs.
  const int nc = std::max(n / step, 8);
  std::vector<float> climit(nc);
  std::vector<Vec3> cc(nc), cr(nc), crFlat(nc);
  for (int j = 0; j < nc; ++j) {
    const TrackSample& s = t.centre[(j * n) / nc];
    cc[j] = s.position;
    cr[j] = s.right;
    crFlat[j] = Flat(s.right).normalized();
    // A road narrower than twice the margin, 4.4 m, gets a limit of 0 and keeps the line on its
    // centre.
    climit[j] = std::max(s.width * 0.5f - kLineMargin, 0.f);
  }
  const std::vector<float> co = DescendLineOffsets(cc, cr, crFlat, climit, 6000);
  std::vector<float> offset(n, 0.f);
  std::vector<Vec3> pts(n);
  for (int i = 0; i < n; ++i) {
    // Position of the sample on the coarse loop: with 700 samples and 233 points, sample 350 lands
    // at 116.5, halfway between points 116 and 117.
    float x = static_cast<float>(i) * nc / n;
    int j0 = static_cast<int>(x) % nc;
    float f = x - std::floor(x);
    const TrackSample& s = t.centre[i];
    float limit = std::max(s.width * 0.5f - kLineMargin, 0.f);
    // Clamped again with the sample's own width, which may be narrower than at the coarse points
    // on either side.
    offset[i] = std::clamp(co[j0] + (co[(j0 + 1) % nc] - co[j0]) * f, -limit, limit);
    pts[i] = s.position + s.right * offset[i];
  }
  RacingLine& line = t.racingLine;
  line.points.resize(n);
  float ld = 0;
  for (int i = 0; i < n; ++i) {
    RacingLinePoint& p = line.points[i];
    p.position = pts[i];
    p.offset = offset[i];
    p.halfWidth = t.centre[i].width * 0.5f;
    p.grip = PropertiesOf(t.centre[i].surface).grip;
    if (i > 0) ld += Vec3::Distance(pts[i - 1], pts[i]);
    p.distance = ld;
    p.tangent = (pts[(i + 1) % n] - pts[(i - 1 + n) % n]).normalized();
  }
  line.length = ld + Vec3::Distance(pts[n - 1], pts[0]);
  std::vector<float> raw(n);
  for (int i = 0; i < n; ++i) {
    // Measured two points to either side, a wider span than for the centre line, which dampens
    // small kinks in the interpolated offsets.
    const auto& a = line.points[(i - 2 + n) % n];
    const auto& b = line.points[(i + 2) % n];
    float ds = Vec3::Distance(Flat(a.position), Flat(b.position));
    raw[i] = ds > 1e-3f ? WrapAngle(Heading(b.tangent) - Heading(a.tangent)) / ds : 0.f;
  }
  for (int i = 0; i < n; ++i) {
    float sum = 0;
    // Averages from the raw array, so values already smoothed do not feed into their neighbours. A
    // lone spike of 0.05 comes out as 0.01 over five points.
    for (int k = -2; k <= 2; ++k) sum += raw[((i + k) % n + n) % n];
    line.points[i].curvature = sum / 5.f;
  }

  *out = std::move(t);
  return true;
}

bool LoadTrack(const std::string& path, Track* out, std::string* error) {
  TrackData d;
  if (!LoadTrackFile(path, &d, error)) return false;
  if (!BuildTrack(d, out, error)) {
    // Only build errors get the path added; parse errors already start with it.
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool TrackBodies::IsRoad(ColliderId c) const {
  return c && std::find(road.begin(), road.end(), c) != road.end();
}

// Puts the whole track on one static body: chunked mesh colliders for road, ground and walls, plus
// a trigger box at the finish. The returned ids are grouped by part, which is what IsRoad relies
// on.
TrackBodies AddTrackToWorld(PhysicsWorld& world, const Track& track, int layer) {
  constexpr size_t kChunkTriangles = 96;
  TrackBodies tb;
  BodyDesc bd;
  bd.type = BodyType::Static;
  bd.layer = layer;
  tb.body = world.CreateBody(bd);
  auto addMesh = [&](const TrackMesh& m, std::vector<ColliderId>* out, float friction) {
    size_t tris = m.triangleCount();
    // 200 triangles become chunks of 96, 96 and 8.
    for (size_t first = 0; first < tris; first += kChunkTriangles) {
      size_t count = std::min(kChunkTriangles, tris - first);
      // Re-index the chunk's vertices so each piece stands alone.
      std::vector<Vec3> verts;
      std::vector<uint32_t> idx, mats(m.surfaces.begin() + first, m.surfaces.begin() + first + count);
      // Maps mesh vertex numbers to chunk ones, with -1 for a vertex not copied yet. Vertices
      // shared by triangles of a chunk are therefore stored once.
      std::vector<int> remap(m.positions.size(), -1);
      for (size_t k = first * 3; k < (first + count) * 3; ++k) {
        uint32_t v = m.indices[k];
        if (remap[v] < 0) {
          remap[v] = static_cast<int>(verts.size());
          verts.push_back(m.positions[v]);
        }
        idx.push_back(static_cast<uint32_t>(remap[v]));
      }
      MeshId id = world.CreateMesh(verts, idx, mats);
      tb.meshes.push_back(id);
      ColliderDesc c;
      c.shape = ShapeType::Mesh;
      c.mesh = id;
      c.friction = friction;
      // The collider carries its first triangle's surface; the ids for each triangle go in with
      // the mesh.
      c.material = mats.empty() ? 0 : mats[0];
      out->push_back(world.AddCollider(tb.body, c));
    }
  };
  addMesh(track.road, &tb.road, 0.8f);
  addMesh(track.ground, &tb.ground, 0.6f);
  addMesh(track.walls, &tb.walls, 0.3f);
  ColliderDesc f;
  f.shape = ShapeType::Box;
  f.halfExtents = track.finishHalfExtents;
  f.center = track.finish.position;
  f.rotation = track.finish.rotation;
  f.isTrigger = true;
  tb.finish = world.AddCollider(tb.body, f);
  return tb;
}

}  // namespace engine

/*
 * Builds triangle meshes and keeps the state derived from their arrays in step. The shape builders
 * fill the arrays, directly or through the Add helpers, and end in MarkChanged, which refits the
 * box and raises the version. Primitive puts a cache in front of them, so equal arguments give one
 * shared object and an edit to it shows wherever it is used. ReleaseArrays drops the arrays but
 * keeps the box and the triangle count. The builders wind triangles so that Cross(b - a, c - a)
 * points to the side the normals face.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <map>
#include <tuple>

namespace engine {

Bounds Bounds::Transformed(const Mat4& m) const {
  const float* a = m.m;
  // Elements 3, 7, 11 and 15 are the bottom row of a column-major matrix. With 0, 0, 0, 1 there
  // the mapping is linear plus a translation, which the per-axis sums below rely on; anything else
  // goes to the corner loop.
  if (a[3] == 0 && a[7] == 0 && a[11] == 0 && a[15] == 1) {
    // Affine (every pose is): each world axis spans the sum of the smaller and of the larger
    // product per local axis, the box of the eight corners at a fraction of the work.
    Bounds out;
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    float omin[3], omax[3];
    for (int i = 0; i < 3; ++i) {
      omin[i] = omax[i] = a[12 + i];
      for (int j = 0; j < 3; ++j) {
        // Column j, row i. Taking min and max of the two products handles negative factors: factor
        // -2 on an axis from 1 to 3, translated by 10, gives e = -2 and f = -6, so the box runs
        // from 4 to 8.
        const float e = a[j * 4 + i] * lo[j], f = a[j * 4 + i] * hi[j];
        omin[i] += std::min(e, f);
        omax[i] += std::max(e, f);
      }
    }
    out.min = {omin[0], omin[1], omin[2]};
    out.max = {omax[0], omax[1], omax[2]};
    return out;
  }
  Bounds out;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    Vec3 p = m.transformPoint(c);
    // The first corner seeds the box, since growing it from the zero default would pull the origin
    // in.
    if (first) {
      out.min = out.max = p;
      first = false;
    } else {
      out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
      out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
  }
  return out;
}

// Fits the box to all positions, whether or not an index uses them. An empty mesh gets a zero box
// and still a new version. Dropping the released flag makes triangleCount read the index array
// again.
void Mesh::MarkChanged() {
  ++version_;
  released_ = false;
  if (positions.empty()) {
    bounds_ = {};
    return;
  }
  bounds_.min = bounds_.max = positions[0];
  for (const Vec3& p : positions) {
    bounds_.min = {std::min(bounds_.min.x, p.x), std::min(bounds_.min.y, p.y), std::min(bounds_.min.z, p.z)};
    bounds_.max = {std::max(bounds_.max.x, p.x), std::max(bounds_.max.y, p.y), std::max(bounds_.max.z, p.z)};
  }
}

void Mesh::Clear() {
  positions.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
  MarkChanged();
}

void Mesh::ReleaseArrays() {
  // A second pass would count the emptied index array and replace the kept triangle count with 0.
  // For the same reason the count is taken before the swaps.
  if (released_) return;
  releasedTriangles_ = indices.size() / 3;
  // Swapped with empties, not cleared: clear() keeps the capacity, which is the memory.
  std::vector<Vec3>().swap(positions);
  std::vector<Vec3>().swap(normals);
  std::vector<Vec2>().swap(uvs);
  std::vector<Color>().swap(colors);
  std::vector<uint32_t>().swap(indices);
  released_ = true;
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3{});
  // Stops before a trailing partial triangle: 7 indices give i = 0 and 3 only. The sum sits on the
  // left because size() - 2 would wrap on an empty array.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalized on purpose of weighting: the length is twice the triangle's area, so
    // larger triangles pull a shared vertex's normal harder. Right-angled legs of 2 and 3 add a
    // vector of length 6, legs of 1 and 1 a vector of length 1.
    Vec3 n = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) n = n.normalized();
  MarkChanged();
}

namespace {
// Adds a quad a-b-c-d with one flat normal; corners are ordered so that
// Cross(b - a, c - a) points along `n`, as RecalculateNormals assumes.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Read before the insert, so the indices are offset past what the mesh already holds: a second
  // quad has base 4 and adds 4, 5, 6 and 4, 6, 7.
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uvs.insert(m.uvs.end(), {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Create(std::string name, std::vector<Vec3> positions, std::vector<uint32_t> indices,
                                   std::vector<Vec3> normals, std::vector<Vec2> uvs) {
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  m->positions = std::move(positions);
  m->indices = std::move(indices);
  m->normals = std::move(normals);
  m->uvs = std::move(uvs);
  m->MarkChanged();
  return m;
}

// The faces share no vertices (24 in all), so each keeps its flat normal and the edges stay hard.
std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  Vec3 h = size * 0.5f;
  // Each face: four corners around its outward normal.
  AddQuad(*m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0});
  AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {-1, 0, 0});
  AddQuad(*m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 1, 0});
  AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {0, -1, 0});
  AddQuad(*m, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0, 1});
  AddQuad(*m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {0, 0, -1});
  m->MarkChanged();
  return m;
}

namespace {
// A surface of revolution about +Y from y0 (radius r0) to y1 (radius r1).
void AddRing(Mesh& m, float r0, float y0, float r1, float y1, int seg) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  // The normal's rise per unit of outward run: 0 for a cylinder, about 0.5 for a cone of radius 1
  // and height 2. The floor avoids dividing by zero on a ring without height.
  float slope = (r0 - r1) / std::max(1e-6f, y1 - y0);
  // One column more than there are segments: the last repeats the first position with u = 1, so
  // the texture does not run backwards across the seam.
  for (int i = 0; i <= seg; ++i) {
    float a = 2 * kPi * i / seg;
    float c = std::cos(a), s = std::sin(a);
    Vec3 n = Vec3{c, slope, s}.normalized();
    m.positions.push_back({r0 * c, y0, r0 * s});
    m.positions.push_back({r1 * c, y1, r1 * s});
    m.normals.insert(m.normals.end(), {n, n});
    float u = static_cast<float>(i) / seg;
    m.uvs.insert(m.uvs.end(), {Vec2{u, 0}, Vec2{u, 1}});
  }
  for (int i = 0; i < seg; ++i) {
    // Columns are stored as bottom, top pairs, so a is the bottom of column i, a + 1 its top, and
    // a + 2 and a + 3 the same for the next column.
    uint32_t a = base + 2 * i;
    m.indices.insert(m.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}
void AddDisc(Mesh& m, float r, float y, bool up, int seg) {
  // The disc has its own rim vertices instead of reusing the ring's, since the normals differ at
  // the edge. The rim starts at centre + 1, and the winding below flips with `up` to match the
  // normal.
  uint32_t centre = static_cast<uint32_t>(m.positions.size());
  Vec3 n{0, up ? 1.f : -1.f, 0};
  m.positions.push_back({0, y, 0});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int i = 0; i <= seg; ++i) {
    float a = 2 * kPi * i / seg;
    m.positions.push_back({r * std::cos(a), y, r * std::sin(a)});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int i = 0; i < seg; ++i) {
    uint32_t a = centre + 1 + i;
    if (up)
      m.indices.insert(m.indices.end(), {centre, a + 1, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, a + 1});
  }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  // Fewer than 3 segments would enclose no volume.
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  AddRing(*m, radius, -height * 0.5f, radius, height * 0.5f, segments);
  AddDisc(*m, radius, height * 0.5f, true, segments);
  AddDisc(*m, radius, -height * 0.5f, false, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  auto m = std::make_shared<Mesh>();
  m->name = "Cone";
  // The side narrows to a fixed 0.001 radius whatever the cone's size, and each tip vertex carries
  // the slanted normal of its own column.
  AddRing(*m, radius, 0, 0.001f, height, segments);
  AddDisc(*m, radius, 0, false, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
  segments = std::max(4, segments);
  // Half as many rings as segments, as latitude spans half a turn: 24 segments give 12 rings and
  // 13 * 25 = 325 vertices. The minimum of 4 segments leaves at least 2 rings.
  int rings = segments / 2;
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  for (int r = 0; r <= rings; ++r) {
    float v = static_cast<float>(r) / rings;
    float phi = kPi * v;
    for (int i = 0; i <= segments; ++i) {
      float u = static_cast<float>(i) / segments;
      float th = 2 * kPi * u;
      // The minus sign starts the rows at the bottom pole, so v grows upwards. Each pole is a full
      // row of coinciding vertices, which lets the index loop treat it like any other row; one
      // triangle per cell there has no area.
      Vec3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
      m->positions.push_back(n * radius);
      m->normals.push_back(n);
      m->uvs.push_back({u, v});
    }
  }
  uint32_t row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < segments; ++i) {
      uint32_t a = r * row + i, b = a + row;
      m->indices.insert(m->indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float sizeX, float sizeZ, int subdivisions) {
  subdivisions = std::max(1, subdivisions);
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  int n = subdivisions;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      float u = static_cast<float>(x) / n, v = static_cast<float>(z) / n;
      m->positions.push_back({(u - 0.5f) * sizeX, 0, (v - 0.5f) * sizeZ});
      m->normals.push_back({0, 1, 0});
      m->uvs.push_back({u, v});
    }
  uint32_t row = n + 1;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Rows run along X and are stacked along Z. With n = 1 the indices are 0, 2, 3 and 0, 3, 1,
      // which face +Y.
      uint32_t a = z * row + x;
      m->indices.insert(m->indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
    }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float sizeX, float sizeY) {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  float hx = sizeX * 0.5f, hy = sizeY * 0.5f;
  AddQuad(*m, {-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {0, 0, -1});
  // Replaces AddQuad's uvs, which give the second corner u = 1. Here that corner lies above the
  // first, so u has to follow X and v follow Y.
  m->uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m->MarkChanged();
  return m;
}

namespace {
using PrimitiveKey = std::tuple<std::string, float, float, float, int>;
std::map<PrimitiveKey, std::shared_ptr<Mesh>>& primitiveCache() {
  static std::map<PrimitiveKey, std::shared_ptr<Mesh>> c;
  return c;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name, const Vec3& s, int segments) {
  // The key holds the raw arguments, before clamping and including those the shape ignores:
  // spheres that differ only in size.y are separate entries.
  PrimitiveKey key{name, s.x, s.y, s.z, segments};
  auto& cache = primitiveCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "Box")
    m = Box(s);
  else if (name == "Cylinder")
    m = Cylinder(s.x * 0.5f, s.y, segments);
  else if (name == "Cone")
    m = Cone(s.x * 0.5f, s.y, segments);
  else if (name == "Sphere")
    m = Sphere(s.x * 0.5f, segments);
  else if (name == "Plane")
    m = Plane(s.x, s.z, 1);
  else if (name == "Quad")
    m = Quad(s.x, s.y);
  else
    return nullptr;
  // The cache holds a reference, so a mesh outlives its last user until ClearPrimitiveCache. An
  // unknown name returned above and leaves no entry.
  cache[key] = m;
  return m;
}

// Meshes held elsewhere live on, but a later Primitive call builds a new object that is not shared
// with them.
void Mesh::ClearPrimitiveCache() { primitiveCache().clear(); }

}  // namespace engine

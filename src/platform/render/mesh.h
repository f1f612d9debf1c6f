// Triangle meshes as the renderer draws them: built in code (track ribbons,
// skid strips) or made procedurally from a primitive name. Plain data, so
// headless runs keep them and tests can inspect them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// Axis-aligned box, metres.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  // The box around this one after `m` (all eight corners transformed).
  Bounds Transformed(const Mat4& m) const;
};

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;  // m, object space
  std::vector<Vec3> normals;    // unit; empty = flat normals computed on upload
  std::vector<Vec2> uvs;        // 0..1; empty = all zero
  std::vector<Color> colors;    // per vertex; empty = white
  std::vector<uint32_t> indices;  // triangles
  // Lets the window drop the arrays above once the GPU holds the mesh (default false): for
  // meshes that only draw, such as mesh files. The renderer also drops them for a mesh that
  // nothing but its one MeshFilter holds, since no code can reach its arrays to edit them.
  bool drawOnly = false;

  // Call after editing the arrays: the bounds are recomputed and the GPU copy
  // is replaced on the next frame that draws the mesh.
  void MarkChanged();
  void RecalculateNormals();  // smooth normals from the triangles
  const Bounds& bounds() const { return bounds_; }
  uint64_t version() const { return version_; }
  size_t triangleCount() const { return released_ ? releasedTriangles_ : indices.size() / 3; }
  void Clear();
  // Frees the arrays and keeps the bounds and the triangle count (the GPU copy is all that
  // draws). Filling the arrays again and calling MarkChanged makes the mesh whole again.
  void ReleaseArrays();
  bool arraysReleased() const { return released_; }

  // A mesh from arrays made elsewhere (track ribbons, skid strips); normals
  // and uvs may be empty.
  static std::shared_ptr<Mesh> Create(std::string name, std::vector<Vec3> positions, std::vector<uint32_t> indices,
                                      std::vector<Vec3> normals = {}, std::vector<Vec2> uvs = {});

  // Procedural primitives centred on the origin (the plane and the quad lie
  // at y = 0 and z = 0 respectively and face +Y and -Z).
  static std::shared_ptr<Mesh> Box(const Vec3& size);
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);  // along +Y
  static std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 24);      // base at y = 0
  static std::shared_ptr<Mesh> Sphere(float radius, int segments = 24);
  static std::shared_ptr<Mesh> Plane(float sizeX, float sizeZ, int subdivisions = 1);
  static std::shared_ptr<Mesh> Quad(float sizeX, float sizeY);
  // By name ("Box", "Cylinder", "Cone", "Sphere", "Plane", "Quad"), with `size` read as
  // Box: x, y, z; Cylinder and Cone: diameter x, height y; Sphere: diameter x;
  // Plane: x, z; Quad: x, y. Meshes of equal arguments are shared (so their
  // renderers batch). Null for an unknown name.
  static std::shared_ptr<Mesh> Primitive(const std::string& name, const Vec3& size, int segments = 24);
  static void ClearPrimitiveCache();

 private:
  Bounds bounds_;
  uint64_t version_ = 0;
  bool released_ = false;
  size_t releasedTriangles_ = 0;
};

}  // namespace engine

/*
 * Turns a camera or a combined matrix into six inward-facing planes and tests boxes, spheres and
 * points against them. FromCamera builds the matrix and hands it to FromMatrix; a shape is
 * rejected once it lies wholly behind one plane.
 */
#include "platform/physics/frustum.h"

#include <array>

namespace engine {

Frustum Frustum::FromMatrix(const Mat4& m) {
  // Gribb-Hartmann: each plane is the last row of the matrix plus or minus
  // one of the others.
  auto row = [&](int r) { return std::array<float, 4>{m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]}; };
  // Elements are stored column by column, so row 1 is elements 1, 5, 9 and 13.
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Frustum f;
  auto set = [&](int i, const std::array<float, 4>& a, const std::array<float, 4>& b, float sign) {
    Vec3 n{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2]};
    float d = a[3] + sign * b[3];
    float len = n.length();
    // Unit normals make Distance a true length, which the sphere test compares with r.
    if (len > 0) {
      n = n / len;
      d /= len;
    }
    f.planes[i] = {n, d};
  };
  set(0, r3, r0, 1);
  set(1, r3, r0, -1);
  set(2, r3, r1, 1);
  set(3, r3, r1, -1);
  set(4, r3, r2, 1);
  set(5, r3, r2, -1);
  return f;
}

Frustum Frustum::FromCamera(const Vec3& position, const Quat& rotation, float fovYDeg, float aspect, float zNear,
                            float zFar) {
  Vec3 forward = rotation * Vec3::forward();
  Vec3 up = rotation * Vec3::up();
  Mat4 view = Mat4::LookAt(position, position + forward, up);
  return FromMatrix(Mat4::Perspective(fovYDeg, aspect, zNear, zFar) * view);
}

bool Frustum::Intersects(const Aabb& box) const {
  for (const Plane& p : planes) {
    // The box corner furthest along the plane normal.
    Vec3 v{p.normal.x >= 0 ? box.max.x : box.min.x, p.normal.y >= 0 ? box.max.y : box.min.y,
           p.normal.z >= 0 ? box.max.z : box.min.z};
    // With normal (1, 0, 0) and d 0, a box spanning x -3 to -1 gives -1 and is out.
    if (p.Distance(v) < 0) return false;
  }
  return true;
}

bool Frustum::Intersects(const Vec3& c, float r) const {
  for (const Plane& p : planes)
    if (p.Distance(c) < -r) return false;
  return true;
}

// Points exactly on a plane count as inside.
bool Frustum::Contains(const Vec3& point) const { return Intersects(point, 0.f); }

}  // namespace engine

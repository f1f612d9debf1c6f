// View-frustum tests for visibility: is a box or a sphere (partly) inside
// what a camera sees. Pure maths, so headless runs can tell when an object
// leaves every camera's view.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace engine {

struct Plane {
  Vec3 normal;  // unit, pointing into the frustum
  float d = 0;  // Dot(normal, p) + d >= 0 for points inside
  float Distance(const Vec3& p) const { return Vec3::Dot(normal, p) + d; }
};

struct Frustum {
  Plane planes[6];  // left, right, bottom, top, near, far

  // From projection * view, as built by Mat4::Perspective and Mat4::LookAt
  // (clip space z in -w..w).
  static Frustum FromMatrix(const Mat4& viewProjection);
  // The usual camera: position, rotation (+Z forward), vertical field of view.
  static Frustum FromCamera(const Vec3& position, const Quat& rotation, float fovYDeg, float aspect,
                            float zNear, float zFar);

  // True when any part may be inside (conservative at the corners).
  bool Intersects(const Aabb& box) const;
  bool Intersects(const Vec3& center, float radius) const;
  bool Contains(const Vec3& point) const;
};

}  // namespace engine

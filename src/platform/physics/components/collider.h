// Collision shapes. A collider joins the Rigidbody on its object or the
// nearest one above it; without one it is static. Sizes are in the object's
// frame and scale with it (the scale is read when the shape is made). Shape
// fields changed by code apply at the next physics step.
//
// The body's layer is its object's layer: a collider below a Rigidbody
// collides on the rigid body's layer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics_world.h"

namespace engine {

class Rigidbody;
template <class T>
class Describer;
namespace detail {
struct PhysicsSystem;
}

class Collider : public Component {
 public:
  bool isTrigger = false;  // reports overlaps (OnTriggerEnter/Exit), never pushes
  Vec3 center;             // m, shape centre in the object's frame
  float friction = 0.6f;   // Coulomb coefficient
  float bounciness = 0.f;  // 0 = no bounce .. 1 = elastic
  int surface = 0;         // Surface id reported to raycasts and tyres (0 = default asphalt)

  // The rigid body it moves with: the one it is attached to, else the
  // nearest enabled one on its object or above; null when static.
  Rigidbody* attachedRigidbody() const;
  // World box of the shape (the object's position before it is in the world).
  Aabb bounds() const;
  // The pieces in Physics::world() (one, or several for big meshes).
  const std::vector<ColliderId>& ids() const { return ids_; }
  bool inWorld() const { return !ids_.empty(); }
  // Rebuilds the shape now (scale changes; the fixed step notices the rest).
  void Refresh();
  // Stands for a collider made by another owner (the car's chassis box):
  // the shape is theirs; callbacks and queries report this component. An
  // empty id gives it back and the component makes its own shape again.
  void AdoptCollider(ColliderId id);

  void OnEnable() override;
  void OnDisable() override;
  ~Collider() override;
  static void describe(Describer<Collider>& d);

 protected:
  // Shape pieces in the collider's frame with sizes multiplied by `scale`
  // (centre, trigger, friction and surface are filled in by the base).
  virtual void Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) {}
  // A few numbers that change whenever the shape must be rebuilt.
  virtual std::array<float, 4> Signature() const { return {}; }
  // Mesh pieces cannot ride on a dynamic body.
  virtual bool isMesh() const { return false; }

 private:
  friend class Rigidbody;
  friend struct detail::PhysicsSystem;
  struct Applied {
    std::array<float, 4> shape{};
    Vec3 center;
    float friction = 0, bounciness = 0;
    int surface = 0;
    bool isTrigger = false;
    bool operator==(const Applied&) const = default;
  };
  Applied Current() const;
  Rigidbody* FindRigidbody() const;
  void Attach();
  void Detach();
  void SyncIn(PhysicsWorld& w);

  std::vector<ColliderId> ids_;
  BodyId body_;
  bool ownsBody_ = false;     // a static body made for this collider
  Ref<Rigidbody> rigidbody_;  // attached to it
  ColliderId external_;
  bool usingExternal_ = false;  // ids_ holds the lender's collider
  bool attached_ = false;       // in the lists (even with no pieces)
  bool wanted_ = false;
  bool failed_ = false;       // the shape cannot be made (reported once)
  size_t slot_ = static_cast<size_t>(-1);
  Applied applied_;
  Vec3 staticPosition_;
  Quat staticRotation_;
  uint64_t staticStamp_ = 0;  // the transform's worldStamp() when it last matched the pose above
  int appliedLayer_ = 0;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // m, edge lengths
  static void describe(Describer<BoxCollider>& d);

 protected:
  void Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) override;
  std::array<float, 4> Signature() const override { return {size.x, size.y, size.z, 0}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // m, scaled by the largest axis of the object's scale
  static void describe(Describer<SphereCollider>& d);

 protected:
  void Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) override;
  std::array<float, 4> Signature() const override { return {radius, 0, 0, 0}; }
};

class CapsuleCollider : public Collider {
 public:
  enum class Direction { X = 0, Y = 1, Z = 2 };
  float radius = 0.5f;  // m
  float height = 2.f;   // m, end to end, caps included
  Direction direction = Direction::Y;
  static void describe(Describer<CapsuleCollider>& d);

 protected:
  void Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) override;
  std::array<float, 4> Signature() const override {
    return {radius, height, static_cast<float>(direction), 0};
  }
};

// A triangle mesh for level geometry (static, or on a kinematic body). Big
// meshes are cut into pieces of `chunkTriangles` so a query only searches
// the piece it crosses.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;  // m, object frame
  std::vector<int> triangles;  // three vertex indices per triangle, counter-clockwise seen from the front
  std::vector<int> surfaces;   // Surface id per triangle; empty = `surface` for all
  int chunkTriangles = 96;     // triangles per piece

  void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices, std::vector<uint32_t> surfaces = {});
  size_t triangleCount() const { return triangles.size() / 3; }
  static void describe(Describer<MeshCollider>& d);

 protected:
  void Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) override;
  std::array<float, 4> Signature() const override {
    return {static_cast<float>(vertices.size()), static_cast<float>(triangles.size()), static_cast<float>(version_),
            static_cast<float>(chunkTriangles)};
  }
  bool isMesh() const override { return true; }

 private:
  int version_ = 0;  // bumped by SetMesh
};

}  // namespace engine

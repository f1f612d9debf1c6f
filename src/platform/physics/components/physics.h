// The physics of the scene as components see it: one PhysicsWorld for the
// whole game, raycasts that answer with colliders, the layer matrix, and the
// engine hooks that step the world at each fixed step, deliver trigger and
// collision callbacks and tell objects when the view lost them.
//
// Bodies are made lazily: a Rigidbody or Collider that becomes enabled is
// put into the world at the next physics step or query, so the order in
// which a template's components wake does not matter. Removal is immediate.
//
// Units: metres, kilograms, seconds, newtons. +Y is up.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/frustum.h"
#include "platform/physics/physics_world.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
struct PhysicsSystem;
}
template <class T>
class Describer;

// What a raycast hit. The pointers stay valid until an object is destroyed;
// keep a Ref to hold on to one.
struct RaycastHit {
  Vec3 point;             // m, world
  Vec3 normal;            // world, unit, facing the ray
  float distance = 0;     // m from the origin
  Collider* collider = nullptr;
  int triangleIndex = -1; // mesh colliders, else -1
  uint32_t surface = 0;   // Surface id of the collider or of the mesh triangle

  Rigidbody* rigidbody() const;
  Transform* transform() const;
  GameObject* gameObject() const;
};

// One side of a contact that began during the last physics step, as
// OnCollisionEnter receives it. Everything is seen from the receiving side:
// normals push it out of the other object and `impulse` is what it received.
struct Collision {
  GameObject* gameObject = nullptr;  // the other object: its rigid body's, else its collider's
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's rigid body, null when it is static
  Collider* thisCollider = nullptr;  // the receiving side's collider
  Vec3 impulse;                      // N*s received over the step
  Vec3 relativeVelocity;             // m/s, this side minus the other at the first contact
  std::vector<ContactPoint> contacts;

  Transform* transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  // The i-th contact; a neutral point when there is none.
  ContactPoint GetContact(int i) const;
};

// A view the visibility check tests against: a camera's frustum and the
// layers it draws.
struct ViewVolume {
  Frustum frustum;
  uint32_t layerMask = kAllLayers;
};

class Physics {
 public:
  // The one world of the game. Created on first use, lives for the process.
  static PhysicsWorld& world();

  static Vec3 gravity();               // m/s^2, default (0, -9.81, 0)
  static void SetGravity(const Vec3& g);

  // Closest solid hit along `direction` (need not be unit) within
  // `maxDistance` metres on the layers of `layerMask`.
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                      uint32_t layerMask = kAllLayers);

  // Bodies on layers a and b pass through each other when ignored.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  // Adds the engine hooks (once per process): each fixed step pushes moved
  // transforms into bodies, steps the world by Time::fixedDeltaTime and
  // writes dynamic bodies back; then trigger and collision callbacks; after
  // LateUpdate the visibility check.
  static void Install();
  // Default gravity and layer matrix, no views (tests; call with no physics
  // components alive).
  static void Reset();

  // Puts newly enabled bodies and colliders into the world now. Queries and
  // the fixed step do this themselves.
  static void SyncTransforms();
  // The fixed step's work, for callers that drive the world themselves.
  static void Simulate(float dt);
  static void DispatchEvents();

  // --- visibility, for OnBecameInvisible/OnBecameVisible -----------------
  // The view of whoever owns the camera: a frustum that replaces the last
  // one set here. The provider adds more views (e.g. every enabled camera).
  static void SetViewCamera(const Vec3& position, const Quat& rotation, float fovYDeg, float aspect,
                            float zNear = 0.3f, float zFar = 1000.f, uint32_t layerMask = kAllLayers);
  static void SetViewFrustum(const Frustum& frustum, uint32_t layerMask = kAllLayers);
  static void ClearView();
  static void SetViewProvider(std::function<void(std::vector<ViewVolume>&)> provider);
  // Answers the drawn bounds of an object (the renderer library's box);
  // false falls back to the VisibilityBounds component's own box.
  static void SetRendererBoundsProvider(std::function<bool(const GameObject&, Aabb*)> provider);
  // Tests every VisibilityBounds against the views and sends the callbacks.
  static void UpdateVisibility();
};

// Marks an object whose visibility is tracked: when no view sees its box any
// more, every component of its object gets OnBecameInvisible (once it had
// been seen); when a view sees it again, OnBecameVisible.
class VisibilityBounds : public Component {
 public:
  Vec3 center;         // m, box centre in the object's frame
  Vec3 size{0, 0, 0};  // m, box size in the object's frame; zero = the bounds of the object's colliders

  bool isVisible() const { return visible_; }
  // World box: the renderer provider's answer, else the local box, else the colliders'.
  Aabb worldBounds() const;

  void OnEnable() override;
  void OnDisable() override;
  ~VisibilityBounds() override;
  static void describe(Describer<VisibilityBounds>& d);

 private:
  friend class Physics;
  friend struct detail::PhysicsSystem;
  bool visible_ = false;
  bool listed_ = false;
};

}  // namespace engine

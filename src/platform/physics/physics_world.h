// Rigid-body world stepped explicitly by the caller at a fixed rate.
//
// Bodies and colliders are addressed by small generation-checked ids, so a
// component may keep one after the body is gone: every call on a stale id is
// ignored and every query on it returns a neutral value. A body owns colliders;
// a static body is the home of level geometry (a collider without a rigid body
// in component terms). Contacts and trigger overlaps found by a step are
// collected and read back after it, or handed to a listener.
//
// Units: metres, kilograms, seconds, radians, newtons. +Y is up.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace engine {

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// index in the low 20 bits (plus one, so 0 is "none"), generation above.
struct BodyId {
  uint32_t value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator==(const BodyId&) const = default;
};
struct ColliderId {
  uint32_t value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator==(const ColliderId&) const = default;
};
struct MeshId {
  uint32_t value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  constexpr bool operator==(const MeshId&) const = default;
};

enum class BodyType : uint8_t {
  Static,     // never moves by simulation; level geometry
  Kinematic,  // moved by the caller (MoveKinematic), pushes dynamic bodies
  Dynamic,    // moved by forces, gravity and contacts
};

enum class ForceMode : uint8_t {
  Force,           // N, spread over the step
  Impulse,         // N*s, applied at once
  Acceleration,    // m/s^2 regardless of mass, spread over the step
  VelocityChange,  // m/s regardless of mass, at once
};

struct BodyDesc {
  BodyType type = BodyType::Dynamic;
  Vec3 position;                 // m, of the body origin
  Quat rotation;
  float mass = 1.f;              // kg, dynamic bodies only
  Vec3 centerOfMass;             // m, in the body frame; default the origin
  Vec3 inertia;                  // kg*m^2 about the principal axes; zero = from the colliders
  int layer = 0;                 // 0..31, see SetLayerCollision
  uint64_t userData = 0;         // free for the owner (e.g. the component's object handle)
  float linearDamping = 0.f;     // 1/s
  float angularDamping = 0.05f;  // 1/s
  bool useGravity = true;
  bool allowSleep = true;        // a resting body stops being simulated until touched
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

struct ColliderDesc {
  ShapeType shape = ShapeType::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // m, Box
  float radius = 0.5f;                 // m, Sphere and Capsule
  float height = 2.f;                  // m, Capsule: total length along its axis, caps included
  int axis = 1;                        // Capsule axis in the collider frame: 0 X, 1 Y, 2 Z
  MeshId mesh;                         // Mesh: static or kinematic bodies only
  Vec3 center;                         // m, collider pose in the body frame
  Quat rotation;
  bool isTrigger = false;              // reports overlaps, never pushes
  float friction = 0.6f;               // Coulomb coefficient
  float restitution = 0.f;             // 0 = no bounce
  uint32_t material = 0;               // surface id reported by raycasts (meshes: per triangle)
  uint64_t userData = 0;
};

struct ContactPoint {
  Vec3 point;           // m, world, on the surface of B
  Vec3 normal;          // world, unit, from B towards A (pushes A out of B)
  float separation = 0; // m, negative when penetrating
  float impulse = 0;    // N*s along the normal, from this step's solve
};

// One pair of colliders. Reported from A's side: the normals push A out of
// B and `impulse` is what B gave A; `Flipped()` gives B's view.
struct CollisionEvent {
  enum class Kind : uint8_t { Enter, Exit };
  Kind kind = Kind::Enter;
  BodyId bodyA, bodyB;
  ColliderId colliderA, colliderB;
  uint64_t userDataA = 0, userDataB = 0;  // of the bodies
  Vec3 impulse;                           // N*s, total on A this step (zero on Exit)
  Vec3 relativeVelocity;                  // m/s, velocity of A minus B at the first contact
  int contactCount = 0;
  ContactPoint contacts[4];

  float impulseMagnitude() const { return impulse.length(); }
  CollisionEvent Flipped() const;
};

struct TriggerEvent {
  enum class Kind : uint8_t { Enter, Exit };
  Kind kind = Kind::Enter;
  ColliderId trigger, other;
  BodyId triggerBody, otherBody;
  uint64_t triggerUserData = 0, otherUserData = 0;  // of the colliders
};

// Alternative to reading the event lists: DispatchEvents calls these in the
// order the events were found.
class ContactListener {
 public:
  virtual ~ContactListener() = default;
  virtual void OnCollisionEnter(const CollisionEvent&) {}
  virtual void OnCollisionExit(const CollisionEvent&) {}
  virtual void OnTriggerEnter(const TriggerEvent&) {}
  virtual void OnTriggerExit(const TriggerEvent&) {}
};

enum class QueryTriggers : uint8_t { Ignore, Collide };

struct RayHit {
  Vec3 point;             // m, world
  Vec3 normal;            // world, unit, facing the ray
  float distance = 0;     // m from the origin
  BodyId body;
  ColliderId collider;
  uint32_t material = 0;  // collider material, or the triangle's for meshes
  int triangle = -1;      // mesh triangle index, -1 for other shapes
};

struct Aabb {
  Vec3 min, max;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances by exactly `dt` seconds (one solver step), then rebuilds the
  // event lists. The game calls it with the fixed step, 1/120 s.
  void Step(float dt);

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);  // m/s^2, default (0, -9.81, 0)
  void SetSolverIterations(int n); // default 10

  // Layers: all pairs collide by default.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  // Triangle meshes are shared by any number of colliders. `materials` is
  // one surface id per triangle (empty = the collider's material).
  MeshId CreateMesh(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                    std::span<const uint32_t> materials = {});
  void DestroyMesh(MeshId mesh);  // colliders still using it keep it alive

  BodyId CreateBody(const BodyDesc& desc);
  void DestroyBody(BodyId body);  // and its colliders; no exit events follow
  bool IsValid(BodyId body) const;

  ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
  void RemoveCollider(ColliderId collider);
  bool IsValid(ColliderId collider) const;
  BodyId BodyOf(ColliderId collider) const;
  uint64_t UserData(ColliderId collider) const;
  bool IsTrigger(ColliderId collider) const;
  uint32_t Material(ColliderId collider) const;
  Aabb Bounds(ColliderId collider) const;  // world

  // Body state. Position and rotation are the body origin's (not the centre
  // of mass). Setting them teleports.
  BodyType Type(BodyId b) const;
  Vec3 Position(BodyId b) const;
  Quat Rotation(BodyId b) const;
  // Both at once (one pose to work out); a stale id gives the neutral values.
  void Pose(BodyId b, Vec3* position, Quat* rotation) const;
  void SetPose(BodyId b, const Vec3& position, const Quat& rotation);
  // Kinematic bodies: where the body must be after the next step; the
  // velocity it gets from the move is what it pushes with.
  void MoveKinematic(BodyId b, const Vec3& position, const Quat& rotation);
  Vec3 LinearVelocity(BodyId b) const;    // m/s, of the centre of mass
  Vec3 AngularVelocity(BodyId b) const;   // rad/s, world axes
  void SetLinearVelocity(BodyId b, const Vec3& v);
  void SetAngularVelocity(BodyId b, const Vec3& w);
  Vec3 PointVelocity(BodyId b, const Vec3& worldPoint) const;  // m/s
  Vec3 WorldCenterOfMass(BodyId b) const;
  float Mass(BodyId b) const;             // kg, 0 for static and kinematic
  void SetMass(BodyId b, float kg);
  Vec3 InertiaTensor(BodyId b) const;     // kg*m^2, principal, body axes
  int Layer(BodyId b) const;
  void SetLayer(BodyId b, int layer);
  uint64_t UserData(BodyId b) const;
  void SetUserData(BodyId b, uint64_t data);
  void SetUseGravity(BodyId b, bool on);
  void SetDamping(BodyId b, float linear, float angular);
  bool IsSleeping(BodyId b) const;
  void WakeUp(BodyId b);
  Aabb Bounds(BodyId b) const;            // world, all solid colliders

  // Forces act during the next Step and are then cleared.
  void AddForce(BodyId b, const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId b, const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId b, const Vec3& torque, ForceMode mode = ForceMode::Force);

  // Closest hit along `direction` (normalised here) within maxDistance.
  // `ignore` skips one body (a car's own chassis for its wheel rays).
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit* hit,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore,
               BodyId ignore = {}) const;
  // `count` rays of one direction and length (a car's wheels): for each, `grounded[i]` and
  // `hits[i]` are what Raycast gives, bit for bit. The look among other bodies is made once
  // for the box around them all, so rays far from anything but the ground cost a grid walk each.
  void RaycastParallel(const Vec3* origins, int count, const Vec3& direction, float maxDistance, RayHit* hits,
                       bool* grounded, uint32_t layerMask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Ignore, BodyId ignore = {}) const;

  // Events found by the last Step, in a deterministic order.
  const std::vector<CollisionEvent>& collisionEvents() const;
  const std::vector<TriggerEvent>& triggerEvents() const;
  void DispatchEvents(ContactListener& listener) const;

  int bodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

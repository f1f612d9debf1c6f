// A body moved by the physics: forces, gravity and contacts move its object
// (dynamic), or the object's transform moves the body and it pushes others
// (kinematic). Colliders on its object and below it are its shape; a
// collider with no Rigidbody on itself or a parent is static level geometry.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics_world.h"

namespace engine {

class Collider;
template <class T>
class Describer;
namespace detail {
struct PhysicsSystem;
}

class Rigidbody : public Component {
 public:
  float mass = 1.f;           // kg
  float drag = 0.f;           // 1/s, share of the linear velocity lost per second (air drag)
  float angularDrag = 0.05f;  // 1/s, the same for spin
  bool useGravity = true;
  bool isKinematic = false;   // moved by its transform (or MovePosition), not by forces

  // Velocity of the centre of mass, m/s, and spin, rad/s about world axes.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;  // m/s
  // The body's pose (the transform's until the body exists).
  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;

  // Forces act during the next physics step.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
  // Kinematic: where the body must be after the next step (it pushes on the
  // way). Dynamic: a teleport that keeps the velocity.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  // Stops the body where it is; it sleeps once at rest. WakeUp simulates it again.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The body in Physics::world() (made now if due); empty while disabled.
  BodyId body() const;
  // Another owner (the car) lends its body: this component then stands for
  // it in callbacks and queries, and colliders below join it. An empty id
  // gives it back; the component then makes its own body again.
  void AdoptBody(BodyId body);
  bool adopted() const { return adopted_; }
  // Pushes a transform moved by code into the body now (the fixed step does it too).
  void PushTransform();

  void OnEnable() override;
  void OnDisable() override;
  ~Rigidbody() override;
  static void describe(Describer<Rigidbody>& d);

 private:
  friend class Collider;
  friend struct detail::PhysicsSystem;
  BodyId EnsureBody();
  void CreateOwnBody();
  void DropBody();
  void RehomeColliders();
  void SyncIn(PhysicsWorld& w);
  void WriteOut(PhysicsWorld& w);

  BodyId body_;
  bool adopted_ = false;
  // The body's kind, fixed when it is made or adopted: the step asks for it twice per body.
  bool kinematicBody_ = false;
  bool wanted_ = false;  // enabled on an active object: should have a body
  size_t slot_ = static_cast<size_t>(-1);
  // What the body was given, to notice field changes made by code.
  float appliedMass_ = 0, appliedDrag_ = 0, appliedAngularDrag_ = 0;
  bool appliedGravity_ = true, appliedKinematic_ = false;
  int appliedLayer_ = 0;
  // The transform's pose as last written or pushed, to notice moves by code.
  Vec3 writtenPosition_;
  Quat writtenRotation_;
  // The transform's worldStamp() when its pose was last seen to equal the written one; 0 when
  // unknown.
  uint64_t writtenStamp_ = 0;
  bool hasMoveTarget_ = false;
  Vec3 movePosition_;
  Quat moveRotation_;
  std::vector<Ref<Collider>> colliders_;  // attached to body_
};

}  // namespace engine

/*
 * Keeps one world body in step with one object's transform. OnEnable only queues the component;
 * the body appears at the next flush, or sooner when a call through body() needs it. Around a
 * world step, SyncIn pushes changed fields and poses in, and WriteOut copies dynamic bodies back
 * to their transforms. The written pose and its stamp let SyncIn tell a move made by other code
 * from the component's own last write, so whatever sets both body and transform must refresh them.
 * A body is either made and destroyed here, or lent through AdoptBody and merely let go.
 */
#include "platform/physics/components/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics_system.h"
#include "platform/scene/describe.h"

namespace engine {

namespace {
// Drag is the share of velocity lost per second at the fixed step's
// rate (v -= v * drag * dt each step); the world wants a per-second damping
// factor, which is that loss compounded over one second of steps.
float DampingOf(float drag) {
  // The fallback keeps 1 / dt finite when the fixed step is not positive. With drag 1 and 120
  // steps a second, keep is 0.99167, its 120th power is about 0.366 and the damping comes to about
  // 0.634. From drag 120 up, keep is 0 and the damping is 1.
  float dt = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 1.f / 120.f;
  float keep = std::max(0.f, 1.f - std::max(drag, 0.f) * dt);
  return std::clamp(1.f - std::pow(keep, 1.f / dt), 0.f, 1.f);
}
}  // namespace

void Rigidbody::describe(Describer<Rigidbody>& d) {
  d.field("mass", &Rigidbody::mass, "kg");
  d.field("drag", &Rigidbody::drag, "1/s, share of the linear velocity lost per second");
  d.field("angularDrag", &Rigidbody::angularDrag, "1/s, share of the spin lost per second");
  d.field("useGravity", &Rigidbody::useGravity);
  d.field("isKinematic", &Rigidbody::isKinematic, "moved by its transform, pushes dynamic bodies");
}

// --- life cycle ----------------------------------------------------------------

void Rigidbody::OnEnable() {
  wanted_ = true;
  detail::PhysicsSystem::get().MarkPending(this);
}

void Rigidbody::OnDisable() {
  wanted_ = false;
  DropBody();
}

Rigidbody::~Rigidbody() {
  // After OnDisable this changes nothing, as DropBody then finds no body, colliders or list slot.
  wanted_ = false;
  DropBody();
}

// The id is checked at each use because a lent body can vanish from the world under this
// component. With no valid body left, an enabled component makes its own and a disabled one
// returns the empty id.
BodyId Rigidbody::EnsureBody() {
  auto& sys = detail::PhysicsSystem::get();
  if (body_) {
    if (sys.world().IsValid(body_)) return body_;
    // The lender destroyed its body without giving it back.
    DropBody();
  }
  if (!wanted_) return {};
  CreateOwnBody();
  return body_;
}

// Expects body_ to be empty: it is overwritten without being destroyed, so a caller that holds a
// body must go through DropBody first.
void Rigidbody::CreateOwnBody() {
  auto& sys = detail::PhysicsSystem::get();
  PhysicsWorld& w = sys.world();
  Transform& t = transform();
  BodyDesc d;
  d.type = isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
  d.position = t.position();
  d.rotation = t.rotation();
  d.mass = std::max(mass, 1e-4f);
  d.layer = std::clamp(gameObject()->layer, 0, kLayerCount - 1);
  d.userData = detail::PackRef(this);
  d.linearDamping = DampingOf(drag);
  d.angularDamping = DampingOf(angularDrag);
  d.useGravity = useGravity;
  body_ = w.CreateBody(d);
  kinematicBody_ = w.Type(body_) == BodyType::Kinematic;
  adopted_ = false;
  // The raw field is kept, not the clamped mass. A mass of 0 gives the body 1e-4 yet still equals
  // appliedMass_ at the next step, so SetMass is not called again.
  appliedMass_ = mass;
  appliedDrag_ = drag;
  appliedAngularDrag_ = angularDrag;
  appliedGravity_ = useGravity;
  appliedKinematic_ = isKinematic;
  appliedLayer_ = d.layer;
  writtenPosition_ = d.position;
  writtenRotation_ = t.rotation();
  writtenStamp_ = 0;
  hasMoveTarget_ = false;
  sys.bodies.add(this, slot_);
  RehomeColliders();
}

void Rigidbody::DropBody() {
  auto& sys = detail::PhysicsSystem::get();
  // Colliders leave first: a lent body stays in the world without them.
  auto attached = std::move(colliders_);
  colliders_.clear();
  for (auto& r : attached)
    if (Collider* c = r.get()) {
      c->Detach();
      // An enabled collider goes back in the queue so that the next flush can give it a new home.
      if (c->wanted_) sys.MarkPending(c);
    }
  // The lender owns an adopted body, so that one is only forgotten here.
  if (body_ && !adopted_) sys.world().DestroyBody(body_);
  body_ = {};
  adopted_ = false;
  hasMoveTarget_ = false;
  // Removal moves the last list entry into the freed slot; the lambda lets the list correct that
  // entry's slot_.
  sys.bodies.remove(slot_, [](Rigidbody* r) -> size_t& { return r->slot_; });
}

void Rigidbody::AdoptBody(BodyId body) {
  auto& sys = detail::PhysicsSystem::get();
  PhysicsWorld& w = sys.world();
  // Lending the same body again must not reach DropBody, which would detach and requeue its
  // colliders.
  if (body && body == body_) return;
  DropBody();
  if (!body || !w.IsValid(body)) {
    if (wanted_) sys.MarkPending(this);
    return;
  }
  body_ = body;
  kinematicBody_ = w.Type(body_) == BodyType::Kinematic;
  adopted_ = true;
  w.SetUserData(body_, detail::PackRef(this));
  appliedLayer_ = w.Layer(body_);
  // The transform's pose is recorded, not the body's. The next SyncIn then sees no move and does
  // not teleport a dynamic lent body to wherever the object stands; WriteOut brings the object to
  // the body instead.
  writtenPosition_ = transform().position();
  writtenRotation_ = transform().rotation();
  writtenStamp_ = 0;
  sys.bodies.add(this, slot_);
  RehomeColliders();
}

void Rigidbody::RehomeColliders() {
  // Colliders below that belong to this body but sit elsewhere (static, or
  // on a body further up) move over at the next flush.
  auto& sys = detail::PhysicsSystem::get();
  // The search also reaches colliders that answer to another Rigidbody further down; the
  // FindRigidbody test leaves those alone.
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>()) {
    if (!c->wanted_ || c->FindRigidbody() != this) continue;
    if (c->attached_ && (c->rigidbody_.get() == this || c->usingExternal_)) continue;
    c->Detach();
    sys.MarkPending(c);
  }
}

// --- the fixed step ------------------------------------------------------------

void Rigidbody::SyncIn(PhysicsWorld& w) {
  GameObject* go = gameObject();
  int layer = std::clamp(go->layer, 0, kLayerCount - 1);
  if (layer != appliedLayer_) {
    w.SetLayer(body_, layer);
    appliedLayer_ = layer;
  }
  // A lent body follows the object's layer, but its mass, damping, gravity and kind stay as the
  // lender set them.
  if (!adopted_) {
    if (isKinematic != appliedKinematic_) {
      // A body changes kind by being made again; velocity carries over.
      Vec3 v = w.LinearVelocity(body_), av = w.AngularVelocity(body_);
      // DropBody empties body_, so the velocities had to be read before it. It also discards a
      // pending move target and changes this component's slot in the body list, which matters to a
      // loop over that list.
      DropBody();
      CreateOwnBody();
      if (!isKinematic) {
        w.SetLinearVelocity(body_, v);
        w.SetAngularVelocity(body_, av);
      }
      return;  // the new body starts from the transform
    }
    if (mass != appliedMass_) {
      w.SetMass(body_, std::max(mass, 1e-4f));
      appliedMass_ = mass;
    }
    if (drag != appliedDrag_ || angularDrag != appliedAngularDrag_) {
      w.SetDamping(body_, DampingOf(drag), DampingOf(angularDrag));
      appliedDrag_ = drag;
      appliedAngularDrag_ = angularDrag;
    }
    if (useGravity != appliedGravity_) {
      w.SetUseGravity(body_, useGravity);
      appliedGravity_ = useGravity;
    }
  }
  Transform& t = transform();
  if (kinematicBody_) {
    Vec3 tp = hasMoveTarget_ ? movePosition_ : t.position();
    Quat tr = hasMoveTarget_ ? moveRotation_ : t.rotation();
    // The comparison is with the body's actual pose, so a kinematic body already in place gets no
    // MoveKinematic call.
    if (!(tp == w.Position(body_)) || !(tr == w.Rotation(body_))) w.MoveKinematic(body_, tp, tr);
    return;
  }
  // A prop at rest by the road is asked every step; its transform's stamp tells in a few
  // compares that it still holds the pose last seen to match.
  const uint64_t stamp = t.worldStamp();
  if (stamp == writtenStamp_) return;
  Vec3 p = t.position();
  Quat r = t.rotation();
  if (!(p == writtenPosition_) || !(r == writtenRotation_)) {
    // Moved by code since the last step: a teleport that keeps the velocity.
    w.SetPose(body_, p, r);
    writtenPosition_ = p;
    writtenRotation_ = r;
  }
  writtenStamp_ = stamp;
}

void Rigidbody::WriteOut(PhysicsWorld& w) {
  Transform& t = transform();
  if (kinematicBody_) {
    if (hasMoveTarget_) {
      // The transform takes over the target once the step is done. Otherwise the next SyncIn would
      // read the old transform and move the body back.
      t.SetPosition(movePosition_);
      t.SetRotation(moveRotation_);
      hasMoveTarget_ = false;
    }
    return;
  }
  // Skipping a sleeping body leaves its transform and writtenStamp_ untouched, so SyncIn can keep
  // returning at the stamp check.
  if (w.IsSleeping(body_)) return;
  Vec3 p;
  Quat r;
  w.Pose(body_, &p, &r);
  t.SetPosition(p);
  t.SetRotation(r);
  // Read back: through a parent the stored pose differs in the last bits.
  writtenPosition_ = t.position();
  writtenRotation_ = t.rotation();
  // The writes above may have changed the stamp; 0 makes the next SyncIn compare the poses once
  // and store the new one.
  writtenStamp_ = 0;
}

void Rigidbody::PushTransform() {
  // SyncIn uses body_ unchecked, so the body has to exist first.
  if (EnsureBody()) SyncIn(detail::PhysicsSystem::get().world());
}

// --- state and forces ------------------------------------------------------------

BodyId Rigidbody::body() const { return const_cast<Rigidbody*>(this)->EnsureBody(); }

// Even a read goes through body(), so the first query may be what creates the body.
Vec3 Rigidbody::velocity() const { return detail::PhysicsSystem::get().world().LinearVelocity(body()); }
void Rigidbody::SetVelocity(const Vec3& v) { detail::PhysicsSystem::get().world().SetLinearVelocity(body(), v); }
Vec3 Rigidbody::angularVelocity() const { return detail::PhysicsSystem::get().world().AngularVelocity(body()); }
void Rigidbody::SetAngularVelocity(const Vec3& w) {
  detail::PhysicsSystem::get().world().SetAngularVelocity(body(), w);
}
Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
  return detail::PhysicsSystem::get().world().PointVelocity(body(), p);
}

Vec3 Rigidbody::position() const {
  BodyId b = body();
  return b ? detail::PhysicsSystem::get().world().Position(b) : transform().position();
}
Quat Rigidbody::rotation() const {
  BodyId b = body();
  return b ? detail::PhysicsSystem::get().world().Rotation(b) : transform().rotation();
}
// Without a body the answer is the object's origin, whatever its colliders look like.
Vec3 Rigidbody::worldCenterOfMass() const {
  BodyId b = body();
  return b ? detail::PhysicsSystem::get().world().WorldCenterOfMass(b) : transform().position();
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) { detail::PhysicsSystem::get().world().AddForce(body(), f, mode); }
// The local axes are those of the body's rotation, which can differ from the transform's until the
// next sync.
void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }
void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  detail::PhysicsSystem::get().world().AddTorque(body(), t, mode);
}
void Rigidbody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  detail::PhysicsSystem::get().world().AddForceAtPosition(body(), f, p, mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
  BodyId b = body();
  if (!b) return;
  PhysicsWorld& w = detail::PhysicsSystem::get().world();
  if (w.Type(b) == BodyType::Kinematic) {
    // A target always holds both position and rotation. The first call of a step fills the other
    // half from the body; if MoveRotation came first, its rotation is kept.
    if (!hasMoveTarget_) moveRotation_ = w.Rotation(b);
    movePosition_ = p;
    hasMoveTarget_ = true;
    return;
  }
  // Body and transform are set together and the pose is read back, so SyncIn does not take this
  // for a move by other code and teleport the body again.
  w.SetPose(b, p, w.Rotation(b));
  transform().SetPosition(p);
  writtenPosition_ = transform().position();
  writtenRotation_ = transform().rotation();
  writtenStamp_ = 0;
}

void Rigidbody::MoveRotation(const Quat& r) {
  BodyId b = body();
  if (!b) return;
  PhysicsWorld& w = detail::PhysicsSystem::get().world();
  if (w.Type(b) == BodyType::Kinematic) {
    if (!hasMoveTarget_) movePosition_ = w.Position(b);
    moveRotation_ = r;
    hasMoveTarget_ = true;
    return;
  }
  // The position stays the body's own, and the read-back below serves the same purpose as in
  // MovePosition.
  w.SetPose(b, w.Position(b), r);
  transform().SetRotation(r);
  writtenPosition_ = transform().position();
  writtenRotation_ = transform().rotation();
  writtenStamp_ = 0;
}

void Rigidbody::Sleep() {
  // The world has no "sleep now": a body at rest falls asleep by itself.
  PhysicsWorld& w = detail::PhysicsSystem::get().world();
  BodyId b = body();
  // Gravity or a contact can still set the body moving again before it falls asleep.
  w.SetLinearVelocity(b, {});
  w.SetAngularVelocity(b, {});
}
void Rigidbody::WakeUp() { detail::PhysicsSystem::get().world().WakeUp(body()); }
bool Rigidbody::IsSleeping() const { return detail::PhysicsSystem::get().world().IsSleeping(body()); }

}  // namespace engine

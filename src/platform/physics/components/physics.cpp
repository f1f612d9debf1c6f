/*
 * Drives the physics components around the world's step and offers the static Physics calls on
 * top. Install hooks three stages into the engine: Simulate copies component changes in, steps the
 * world and writes poses back; DispatchEvents then turns the recorded contacts and overlaps into
 * callbacks; UpdateVisibility runs after the late update. They share the single PhysicsSystem,
 * which holds the lists of live components and the queues of those waiting to enter the world.
 * Callbacks may destroy or add components, so the loops that call out work on copies and weak
 * references and check again before each use.
 */
#include "platform/physics/components/physics.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics_system.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/scene/describe.h"

namespace engine {

namespace detail {

PhysicsSystem& PhysicsSystem::get() {
  // Never freed: components may be destroyed by the world's own static
  // teardown at exit, and they must still find their bodies.
  static PhysicsSystem* s = [] {
    auto* p = new PhysicsSystem();
    p->world_ = new PhysicsWorld();
    return p;
  }();
  return *s;
}

// Just queues: the body or shape is made at the next FlushPending. An entry whose component is
// destroyed or disabled before that is skipped there.
void PhysicsSystem::MarkPending(Rigidbody* rb) { pendingBodies.emplace_back(rb); }
void PhysicsSystem::MarkPending(Collider* c) { pendingColliders.emplace_back(c); }

void PhysicsSystem::FlushPending() {
  // Loops because making a body or a shape may queue further components. Each queue is moved out
  // before it is walked, so new entries land in a fresh list and do not disturb the iteration.
  while (!pendingBodies.empty() || !pendingColliders.empty()) {
    auto rbs = std::move(pendingBodies);
    pendingBodies.clear();
    for (auto& r : rbs)
      if (Rigidbody* rb = r.get(); rb && rb->wanted_) rb->EnsureBody();
    auto cs = std::move(pendingColliders);
    pendingColliders.clear();
    for (auto& r : cs)
      if (Collider* c = r.get(); c && c->wanted_ && !c->attached_) c->Attach();
  }
}

void PhysicsSystem::SyncIn() {
  // Newly enabled components enter first, so that the snapshots below include them.
  FlushPending();
  PhysicsWorld& w = world();
  // Nothing below moves a transform (poses go out in WriteOut), so each is checked against its
  // fields once for the pass rather than once for every body and collider beneath it.
  Transform::BeginSteadyPass();
  // Snapshots: a rebuild takes a member out of its list and puts it back.
  std::vector<Rigidbody*>& rbs = scratchBodies;
  rbs.assign(bodies.items.begin(), bodies.items.end());
  for (Rigidbody* rb : rbs) {
    if (rb->slot_ == static_cast<size_t>(-1)) continue;  // dropped by an earlier one's rebuild
    if (!w.IsValid(rb->body_)) {
      // A lent body destroyed without a word: stand for nothing, make our own.
      rb->DropBody();
      if (rb->wanted_) MarkPending(rb);
      continue;
    }
    rb->SyncIn(w);
  }
  std::vector<Collider*>& cs = scratchColliders;
  // Taken after the bodies have been synced, so it reflects whatever their rebuilds did to the
  // list. The slot test then skips colliders that an earlier rebuild in this loop removed.
  cs.assign(colliders.items.begin(), colliders.items.end());
  for (Collider* c : cs)
    if (c->slot_ != static_cast<size_t>(-1)) c->SyncIn(w);
  Transform::EndSteadyPass();
  // Components that lost their body or shape during the pass were queued again; this puts them
  // back before the world steps.
  FlushPending();
}

// Bodies that are no longer valid are passed over here and replaced by the next SyncIn.
void PhysicsSystem::WriteOut() {
  PhysicsWorld& w = world();
  for (Rigidbody* rb : bodies.items)
    if (w.IsValid(rb->body_)) rb->WriteOut(w);
}

namespace {

// Every component of `go` (if active), each checked again before its turn:
// a callback may destroy the rest.
template <class F>
void SendTo(GameObject* go, F&& call) {
  if (!go || !go->activeInHierarchy()) return;
  std::vector<Ref<Component>> comps;
  comps.reserve(go->components().size());
  for (auto& c : go->components()) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.get()) call(c);
}

// The objects that hear about a collider's contacts: its own, and its
// rigid body's when that is another object.
void Receivers(Collider* c, GameObject* out[2]) {
  // The second slot stays null when the Rigidbody sits on the collider's own object, so that
  // object does not hear of the same contact twice.
  out[0] = c->gameObject();
  out[1] = nullptr;
  if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != out[0]) out[1] = rb->gameObject();
}

// Informs the side of colliderA; Dispatch calls it again with the flipped event for the other
// side. Nothing is sent when either shape has no living Collider component behind it.
void DeliverCollision(PhysicsWorld& w, const CollisionEvent& e) {
  Ref<Collider> self(UnpackRef<Collider>(w.UserData(e.colliderA)));
  Ref<Collider> other(UnpackRef<Collider>(w.UserData(e.colliderB)));
  if (!self || !other) return;
  GameObject* targets[2];
  Receivers(self.get(), targets);
  // The raw pointers could dangle once the first object's callbacks have run, so they are held as
  // references and tested before each turn.
  Ref<GameObject> t0(targets[0]), t1(targets[1]);
  for (const Ref<GameObject>& target : {t0, t1}) {
    if (!target || !self || !other) continue;
    Collision c;
    c.thisCollider = self.get();
    c.collider = other.get();
    c.rigidbody = other->attachedRigidbody();
    // Reports the object that moves as a whole: for a wheel shape below a car's Rigidbody this is
    // the car's object, while c.collider still names the wheel.
    c.gameObject = c.rigidbody ? c.rigidbody->gameObject() : other->gameObject();
    c.impulse = e.impulse;
    c.relativeVelocity = e.relativeVelocity;
    c.contacts.assign(e.contacts, e.contacts + std::clamp(e.contactCount, 0, 4));
    Ref<Collider> otherRef = other;
    SendTo(target.get(), [&](Component* comp) {
      // An earlier component's callback may have destroyed the other collider; the remaining
      // components are then not called.
      if (otherRef) comp->OnCollisionEnter(c);
    });
  }
}

// Same scheme as DeliverCollision, but for one receiving side, with the collider on the other side
// as the argument.
void DeliverTrigger(Collider* receiverSide, Collider* otherSide, bool enter) {
  Ref<Collider> self(receiverSide), other(otherSide);
  GameObject* targets[2];
  Receivers(receiverSide, targets);
  Ref<GameObject> t0(targets[0]), t1(targets[1]);
  for (const Ref<GameObject>& target : {t0, t1}) {
    if (!target || !self || !other) continue;
    SendTo(target.get(), [&](Component* comp) {
      if (Collider* o = other.get()) {
        if (enter)
          comp->OnTriggerEnter(*o);
        else
          comp->OnTriggerExit(*o);
      }
    });
  }
}

}  // namespace

void PhysicsSystem::Dispatch() {
  PhysicsWorld& w = world();
  // Copies: callbacks may add or remove bodies.
  std::vector<CollisionEvent> hits = w.collisionEvents();
  std::vector<TriggerEvent> overlaps = w.triggerEvents();
  for (const CollisionEvent& e : hits) {
    // Other kinds of contact events are ignored, so components hear of a collision once, when it
    // begins.
    if (e.kind != CollisionEvent::Kind::Enter) continue;
    DeliverCollision(w, e);
    DeliverCollision(w, e.Flipped());
  }
  for (const TriggerEvent& e : overlaps) {
    // Trigger events carry the packed references themselves, so the components are found without
    // asking the world about shapes that may be gone.
    Ref<Collider> trig(UnpackRef<Collider>(e.triggerUserData));
    Ref<Collider> other(UnpackRef<Collider>(e.otherUserData));
    if (!trig || !other) continue;
    bool enter = e.kind == TriggerEvent::Kind::Enter;
    DeliverTrigger(trig.get(), other.get(), enter);
    // Tested again because the callbacks of the first delivery may have destroyed either collider.
    if (trig && other) DeliverTrigger(other.get(), trig.get(), enter);
  }
}

void PhysicsSystem::UpdateVisibility() {
  // Rebuilt on each call: the manual view first, then whatever the provider appends. With no view
  // at all, watchers that were visible become invisible.
  views.clear();
  if (hasManualView) views.push_back(manualView);
  if (viewProvider) viewProvider(views);
  // A snapshot (callbacks may add or remove watchers), in a buffer kept between frames.
  std::vector<Ref<VisibilityBounds>>& list = scratchVisibles;
  list.assign(visibles.begin(), visibles.end());
  for (auto& r : list) {
    VisibilityBounds* v = r.get();
    if (!v || !v->isActiveAndEnabled()) continue;
    // The mask keeps the shift within 0..31; layer 5 gives bit 32, which is tested against each
    // view's layer mask.
    uint32_t bit = 1u << (v->gameObject()->layer & 31);
    bool seen = false;
    if (!views.empty()) {
      Aabb box = v->worldBounds();
      for (const ViewVolume& view : views)
        if ((view.layerMask & bit) && view.frustum.Intersects(box)) {
          seen = true;
          break;
        }
    }
    // Callbacks go out on changes alone, not on each frame an object stays in view.
    if (seen == v->visible_) continue;
    // Stored before the callbacks, which then see the new state, and because one of them may
    // destroy `v`; it is not touched after they run.
    v->visible_ = seen;
    SendTo(v->gameObject(), [&](Component* c) {
      if (seen)
        c->OnBecameVisible();
      else
        c->OnBecameInvisible();
    });
  }
}

}  // namespace detail

using detail::PhysicsSystem;

// --- hits and collisions ------------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }
ContactPoint Collision::GetContact(int i) const {
  // An index outside the list yields a default contact point, not an out-of-range read.
  if (i < 0 || i >= contactCount()) return {};
  return contacts[static_cast<size_t>(i)];
}

// --- Physics ------------------------------------------------------------------------

PhysicsWorld& Physics::world() { return PhysicsSystem::get().world(); }
Vec3 Physics::gravity() { return world().gravity(); }
void Physics::SetGravity(const Vec3& g) { world().SetGravity(g); }

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask, QueryTriggers triggers) {
  auto& sys = PhysicsSystem::get();
  // Objects enabled since the last step are brought in first, so a ray can hit them at once. Moves
  // of objects already in the world still wait for the next SyncIn. On a miss `hit` is left as it
  // was.
  sys.FlushPending();
  RayHit h;
  if (!sys.world().Raycast(origin, direction, maxDistance, &h, layerMask, triggers)) return false;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.triangleIndex = h.triangle;
  hit.surface = h.material;
  hit.collider = detail::UnpackRef<Collider>(sys.world().UserData(h.collider));
  return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, hit, layerMask);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Error("IgnoreLayerCollision: layers {0} and {1} must be 0..31", a, b);
    return;
  }
  // The world stores whether two layers collide, hence the inverted flag.
  world().SetLayerCollision(a, b, !ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !world().LayersCollide(a, b); }

void Physics::Install() {
  // A second call must not add the hooks again, or the world would step twice per physics step.
  static bool installed = false;
  if (installed) return;
  installed = true;
  Engine::AddHook(HookPoint::PhysicsStep, [] { Simulate(Time::fixedDeltaTime); });
  Engine::AddHook(HookPoint::AfterPhysicsStep, [] { DispatchEvents(); });
  Engine::AddHook(HookPoint::AfterLateUpdate, [] { UpdateVisibility(); });
}

// Restores gravity, layer collisions and the view and bounds providers, and empties the queues.
// Bodies and shapes already in the world stay, and a component dropped from a queue gets no body
// or shape until something queues it again.
void Physics::Reset() {
  auto& sys = PhysicsSystem::get();
  sys.pendingBodies.clear();
  sys.pendingColliders.clear();
  PhysicsWorld& w = sys.world();
  w.SetGravity({0, -9.81f, 0});
  for (int a = 0; a < kLayerCount; ++a)
    for (int b = a; b < kLayerCount; ++b)
      if (!w.LayersCollide(a, b)) w.SetLayerCollision(a, b, true);
  sys.hasManualView = false;
  sys.viewProvider = nullptr;
  sys.boundsProvider = nullptr;
}

void Physics::SyncTransforms() { PhysicsSystem::get().FlushPending(); }

void Physics::Simulate(float dt) {
  auto& sys = PhysicsSystem::get();
  sys.SyncIn();
  // A step of zero still syncs components in and writes poses out, but no time passes in the
  // world.
  if (dt > 0) sys.world().Step(dt);
  sys.WriteOut();
}

void Physics::DispatchEvents() { PhysicsSystem::get().Dispatch(); }

void Physics::SetViewCamera(const Vec3& position, const Quat& rotation, float fovYDeg, float aspect, float zNear,
                            float zFar, uint32_t layerMask) {
  SetViewFrustum(Frustum::FromCamera(position, rotation, fovYDeg, aspect, zNear, zFar), layerMask);
}

void Physics::SetViewFrustum(const Frustum& frustum, uint32_t layerMask) {
  auto& sys = PhysicsSystem::get();
  sys.hasManualView = true;
  // Stays in force, unchanged, until it is set again or dropped by ClearView or Reset; a moving
  // camera has to set it anew.
  sys.manualView = {frustum, layerMask};
}

void Physics::ClearView() { PhysicsSystem::get().hasManualView = false; }

void Physics::SetViewProvider(std::function<void(std::vector<ViewVolume>&)> provider) {
  PhysicsSystem::get().viewProvider = std::move(provider);
}

void Physics::SetRendererBoundsProvider(std::function<bool(const GameObject&, Aabb*)> provider) {
  PhysicsSystem::get().boundsProvider = std::move(provider);
}

void Physics::UpdateVisibility() { PhysicsSystem::get().UpdateVisibility(); }

// --- VisibilityBounds -------------------------------------------------------------------

void VisibilityBounds::describe(Describer<VisibilityBounds>& d) {
  d.field("center", &VisibilityBounds::center, "m, box centre in the object's frame");
  d.field("size", &VisibilityBounds::size, "m, box size; zero = the object's colliders");
}

void VisibilityBounds::OnEnable() {
  // Guards against a double entry, which would have the object tested twice per update.
  if (listed_) return;
  PhysicsSystem::get().visibles.push_back(this);
  listed_ = true;
}

void VisibilityBounds::OnDisable() {
  if (!listed_) return;
  auto& v = PhysicsSystem::get().visibles;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  listed_ = false;
}

// The list holds this object by address, so it has to be taken out before it is destroyed.
VisibilityBounds::~VisibilityBounds() { OnDisable(); }

Aabb VisibilityBounds::worldBounds() const {
  auto& sys = PhysicsSystem::get();
  Aabb box;
  // The sources are tried in order: the provider, the box set on this component, the object's
  // colliders, and last the bare position. A provider that returns false passes the choice on.
  if (sys.boundsProvider && sys.boundsProvider(*gameObject(), &box)) return box;
  const Transform& t = transform();
  auto grow = [&](const Vec3& p, bool first) {
    if (first) {
      box = {p, p};
      return;
    }
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  };
  if (!(size == Vec3{})) {
    Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose the signs: i = 5 (binary 101) gives (+x, -y, +z). All eight corners
      // are needed because the object may be rotated, and any of them can then be the outermost.
      Vec3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
      grow(t.TransformPoint(center + corner), i == 0);
    }
    return box;
  }
  bool first = true;
  for (Collider* c : gameObject()->GetComponents<Collider>()) {
    Aabb b = c->bounds();
    // Collider boxes are already aligned to the world axes, so two opposite corners are enough.
    // The first call overwrites the box, later ones widen it.
    grow(b.min, first);
    grow(b.max, false);
    first = false;
  }
  if (first) grow(t.position(), true);
  return box;
}

}  // namespace engine

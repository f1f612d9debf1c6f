/*
 * Turns collider components into shapes in the physics world and keeps the two in step. Enabling a
 * collider only queues it; the physics system later calls Attach, which asks the subclass for its
 * pieces through Shapes and hangs them on a rigid body's body, on a static body of its own, or
 * adopts a lent shape instead. On each physics step SyncIn compares the fields with the snapshot
 * taken at Attach and rebuilds on a difference. Detach undoes whichever kind of attachment was
 * made, guided by usingExternal_ and ownsBody_.
 */
#include "platform/physics/components/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/components/physics_system.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/scene/describe.h"

namespace engine {

namespace {
// Drops the sign of a mirrored (negative) scale or size, so that shape sizes come out
// non-negative.
Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

void Collider::describe(Describer<Collider>& d) {
  d.field("isTrigger", &Collider::isTrigger, "reports overlaps, never pushes");
  d.field("center", &Collider::center, "m, in the object's frame");
  d.field("friction", &Collider::friction, "Coulomb coefficient");
  d.field("bounciness", &Collider::bounciness, "0 = no bounce, 1 = elastic");
  d.field("surface", &Collider::surface, "Surface id for tyres and raycasts");
}
void BoxCollider::describe(Describer<BoxCollider>& d) { d.field("size", &BoxCollider::size, "m, edge lengths"); }
void SphereCollider::describe(Describer<SphereCollider>& d) { d.field("radius", &SphereCollider::radius, "m"); }
void CapsuleCollider::describe(Describer<CapsuleCollider>& d) {
  d.field("radius", &CapsuleCollider::radius, "m");
  d.field("height", &CapsuleCollider::height, "m, end to end");
  d.field("direction", &CapsuleCollider::direction, "axis: X, Y or Z");
}
void MeshCollider::describe(Describer<MeshCollider>& d) {
  d.field("vertices", &MeshCollider::vertices, "m, object frame");
  d.field("triangles", &MeshCollider::triangles, "three vertex indices per triangle");
  d.field("surfaces", &MeshCollider::surfaces, "Surface id per triangle (optional)");
  d.field("chunkTriangles", &MeshCollider::chunkTriangles, "triangles per piece");
}

// --- life cycle ----------------------------------------------------------------

void Collider::OnEnable() {
  // Set before queueing, because the flush skips colliders that are not wanted.
  wanted_ = true;
  detail::PhysicsSystem::get().MarkPending(this);
}

void Collider::OnDisable() {
  wanted_ = false;
  Detach();
}

// The subclass part is already gone here, so this may only detach: Attach would need the
// subclass's Shapes. Detach does nothing if OnDisable has already run.
Collider::~Collider() {
  wanted_ = false;
  Detach();
}

// The snapshot that SyncIn compares with applied_. A new field that affects the shape has to be
// added here and to Applied, or changing it goes unnoticed. The object's scale is not part of it,
// which is why a scale change needs Refresh.
Collider::Applied Collider::Current() const {
  Applied a;
  a.shape = Signature();
  a.center = center;
  a.friction = friction;
  a.bounciness = bounciness;
  a.surface = surface;
  a.isTrigger = isTrigger;
  return a;
}

// Walks from this object towards the root and takes the first enabled Rigidbody; disabled ones are
// passed over, so a higher one can still be found.
Rigidbody* Collider::FindRigidbody() const {
  for (Transform* t = &transform(); t; t = t->parent())
    for (Rigidbody* rb : t->gameObject()->GetComponents<Rigidbody>())
      if (rb->wanted_) return rb;
  return nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (attached_ && body_) {
    // The body's word names the component standing for it (none when static).
    return detail::UnpackRef<Rigidbody>(detail::PhysicsSystem::get().world().UserData(body_));
  }
  return FindRigidbody();
}

Aabb Collider::bounds() const {
  PhysicsWorld& w = detail::PhysicsSystem::get().world();
  Aabb box;
  bool any = false;
  for (ColliderId id : ids_) {
    if (!w.IsValid(id)) continue;
    Aabb b = w.Bounds(id);
    // The first valid piece replaces the box instead of growing it, so the default box never
    // widens the result.
    if (!any) {
      box = b;
      any = true;
      continue;
    }
    box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z)};
    box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z)};
  }
  if (!any) {
    Vec3 p = transform().position();
    box = {p, p};
  }
  return box;
}

// Rebuilds even when no compared field changed, and clears failed_ so that a shape given up on is
// tried again. Attach runs here directly, not through the queue.
void Collider::Refresh() {
  Detach();
  failed_ = false;
  if (wanted_) Attach();
}

void Collider::AdoptCollider(ColliderId id) {
  // Adopting the shape already in use changes nothing. Otherwise the old attachment ends now and
  // the new one starts at the next flush; until then ids() is empty and bounds() is a point.
  if (usingExternal_ && id == external_) return;
  Detach();
  external_ = id;
  failed_ = false;
  if (wanted_) detail::PhysicsSystem::get().MarkPending(this);
}

// --- into and out of the world --------------------------------------------------

void Collider::Attach() {
  auto& sys = detail::PhysicsSystem::get();
  PhysicsWorld& w = sys.world();
  if (attached_ || !wanted_) return;
  if (external_) {
    if (w.IsValid(external_)) {
      // ownsBody_ stays false on this path, and usingExternal_ tells Detach to leave both the
      // shape and its body to the lender.
      ids_ = {external_};
      body_ = w.BodyOf(external_);
      usingExternal_ = true;
      attached_ = true;
      applied_ = Current();
      sys.colliders.add(this, slot_);
      return;
    }
    external_ = {};  // the lender's shape is gone: make our own
  }
  // Listed before the shape is known to work: a collider that fails or yields no pieces is still
  // visited by SyncIn, and so gets another try once its fields change.
  attached_ = true;
  applied_ = Current();
  sys.colliders.add(this, slot_);
  if (failed_) return;

  Rigidbody* rb = FindRigidbody();
  BodyId rbBody = rb ? rb->EnsureBody() : BodyId{};
  if (rbBody && isMesh() && w.Type(rbBody) == BodyType::Dynamic) {
    Log::ErrorOnce("meshcollider-dynamic:" + gameObject()->path(),
                   Format("'{0}': a MeshCollider cannot move with a dynamic Rigidbody (make it kinematic)",
                          gameObject()->path()));
    failed_ = true;
    return;
  }
  Transform& t = transform();
  Vec3 scale = Abs(t.lossyScale());
  std::vector<ColliderDesc> pieces;
  Shapes(pieces, scale);
  if (pieces.empty()) return;

  Vec3 pos = t.position();
  Quat rot = t.rotation();
  Vec3 offset = Vec3::Scale(center, scale);
  uint64_t self = detail::PackRef(this);
  for (ColliderDesc& d : pieces) {
    // Subclasses leave these fields to this loop. A piece whose material is 0 takes `surface`,
    // with negative values raised to 0.
    d.center = d.center + offset;
    d.isTrigger = isTrigger;
    d.friction = friction;
    d.restitution = bounciness;
    if (d.material == 0) d.material = static_cast<uint32_t>(std::max(surface, 0));
    d.userData = self;
  }
  if (rbBody) {
    // Shapes sit in the body's frame: the offset of this object from the
    // rigid body's object, fixed when the shape is made.
    Transform& bt = rb->transform();
    // Example without rotation: with the body's object at (10, 0, 0) and this one at (10, 1, 0),
    // relPos is (0, 1, 0), and a piece centred at (0, 0, 2) ends up at (0, 1, 2).
    Quat inv = bt.rotation().inverse();
    Quat relRot = (inv * rot).normalized();
    Vec3 relPos = inv * (pos - bt.position());
    for (ColliderDesc& d : pieces) {
      d.center = relPos + relRot * d.center;
      d.rotation = (relRot * d.rotation).normalized();
    }
    body_ = rbBody;
    ownsBody_ = false;
    // Linked both ways: the body's component lists this collider, and rigidbody_ lets Detach find
    // that list again to remove the entry.
    rigidbody_ = rb;
    rb->colliders_.emplace_back(this);
  } else {
    BodyDesc bd;
    bd.type = BodyType::Static;
    bd.position = pos;
    bd.rotation = rot;
    bd.layer = std::clamp(gameObject()->layer, 0, kLayerCount - 1);
    bd.userData = self;
    body_ = w.CreateBody(bd);
    ownsBody_ = true;
    // Remembered so that SyncIn can tell a real move from a mere change of the transform's stamp.
    staticPosition_ = pos;
    staticRotation_ = rot;
    staticStamp_ = 0;
    appliedLayer_ = bd.layer;
  }
  for (const ColliderDesc& d : pieces) {
    ids_.push_back(w.AddCollider(body_, d));
    // The colliders keep their mesh alive; nothing else needs the handle.
    if (d.shape == ShapeType::Mesh) w.DestroyMesh(d.mesh);
  }
}

void Collider::Detach() {
  if (!attached_) return;
  auto& sys = detail::PhysicsSystem::get();
  PhysicsWorld& w = sys.world();
  attached_ = false;
  sys.colliders.remove(slot_, [](Collider* c) -> size_t& { return c->slot_; });
  if (usingExternal_) {
    // The shape belongs to its lender.
    usingExternal_ = false;
    ids_.clear();
    body_ = {};
    return;
  }
  // A rigid body's body outlives this: only the shapes added here are removed from it. A static
  // body made by Attach is destroyed as well.
  for (ColliderId id : ids_) w.RemoveCollider(id);
  ids_.clear();
  if (ownsBody_) w.DestroyBody(body_);
  ownsBody_ = false;
  body_ = {};
  if (Rigidbody* rb = rigidbody_.get()) {
    auto& list = rb->colliders_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Collider>& r) { return r.get() == this; }),
               list.end());
  }
  rigidbody_.reset();
}

void Collider::SyncIn(PhysicsWorld& w) {
  if (usingExternal_) {
    // The lender destroyed its shape. external_ is emptied so that the next Attach builds the
    // component's own shape, in the flush that ends the same sync pass.
    if (!w.IsValid(external_)) {
      Detach();
      external_ = {};
      if (wanted_) detail::PhysicsSystem::get().MarkPending(this);
    }
    return;
  }
  if (!ids_.empty() && !w.IsValid(ids_[0])) {
    // Its body went away under it (a lent body was destroyed).
    ids_.clear();
    // With ids_ empty and ownsBody_ false, Detach hands no dead handle to the world; it just
    // unlists the collider and unlinks it from its Rigidbody.
    ownsBody_ = false;
    Detach();
    if (wanted_) detail::PhysicsSystem::get().MarkPending(this);
    return;
  }
  // Any difference rebuilds the whole shape, even a friction going from 0.6 to 0.8. Clearing
  // failed_ gives the changed fields a fresh try. The rebuild takes this collider out of the
  // system's list and adds it again, so callers must not iterate that list directly.
  if (!(Current() == applied_)) {
    Detach();
    failed_ = false;
    Attach();
    return;
  }
  // Shapes on a rigid body keep the offset fixed at Attach and move with that body, so just a
  // static body of our own has to follow the transform.
  if (!ownsBody_) return;
  int layer = std::clamp(gameObject()->layer, 0, kLayerCount - 1);
  if (layer != appliedLayer_) {
    w.SetLayer(body_, layer);
    appliedLayer_ = layer;
  }
  Transform& t = transform();
  const uint64_t stamp = t.worldStamp();  // level geometry seldom moves: a few compares say so
  if (stamp == staticStamp_) return;
  Vec3 p = t.position();
  Quat r = t.rotation();
  if (!(p == staticPosition_) || !(r == staticRotation_)) {
    w.SetPose(body_, p, r);
    staticPosition_ = p;
    staticRotation_ = r;
  }
  // Stored even when the pose turned out equal, otherwise the comparison above would repeat on
  // every step.
  staticStamp_ = stamp;
}

// --- shapes ------------------------------------------------------------------------

void BoxCollider::Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) {
  ColliderDesc d;
  d.shape = ShapeType::Box;
  // A size of (2, 1, 4) under scale (1, 3, 1) gives half extents (1, 1.5, 2).
  d.halfExtents = Abs(Vec3::Scale(size, scale)) * 0.5f;
  out.push_back(d);
}

void SphereCollider::Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) {
  ColliderDesc d;
  d.shape = ShapeType::Sphere;
  // A sphere cannot stretch, so the largest axis counts: radius 0.5 under scale (1, 3, 2) becomes
  // 1.5.
  d.radius = std::fabs(radius) * std::max({scale.x, scale.y, scale.z});
  out.push_back(d);
}

void CapsuleCollider::Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) {
  ColliderDesc d;
  d.shape = ShapeType::Capsule;
  int axis = std::clamp(static_cast<int>(direction), 0, 2);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, scale[i]);
  d.axis = axis;
  d.radius = std::fabs(radius) * across;
  // The height never drops below the two caps. Along Y with radius 0.5, height 2 and scale (3, 1,
  // 1), the radius becomes 1.5 and the height 3 instead of 2.
  d.height = std::max(std::fabs(height) * scale[axis], 2 * d.radius);
  out.push_back(d);
}

void MeshCollider::SetMesh(std::vector<Vec3> v, std::vector<uint32_t> indices, std::vector<uint32_t> s) {
  vertices = std::move(v);
  triangles.assign(indices.begin(), indices.end());
  surfaces.assign(s.begin(), s.end());
  // New data of the same size would leave the counts in Signature unchanged, so the version marks
  // the edit. It is bumped before Refresh so that applied_ records the new number and the next
  // step does not rebuild again.
  ++version_;
  Refresh();
}

void MeshCollider::Shapes(std::vector<ColliderDesc>& out, const Vec3& scale) {
  size_t tris = triangles.size() / 3;
  if (tris == 0) return;
  const std::string where = gameObject()->path();
  if (triangles.size() % 3 != 0) {
    Log::ErrorOnce("meshcollider-tris:" + where,
                   Format("'{0}': MeshCollider triangles hold {1} indices, not a multiple of 3", where, triangles.size()));
    return;
  }
  // All indices are checked before the first mesh is created, so a bad one leaves `out` empty and
  // no mesh handle behind.
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
      Log::ErrorOnce("meshcollider-index:" + where,
                     Format("'{0}': MeshCollider triangles[{1}] = {2} is outside the {3} vertices", where, i,
                            triangles[i], vertices.size()));
      return;
    }
  bool perTriangle = surfaces.size() == tris;
  if (!surfaces.empty() && !perTriangle)
    Log::ErrorOnce("meshcollider-surfaces:" + where,
                   Format("'{0}': MeshCollider has {1} surfaces for {2} triangles; using `surface`", where,
                          surfaces.size(), tris));
  PhysicsWorld& w = detail::PhysicsSystem::get().world();
  // At least 1, or the loop below would never advance. With 96 per piece, 200 triangles become
  // pieces of 96, 96 and 8.
  size_t chunk = static_cast<size_t>(std::max(chunkTriangles, 1));
  // Maps a vertex of the whole mesh to its place in the current piece, -1 meaning not used yet.
  // Triangles (7, 9, 4) and (9, 4, 12) become (0, 1, 2) and (1, 2, 3).
  std::vector<int> remap(vertices.size(), -1);
  for (size_t first = 0; first < tris; first += chunk) {
    size_t count = std::min(chunk, tris - first);
    // Each piece gets its own compact vertex list.
    std::vector<Vec3> verts;
    std::vector<uint32_t> idx, mats;
    std::vector<uint32_t> used;
    for (size_t k = first * 3; k < (first + count) * 3; ++k) {
      size_t v = static_cast<size_t>(triangles[k]);
      if (remap[v] < 0) {
        remap[v] = static_cast<int>(verts.size());
        verts.push_back(Vec3::Scale(vertices[v], scale));
        used.push_back(static_cast<uint32_t>(v));
      }
      idx.push_back(static_cast<uint32_t>(remap[v]));
    }
    // Resets just the entries this piece touched, so the cost follows the piece and not the whole
    // mesh.
    for (uint32_t v : used) remap[v] = -1;
    if (perTriangle)
      for (size_t k = first; k < first + count; ++k)
        mats.push_back(static_cast<uint32_t>(std::max(surfaces[k], 0)));
    ColliderDesc d;
    d.shape = ShapeType::Mesh;
    // The handle passes to the caller: Attach releases it once the collider has been added.
    d.mesh = w.CreateMesh(verts, idx, mats);
    d.material = mats.empty() ? 0 : mats[0];
    out.push_back(d);
  }
}

}  // namespace engine

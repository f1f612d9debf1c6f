// Bodies, colliders and meshes: their slots, shapes, poses, mass and the forces applied to them.
#include "platform/physics/physics_world_impl.h"

#include <cstring>

namespace engine {

namespace {
// Bit for bit (a compare of values would take -0 for 0, and never a NaN for itself); only the
// three used lanes of each vector, the fourth is padding.
bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0; }
// A transform matches only when its origin and all three basis rows match, so one flipped bit
// anywhere in the pose counts as a different pose.
bool SameBits(const btTransform& a, const btTransform& b) {
  return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
         SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}
}  // namespace

// Remembers only the last pose asked for: a level mesh that stays put answers from the stored box,
// while a caller alternating between two poses recomputes every time. A negative stored margin
// means nothing is stored. The method writes its members although it is const, so calls on one
// shape must not run at the same time.
void physics_detail::LevelMeshShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
  // The same pose and margin give the same box.
  if (boxMargin_ >= 0 && getMargin() == boxMargin_ && SameBits(t, boxPose_)) {
    aabbMin = boxMin_;
    aabbMax = boxMax_;
    return;
  }
  btBvhTriangleMeshShape::getAabb(t, aabbMin, aabbMax);
  boxPose_ = t;
  boxMin_ = aabbMin;
  boxMax_ = aabbMax;
  boxMargin_ = getMargin();
}

// The first index is the body slot. The second is the collider slot, or -1 for a rigid body that
// stands for all of its body's solid colliders; ResolveCollider and PairAllowed tell the two kinds
// apart by that sign.
void PhysicsWorld::Impl::Tag(btCollisionObject* o, uint32_t body, uint32_t collider) {
  o->setUserIndex(static_cast<int>(body));
  o->setUserIndex2(collider == kNone ? -1 : static_cast<int>(collider));
}

// Bullet places a rigid body at its centre of mass, while callers speak of the body's origin. This
// pure translation leads from one to the other: an unrotated body at (5, 0, 0) with its centre at
// (0, 1, 0) sits at (5, 1, 0) in Bullet, and OriginPose takes it back to (5, 0, 0).
btTransform PhysicsWorld::Impl::ComTransform(const BodySlot& b) const {
  return btTransform(btQuaternion::getIdentity(), ToBt(b.desc.centerOfMass));
}

// Once a rigid body exists, its transform is the truth, since the simulation moves it without
// touching b.pose. The stored pose answers only for bodies without one, such as static bodies, so
// read poses through here.
btTransform PhysicsWorld::Impl::OriginPose(const BodySlot& b) const {
  if (b.rb) return b.rb->getWorldTransform() * ComTransform(b).inverse();
  return b.pose;
}

// Static colliders and triggers are collision objects of their own, not part of the rigid body's
// shape, so nothing carries them along when the body moves. The broadphase box is refreshed too,
// or overlaps would still be looked for at the old place.
void PhysicsWorld::Impl::SyncOwnObjects(BodySlot& b) {
  btTransform origin = OriginPose(b);
  for (uint32_t ci : b.colliders) {
    ColliderSlot& c = colliders[ci];
    if (!c.own) continue;
    c.own->setWorldTransform(origin * LocalPose(c));
    c.own->setInterpolationWorldTransform(c.own->getWorldTransform());
    world->updateSingleAabb(c.own.get());
  }
}

// Returns a borrowed pointer. Box, sphere and capsule shapes belong to the collider slot, while a
// mesh shape belongs to its mesh slot and is shared by every collider that uses it.
btCollisionShape* PhysicsWorld::Impl::MakeShape(ColliderSlot& c) {
  const ColliderDesc& d = c.desc;
  switch (d.shape) {
    case ShapeType::Box:
      c.ownedShape = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
      break;
    case ShapeType::Sphere:
      c.ownedShape = std::make_unique<btSphereShape>(d.radius);
      break;
    case ShapeType::Capsule: {
      // Bullet measures a capsule between the centres of its end spheres, the description from tip
      // to tip. Height 2 with radius 0.5 gives 1; height 0.8 with radius 0.5 would give -0.2 and
      // is clamped to 0, which leaves a sphere.
      float cyl = std::max(0.f, d.height - 2 * d.radius);
      if (d.axis == 0)
        c.ownedShape = std::make_unique<btCapsuleShapeX>(d.radius, cyl);
      else if (d.axis == 2)
        c.ownedShape = std::make_unique<btCapsuleShapeZ>(d.radius, cyl);
      else
        c.ownedShape = std::make_unique<btCapsuleShape>(d.radius, cyl);
      break;
    }
    case ShapeType::Mesh: {
      MeshSlot* m = Mesh(d.mesh);
      CS_ASSERT(m != nullptr, "mesh collider without a valid mesh");
      c.meshSlot = IndexOf(d.mesh.value);
      // Counted down again in DestroyColliderSlot. While the count is above zero the geometry
      // outlives a DestroyMesh.
      ++m->users;
      return m->shape.get();
    }
  }
  return c.ownedShape.get();
}

// Makes the rigid body on the first call. Later calls keep the same btRigidBody and replace its
// shape, mass and inertia, so its velocity carries over. Needed whenever the set of solid
// colliders or the mass changes.
void PhysicsWorld::Impl::RebuildRigidBody(BodySlot& b, uint32_t slot) {
  rayCountsDirty = true;  // the ray candidates hold the collision object about to be replaced
  if (b.held) PutBack(b);
  btTransform origin = OriginPose(b);
  bool inWorld = b.rb && b.rb->isInWorld();
  // The body leaves the world before its shape changes, because the pairs and contacts Bullet
  // keeps for it were made with the old shape. It is added back at the end.
  if (inWorld) world->removeRigidBody(b.rb.get());
  // The order here matters: child i of the compound is solids[i], and ResolveCollider turns a
  // contact's child index back into a collider through this list.
  b.solids.clear();
  for (uint32_t ci : b.colliders)
    if (!colliders[ci].desc.isTrigger) b.solids.push_back(ci);

  btCollisionShape* shape = nullptr;
  bool hasCom = !(b.desc.centerOfMass == Vec3{});
  // An existing rigid body still points at the old compound until setCollisionShape below, so its
  // shape must not be read in between.
  b.compound.reset();
  // A single solid at the body's origin can be used directly. Any offset, rotation, shifted centre
  // of mass or second solid needs a compound to hold the child poses.
  if (b.solids.size() == 1 && !hasCom &&
      IsIdentityPose(colliders[b.solids[0]].desc.center, colliders[b.solids[0]].desc.rotation)) {
    shape = colliders[b.solids[0]].shape;
  } else if (!b.solids.empty()) {
    // The argument asks for a bounding tree over the children: eight solids are tested one by one,
    // nine get the tree.
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
    // Child poses are given from the centre of mass, not from the origin. A collider at (0, 1, 0)
    // on a body whose centre is at (0, 0.5, 0) becomes a child at (0, 0.5, 0).
    btTransform toCom = ComTransform(b).inverse();
    for (uint32_t ci : b.solids) b.compound->addChildShape(toCom * LocalPose(colliders[ci]), colliders[ci].shape);
    shape = b.compound.get();
  } else {
    // Bullet needs a shape even for a body without solids. The small sphere touches nothing:
    // contact response is switched off below, and PairAllowed refuses a rigid body with no solids.
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b.placeholder.get();
  }

  bool dynamic = b.desc.type == BodyType::Dynamic;
  // Bullet takes a mass of zero to mean immovable, so a dynamic body gets at least 0.0001 and a
  // kinematic one exactly zero.
  float mass = dynamic ? std::max(b.desc.mass, 1e-4f) : 0.f;
  btVector3 inertia(0, 0, 0);
  if (dynamic) {
    // An inertia given in the description wins, then one computed from the shape. With no solids
    // there is only the placeholder to measure, so a tenth of the mass stands in on each axis: 10
    // kg gives 1.
    if (!(b.desc.inertia == Vec3{}))
      inertia = ToBt(b.desc.inertia);
    else if (!b.solids.empty())
      shape->calculateLocalInertia(mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
  }
  if (!b.rb) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_linearDamping = b.desc.linearDamping;
    info.m_angularDamping = b.desc.angularDamping;
    info.m_startWorldTransform = origin * ComTransform(b);
    b.rb = std::make_unique<btRigidBody>(info);
    Tag(b.rb.get(), slot, kNone);
    if (!dynamic) {
      // A kinematic body must not fall asleep, because Bullet works out its velocity from its
      // change of pose only while it is awake.
      b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      b.rb->setActivationState(DISABLE_DEACTIVATION);
    } else if (!b.desc.allowSleep) {
      b.rb->setActivationState(DISABLE_DEACTIVATION);
    }
  } else {
    b.rb->setCollisionShape(shape);
    b.rb->setMassProps(mass, inertia);
    b.rb->setWorldTransform(origin * ComTransform(b));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  }
  int flags = b.rb->getCollisionFlags();
  if (b.solids.empty())
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.rb->setCollisionFlags(flags);
  // Friction and bounce of a body are its first solid's.
  if (!b.solids.empty()) {
    b.rb->setFriction(colliders[b.solids[0]].desc.friction);
    b.rb->setRestitution(colliders[b.solids[0]].desc.restitution);
  }
  // The world-space inertia depends on both the mass properties and the rotation, so this comes
  // after both are set.
  b.rb->updateInertiaTensor();
  // Bullet's own group and mask let everything through; layers, triggers and static pairs are
  // judged in PairAllowed.
  world->addRigidBody(b.rb.get(), 1, -1);
  // Adding a body hands it the world's gravity unless the flag is already set, so on the first
  // build gravity has to be cleared after the add.
  if (!b.desc.useGravity) {
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(btVector3(0, 0, 0));
  }
}

// Frees the slot but leaves the body's collider list alone, which lets DestroyBodySlot walk that
// list while calling this. The collision object goes before the shape it points to, and the raised
// generation keeps old ids from matching the slot's next user.
void PhysicsWorld::Impl::DestroyColliderSlot(uint32_t ci) {
  rayCountsDirty = true;
  ColliderSlot& c = colliders[ci];
  if (c.own) {
    world->removeCollisionObject(c.own.get());
    c.own.reset();
  }
  if (c.meshSlot != kNone) {
    MeshSlot& m = meshes[c.meshSlot];
    if (--m.users == 0 && !m.alive) ReleaseMesh(c.meshSlot);
    c.meshSlot = kNone;
  }
  c.ownedShape.reset();
  c.shape = nullptr;
  c.alive = false;
  ++c.gen;
  freeColliders.push_back(ci);
}

void PhysicsWorld::Impl::ReleaseMesh(uint32_t mi) {
  MeshSlot& m = meshes[mi];
  // Torn down from the user to the used: the shape reads the array, and the array points into the
  // vertex and index vectors.
  m.shape.reset();
  m.array.reset();
  m.vertices.clear();
  m.indices.clear();
  m.materials.clear();
  ++m.gen;
  freeMeshes.push_back(mi);
}

void PhysicsWorld::Impl::DestroyBodySlot(uint32_t bi) {
  rayCountsDirty = true;
  BodySlot& b = bodies[bi];
  // A held body sits in heldTree instead of the world, so it is taken out of there and the count
  // is lowered.
  if (b.held) {
    heldTree.remove(b.held);
    b.held = nullptr;
    --heldCount;
  } else if (b.rb) {
    world->removeRigidBody(b.rb.get());
  }
  // The rigid body goes before the colliders, since its shape may belong to one of them.
  b.rb.reset();
  for (uint32_t ci : b.colliders) DestroyColliderSlot(ci);
  b.colliders.clear();
  b.solids.clear();
  if (b.desc.type == BodyType::Kinematic)
    kinematicBodies.erase(std::remove(kinematicBodies.begin(), kinematicBodies.end(), bi), kinematicBodies.end());
  b.compound.reset();
  b.placeholder.reset();
  b.alive = false;
  ++b.gen;
  freeBodies.push_back(bi);
  --liveBodies;
}

// Bullet's vertex array stores pointers, not data, so the geometry is copied into the slot and
// must stay unchanged for as long as the shape lives. Materials are kept beside it and are not
// passed to Bullet.
MeshId PhysicsWorld::CreateMesh(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                                std::span<const uint32_t> materials) {
  CS_ASSERT(indices.size() % 3 == 0 && !indices.empty(), "mesh needs whole triangles");
  CS_ASSERT(materials.empty() || materials.size() == indices.size() / 3, "one material per triangle");
  for (uint32_t i : indices) CS_ASSERT(i < vertices.size(), "mesh index {0} out of range", i);
  Impl& I = *impl_;
  uint32_t mi = Impl::Allocate(I.meshes, I.freeMeshes);
  auto& m = I.meshes[mi];
  m.users = 0;
  m.vertices.resize(vertices.size() * 3);
  for (size_t i = 0; i < vertices.size(); ++i) {
    m.vertices[i * 3] = vertices[i].x;
    m.vertices[i * 3 + 1] = vertices[i].y;
    m.vertices[i * 3 + 2] = vertices[i].z;
  }
  m.indices.assign(indices.begin(), indices.end());
  m.materials.assign(materials.begin(), materials.end());
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.vertices.data());
  // The step between vertices is counted in btScalar while the type is declared as float, so this
  // layout relies on Bullet being built in single precision.
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  m.array = std::make_unique<btTriangleIndexVertexArray>();
  m.array->addIndexedMesh(part, PHY_INTEGER);
  m.shape = std::make_unique<LevelMeshShape>(m.array.get(), false);
  return MeshId{Encode(mi, m.gen)};
}

// With colliders still on the mesh this only marks it. With two users, the first removal leaves
// one, and the second reaches zero and releases the geometry.
void PhysicsWorld::DestroyMesh(MeshId id) {
  Impl& I = *impl_;
  Impl::MeshSlot* m = I.Mesh(id);
  if (!m) return;
  m->alive = false;
  uint32_t mi = IndexOf(id.value);
  if (m->users == 0) I.ReleaseMesh(mi);
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  CS_ASSERT(desc.layer >= 0 && desc.layer < kLayerCount, "layer {0} out of range", desc.layer);
  Impl& I = *impl_;
  uint32_t bi = Impl::Allocate(I.bodies, I.freeBodies);
  auto& b = I.bodies[bi];
  b.desc = desc;
  b.desc.rotation = desc.rotation.normalized();
  b.pose = MakeTransform(desc.position, desc.rotation);
  ++I.liveBodies;
  I.rayCountsDirty = true;
  if (desc.type == BodyType::Kinematic) I.kinematicBodies.push_back(bi);
  // Static bodies get no rigid body; their colliders enter the world one by one. Kinematic and
  // dynamic bodies have one from the start, even without colliders, which is why later methods use
  // rb unchecked after testing the type.
  if (desc.type != BodyType::Static) I.RebuildRigidBody(b, bi);
  return I.BodyIdOf(bi);
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& I = *impl_;
  Impl::BodySlot* b = I.Body(id);
  if (!b) return;
  uint32_t bi = IndexOf(id.value);
  for (uint32_t c : b->colliders) {
    // Done while the slots are still alive, because ColliderIdOf must give the ids that the stored
    // pairs were keyed by. Dropped pairs are gone from the lists BuildEvents compares, so
    // destroying a body raises no exit events.
    I.DropPairsOf(I.ColliderIdOf(c).value);
    if (I.InGrid(I.colliders[c])) I.grid.dirty = true;
  }
  I.DestroyBodySlot(bi);
  I.rayCountsDirty = true;
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Body(id) != nullptr; }

ColliderId PhysicsWorld::AddCollider(BodyId id, const ColliderDesc& desc) {
  Impl& I = *impl_;
  if (!I.Body(id)) return {};
  uint32_t bi = IndexOf(id.value);
  CS_ASSERT(desc.shape != ShapeType::Mesh || I.bodies[bi].desc.type != BodyType::Dynamic,
            "mesh colliders cannot move by themselves: use a static or kinematic body");
  if (I.bodies[bi].held) I.PutBack(I.bodies[bi]);
  // A trigger set on level geometry must see the props resting in it.
  if (desc.isTrigger && I.bodies[bi].desc.type == BodyType::Static) I.PutBackAll();
  uint32_t ci = Impl::Allocate(I.colliders, I.freeColliders);
  auto& c = I.colliders[ci];
  c.desc = desc;
  c.desc.rotation = desc.rotation.normalized();
  c.body = bi;
  c.shape = I.MakeShape(c);
  auto& b = I.bodies[bi];  // after MakeShape: slots may not move, but keep it simple
  b.colliders.push_back(ci);
  // Solids of a moving body join its rigid body through RebuildRigidBody. Everything else becomes
  // a separate object, so a trigger on a dynamic body neither blocks anything nor adds to its
  // inertia.
  bool own = b.desc.type == BodyType::Static || desc.isTrigger;
  if (own) {
    c.own = std::make_unique<btCollisionObject>();
    c.own->setCollisionShape(c.shape);
    int flags = b.desc.type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.own->setCollisionFlags(flags);
    c.own->setFriction(desc.friction);
    c.own->setRestitution(desc.restitution);
    // Set before the object is added, since the broadphase takes its first box from this pose.
    c.own->setWorldTransform(I.OriginPose(b) * I.LocalPose(c));
    Impl::Tag(c.own.get(), bi, ci);
    I.world->addCollisionObject(c.own.get(), 1, -1);
    // Level geometry sleeps so that resting bodies on it are not tested;
    // triggers stay awake to see bodies that fall asleep inside them.
    if (!desc.isTrigger) c.own->setActivationState(ISLAND_SLEEPING);
    else c.own->setActivationState(DISABLE_DEACTIVATION);
  }
  if (!desc.isTrigger && b.desc.type != BodyType::Static) I.RebuildRigidBody(b, bi);
  if (I.InGrid(c)) I.grid.dirty = true;
  I.rayCountsDirty = true;
  return I.ColliderIdOf(ci);
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
  Impl& I = *impl_;
  Impl::ColliderSlot* c = I.Collider(id);
  if (!c) return;
  uint32_t ci = IndexOf(id.value);
  uint32_t bi = c->body;
  if (I.bodies[bi].held) I.PutBack(I.bodies[bi]);
  // Read now, while the slot still describes the collider. Static bodies and triggers have no
  // rigid body shape to rebuild.
  bool solidOfMoving = !c->desc.isTrigger && I.bodies[bi].desc.type != BodyType::Static;
  if (I.InGrid(*c)) I.grid.dirty = true;
  I.rayCountsDirty = true;
  I.DropPairsOf(id.value);
  auto& list = I.bodies[bi].colliders;
  list.erase(std::remove(list.begin(), list.end(), ci), list.end());
  if (solidOfMoving) {
    // Detach the shape from the body before it dies.
    auto& b = I.bodies[bi];
    b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), ci), b.solids.end());
    I.RebuildRigidBody(b, bi);
  }
  I.DestroyColliderSlot(ci);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->Collider(id) != nullptr; }

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c ? impl_->BodyIdOf(c->body) : BodyId{};
}
uint64_t PhysicsWorld::UserData(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c ? c->desc.userData : 0;
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c && c->desc.isTrigger;
}
uint32_t PhysicsWorld::Material(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c ? c->desc.material : 0;
}

// Computed from the current pose and not taken from the broadphase. A level mesh that has not
// moved answers from its stored box.
Aabb PhysicsWorld::Bounds(ColliderId id) const {
  const Impl& I = *impl_;
  auto* c = I.Collider(id);
  if (!c) return {};
  btTransform t = I.OriginPose(I.bodies[c->body]) * I.LocalPose(*c);
  btVector3 lo, hi;
  c->shape->getAabb(t, lo, hi);
  return {FromBt(lo), FromBt(hi)};
}

// An id that is no longer valid also reads as Static; IsValid tells the two apart.
BodyType PhysicsWorld::Type(BodyId id) const {
  auto* b = impl_->Body(id);
  return b ? b->desc.type : BodyType::Static;
}

Vec3 PhysicsWorld::Position(BodyId id) const {
  auto* b = impl_->Body(id);
  return b ? FromBt(impl_->OriginPose(*b).getOrigin()) : Vec3{};
}

Quat PhysicsWorld::Rotation(BodyId id) const {
  auto* b = impl_->Body(id);
  return b ? FromBt(impl_->OriginPose(*b).getRotation()) : Quat{};
}

void PhysicsWorld::Pose(BodyId id, Vec3* position, Quat* rotation) const {
  auto* b = impl_->Body(id);
  if (!b) {
    *position = {};
    *rotation = {};
    return;
  }
  const btTransform origin = impl_->OriginPose(*b);
  *position = FromBt(origin.getOrigin());
  *rotation = FromBt(origin.getRotation());
}

// A jump, not a movement: the interpolation pose is set along with the world pose, so Bullet sees
// no distance covered and gives a kinematic body no speed from it. A dynamic body keeps the
// velocity it had.
void PhysicsWorld::SetPose(BodyId id, const Vec3& position, const Quat& rotation) {
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b) return;
  if (b->held) I.PutBack(*b);
  // Triggers on level geometry moved onto or off resting props must see them.
  if (b->desc.type == BodyType::Static)
    for (uint32_t c : b->colliders)
      if (I.colliders[c].desc.isTrigger) {
        I.PutBackAll();
        break;
      }
  btTransform origin = MakeTransform(position, rotation);
  b->pose = origin;
  I.rayAwakeDirty = true;  // the rays' boxes of awake objects were taken where it was
  if (b->desc.type == BodyType::Static) I.grid.dirty = true;
  if (b->rb) {
    b->rb->setWorldTransform(origin * I.ComTransform(*b));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    I.world->updateSingleAabb(b->rb.get());
    impl_->Wake(b->rb.get(), true);
  }
  // Comes last because OriginPose reads the rigid body's transform when there is one; earlier, the
  // triggers would be placed at the old pose.
  I.SyncOwnObjects(*b);
}

void PhysicsWorld::MoveKinematic(BodyId id, const Vec3& position, const Quat& rotation) {
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b || b->desc.type != BodyType::Kinematic) return;
  // Only the world transform is set. Bullet compares it with the interpolation pose in the next
  // step and derives a velocity, which is what pushes other bodies: 0.1 units in a step of 1/60 s
  // is a speed of 6.
  b->rb->setWorldTransform(MakeTransform(position, rotation) * I.ComTransform(*b));
  I.rayAwakeDirty = true;
}

Vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
  auto* b = impl_->Body(id);
  return b && b->rb ? FromBt(b->rb->getLinearVelocity()) : Vec3{};
}
Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
  auto* b = impl_->Body(id);
  return b && b->rb ? FromBt(b->rb->getAngularVelocity()) : Vec3{};
}
void PhysicsWorld::SetLinearVelocity(BodyId id, const Vec3& v) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  b->rb->setLinearVelocity(ToBt(v));
  if (v.sqrLength() > 0) impl_->Wake(b->rb.get());
}
void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& w) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  b->rb->setAngularVelocity(ToBt(w));
  if (w.sqrLength() > 0) impl_->Wake(b->rb.get());
}
Vec3 PhysicsWorld::PointVelocity(BodyId id, const Vec3& p) const {
  auto* b = impl_->Body(id);
  if (!b || !b->rb) return {};
  // Linear velocity plus spin cross the arm from the centre of mass, in world axes. With v (1, 0,
  // 0), spin (0, 0, 2) and arm (1, 0, 0) the point moves at (1, 2, 0).
  return FromBt(b->rb->getVelocityInLocalPoint(ToBt(p) - b->rb->getCenterOfMassPosition()));
}
Vec3 PhysicsWorld::WorldCenterOfMass(BodyId id) const {
  auto* b = impl_->Body(id);
  if (!b) return {};
  if (b->rb) return FromBt(b->rb->getCenterOfMassPosition());
  return FromBt(b->pose * ToBt(b->desc.centerOfMass));
}
float PhysicsWorld::Mass(BodyId id) const {
  auto* b = impl_->Body(id);
  return b && b->desc.type == BodyType::Dynamic ? b->desc.mass : 0.f;
}
void PhysicsWorld::SetMass(BodyId id, float kg) {
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b || b->desc.type != BodyType::Dynamic || kg <= 0) return;
  b->desc.mass = kg;
  // Rebuilt so that an inertia computed from the shape follows the new mass; one given in the
  // description stays as it is.
  I.RebuildRigidBody(*b, IndexOf(id.value));
}
Vec3 PhysicsWorld::InertiaTensor(BodyId id) const {
  auto* b = impl_->Body(id);
  if (!b || !b->rb || b->desc.type != BodyType::Dynamic) return {};
  btVector3 inv = b->rb->getInvInertiaDiagLocal();
  // Bullet keeps inverses, so 0.25 comes back as 4. An inverse of zero means the axis cannot be
  // turned, and it is reported as 0.
  auto recip = [](btScalar v) { return v > 0 ? 1.f / v : 0.f; };
  return {recip(inv.x()), recip(inv.y()), recip(inv.z())};
}
int PhysicsWorld::Layer(BodyId id) const {
  auto* b = impl_->Body(id);
  return b ? b->desc.layer : 0;
}
void PhysicsWorld::SetLayer(BodyId id, int layer) {
  CS_ASSERT(layer >= 0 && layer < kLayerCount, "layer {0} out of range", layer);
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b || b->desc.layer == layer) return;
  b->desc.layer = layer;
  if (b->rb) {
    // Existing pairs were admitted under the old layer, so they are thrown away and have to pass
    // the filter again.
    I.CleanPairs(b->rb.get());
    impl_->Wake(b->rb.get(), true);
  }
  for (uint32_t c : b->colliders)
    if (I.colliders[c].own) I.CleanPairs(I.colliders[c].own.get());
}
uint64_t PhysicsWorld::UserData(BodyId id) const {
  auto* b = impl_->Body(id);
  return b ? b->desc.userData : 0;
}
void PhysicsWorld::SetUserData(BodyId id, uint64_t data) {
  if (auto* b = impl_->Body(id)) b->desc.userData = data;
}
void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b) return;
  b->desc.useGravity = on;
  if (!b->rb || b->desc.type != BodyType::Dynamic) return;
  if (on) {
    b->rb->setFlags(b->rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b->rb->setGravity(I.world->getGravity());
  } else {
    // Both calls are needed: the flag keeps gravity from coming back when the body is added to the
    // world again, and setGravity clears what it already has.
    b->rb->setFlags(b->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->rb->setGravity(btVector3(0, 0, 0));
  }
}
void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
  auto* b = impl_->Body(id);
  if (!b) return;
  b->desc.linearDamping = linear;
  b->desc.angularDamping = angular;
  if (b->rb) b->rb->setDamping(linear, angular);
}
bool PhysicsWorld::IsSleeping(BodyId id) const {
  auto* b = impl_->Body(id);
  return b && b->rb && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::WakeUp(BodyId id) {
  auto* b = impl_->Body(id);
  if (b && b->rb) impl_->Wake(b->rb.get(), true);
}

Aabb PhysicsWorld::Bounds(BodyId id) const {
  const Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b) return {};
  // An empty box is all zeros, so the first collider replaces it; merging would stretch the result
  // to the world origin. With no solids the box shrinks to the body's position.
  bool any = false;
  Aabb box{};
  for (uint32_t ci : b->colliders) {
    if (I.colliders[ci].desc.isTrigger) continue;
    Aabb c = Bounds(I.ColliderIdOf(ci));
    if (!any) {
      box = c;
      any = true;
    } else {
      box.min = {std::min(box.min.x, c.min.x), std::min(box.min.y, c.min.y), std::min(box.min.z, c.min.z)};
      box.max = {std::max(box.max.x, c.max.x), std::max(box.max.y, c.max.y), std::max(box.max.z, c.max.z)};
    }
  }
  if (!any) {
    Vec3 p = Position(id);
    box = {p, p};
  }
  return box;
}

// A force acts over the next step, an impulse changes velocity at once. The other two modes
// multiply by mass so that Bullet's division cancels out: an acceleration of 10 on 5 kg is applied
// as 50. A zero vector does not wake a sleeping body.
void PhysicsWorld::AddForce(BodyId id, const Vec3& f, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  btRigidBody* rb = b->rb.get();
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(ToBt(f)); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::Acceleration: rb->applyCentralForce(ToBt(f * b->desc.mass)); break;
    case ForceMode::VelocityChange: rb->applyCentralImpulse(ToBt(f * b->desc.mass)); break;
  }
  if (f.sqrLength() > 0) impl_->Wake(rb);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& f, const Vec3& p, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  btRigidBody* rb = b->rb.get();
  // Bullet wants the arm from the centre of mass in world axes, not a world point. The
  // acceleration modes scale by mass alone, so the spin that results still depends on the inertia.
  btVector3 rel = ToBt(p) - rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb->applyForce(ToBt(f), rel); break;
    case ForceMode::Impulse: rb->applyImpulse(ToBt(f), rel); break;
    case ForceMode::Acceleration: rb->applyForce(ToBt(f * b->desc.mass), rel); break;
    case ForceMode::VelocityChange: rb->applyImpulse(ToBt(f * b->desc.mass), rel); break;
  }
  if (f.sqrLength() > 0) impl_->Wake(rb);
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& t, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  btRigidBody* rb = b->rb.get();
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(ToBt(t)); break;
    // Bullet multiplies torque by the inverse inertia, so multiplying by the inertia first leaves
    // exactly the requested angular acceleration. The velocity mode needs neither and adds to the
    // spin directly.
    case ForceMode::Acceleration: rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * ToBt(t)); break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + ToBt(t)); break;
  }
  if (t.sqrLength() > 0) impl_->Wake(rb);
}

}  // namespace engine

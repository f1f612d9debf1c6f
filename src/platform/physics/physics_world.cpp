#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/error.h"

namespace engine {

namespace {

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kNone = 0xFFFFFFFFu;
// A pair counts as touching once the solver pushed or the shapes meet; points
// that only sit inside Bullet's contact margin are not a collision yet.
constexpr float kTouchDistance = 0.001f;
constexpr float kReleaseDistance = 0.02f;

uint32_t Encode(uint32_t index, uint32_t gen) { return ((gen & 0xFFFu) << kIndexBits) | (index + 1); }
uint32_t IndexOf(uint32_t value) { return (value & kIndexMask) - 1; }
uint32_t GenOf(uint32_t value) { return value >> kIndexBits; }

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform MakeTransform(const Vec3& p, const Quat& q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

bool IsIdentityPose(const Vec3& p, const Quat& q) {
  return p == Vec3{} && q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

}  // namespace

CollisionEvent CollisionEvent::Flipped() const {
  CollisionEvent e = *this;
  std::swap(e.bodyA, e.bodyB);
  std::swap(e.colliderA, e.colliderB);
  std::swap(e.userDataA, e.userDataB);
  e.impulse = -impulse;
  e.relativeVelocity = -relativeVelocity;
  for (int i = 0; i < contactCount; ++i) e.contacts[i].normal = -contacts[i].normal;
  return e;
}

struct PhysicsWorld::Impl {
  struct MeshSlot {
    uint32_t gen = 0;
    bool alive = false;      // the id is valid
    int users = 0;           // colliders referencing it
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<uint32_t> materials;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
  };
  struct ColliderSlot {
    uint32_t gen = 0;
    bool alive = false;
    uint32_t body = kNone;
    ColliderDesc desc;
    std::unique_ptr<btCollisionShape> ownedShape;
    btCollisionShape* shape = nullptr;
    uint32_t meshSlot = kNone;
    // Static solids and all triggers are collision objects of their own;
    // solids of moving bodies are children of the body's shape.
    std::unique_ptr<btCollisionObject> own;
  };
  struct BodySlot {
    uint32_t gen = 0;
    bool alive = false;
    BodyDesc desc;
    std::unique_ptr<btRigidBody> rb;  // dynamic and kinematic
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<uint32_t> colliders;  // in insertion order
    std::vector<uint32_t> solids;     // child index -> collider slot
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};  // velocities before the last step
    btTransform pose = btTransform::getIdentity();  // origin pose of static bodies
  };

  // Static triangle meshes (level geometry) answer rays from a uniform grid
  // over the ground plane: a wheel's short ray then meets a handful of
  // triangles instead of walking several BVHs through Bullet.
  struct GridTriangle {
    Vec3 v0, e1, e2, normal;
    uint32_t collider;  // slot
    int index;          // triangle index in its mesh
    uint32_t material;
  };
  struct TriangleGrid {
    static constexpr float kCell = 4.f;
    std::vector<GridTriangle> tris;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    std::vector<uint32_t> stamp;
    uint32_t stampNow = 0;
    bool dirty = false;
    static int64_t Cell(float v) { return static_cast<int64_t>(std::floor(v / kCell)); }
    static uint64_t Key(int64_t x, int64_t z) { return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
  };
  mutable TriangleGrid grid;

  // How many collision objects a ray could meet outside the grid. When the
  // only candidates are the ignored body (a car's own chassis), Bullet's
  // broadphase walk is skipped.
  mutable bool rayCountsDirty = true;
  mutable int raySolids = 0, rayTriggers = 0;
  int SolidObjectsOf(uint32_t bi) const {
    const BodySlot& b = bodies[bi];
    if (b.rb) return b.solids.empty() ? 0 : 1;
    int n = 0;
    for (uint32_t ci : b.colliders) n += !colliders[ci].desc.isTrigger && !InGrid(colliders[ci]);
    return n;
  }
  void RecountRayObjects() const {
    raySolids = rayTriggers = 0;
    for (uint32_t bi = 0; bi < bodies.size(); ++bi) {
      if (!bodies[bi].alive) continue;
      raySolids += SolidObjectsOf(bi);
      for (uint32_t ci : bodies[bi].colliders) rayTriggers += colliders[ci].desc.isTrigger;
    }
    rayCountsDirty = false;
  }

  bool InGrid(const ColliderSlot& c) const {
    return c.desc.shape == ShapeType::Mesh && !c.desc.isTrigger && c.body != kNone &&
           bodies[c.body].desc.type == BodyType::Static;
  }

  void RebuildGrid() const {
    grid.tris.clear();
    grid.cells.clear();
    for (uint32_t ci = 0; ci < colliders.size(); ++ci) {
      const ColliderSlot& c = colliders[ci];
      if (!c.alive || !InGrid(c) || c.meshSlot == kNone) continue;
      const MeshSlot& m = meshes[c.meshSlot];
      btTransform xf = bodies[c.body].pose * LocalPose(c);
      auto vert = [&](int i) {
        return FromBt(xf * btVector3(m.vertices[i * 3], m.vertices[i * 3 + 1], m.vertices[i * 3 + 2]));
      };
      int count = static_cast<int>(m.indices.size() / 3);
      for (int t = 0; t < count; ++t) {
        Vec3 a = vert(m.indices[t * 3]), b = vert(m.indices[t * 3 + 1]), d = vert(m.indices[t * 3 + 2]);
        GridTriangle g{a, b - a, d - a, Vec3::Cross(b - a, d - a).normalized(), ci, t,
                       static_cast<size_t>(t) < m.materials.size() ? m.materials[t] : c.desc.material};
        uint32_t id = static_cast<uint32_t>(grid.tris.size());
        grid.tris.push_back(g);
        float x0 = std::min({a.x, b.x, d.x}), x1 = std::max({a.x, b.x, d.x});
        float z0 = std::min({a.z, b.z, d.z}), z1 = std::max({a.z, b.z, d.z});
        for (int64_t x = TriangleGrid::Cell(x0); x <= TriangleGrid::Cell(x1); ++x)
          for (int64_t z = TriangleGrid::Cell(z0); z <= TriangleGrid::Cell(z1); ++z)
            grid.cells[TriangleGrid::Key(x, z)].push_back(id);
      }
    }
    grid.stamp.assign(grid.tris.size(), 0);
    grid.stampNow = 0;
    grid.dirty = false;
  }

  // Closest grid triangle along the ray within [0, best); returns its index or -1.
  int GridRay(const Vec3& o, const Vec3& dir, float maxDist, float* best, uint32_t mask, int ignoreSlot) const {
    if (grid.dirty) RebuildGrid();
    if (grid.tris.empty()) return -1;
    if (++grid.stampNow == 0) {
      std::fill(grid.stamp.begin(), grid.stamp.end(), 0);
      grid.stampNow = 1;
    }
    int hit = -1;
    auto testCell = [&](int64_t x, int64_t z) {
      auto it = grid.cells.find(TriangleGrid::Key(x, z));
      if (it == grid.cells.end()) return;
      for (uint32_t id : it->second) {
        if (grid.stamp[id] == grid.stampNow) continue;
        grid.stamp[id] = grid.stampNow;
        const GridTriangle& g = grid.tris[id];
        const BodySlot& b = bodies[colliders[g.collider].body];
        if (static_cast<int>(colliders[g.collider].body) == ignoreSlot || !(mask & (1u << b.desc.layer))) continue;
        // Moller-Trumbore, both faces.
        Vec3 p = Vec3::Cross(dir, g.e2);
        float det = Vec3::Dot(g.e1, p);
        if (std::fabs(det) < 1e-12f) continue;
        float inv = 1.f / det;
        Vec3 s = o - g.v0;
        float u = Vec3::Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vec3 q = Vec3::Cross(s, g.e1);
        float v = Vec3::Dot(dir, q) * inv;
        if (v < 0 || u + v > 1) continue;
        float t = Vec3::Dot(g.e2, q) * inv;
        if (t < 0 || t >= *best) continue;
        *best = t;
        hit = static_cast<int>(id);
      }
    };
    // Walk the cells under the ray's ground track (2D DDA).
    float ex = o.x + dir.x * maxDist, ez = o.z + dir.z * maxDist;
    int64_t cx = TriangleGrid::Cell(o.x), cz = TriangleGrid::Cell(o.z);
    int64_t tx = TriangleGrid::Cell(ex), tz = TriangleGrid::Cell(ez);
    int64_t sx = tx > cx ? 1 : -1, sz = tz > cz ? 1 : -1;
    float k = TriangleGrid::kCell;
    float dx = std::fabs(dir.x) > 1e-9f ? k / std::fabs(dir.x) : 1e30f;
    float dz = std::fabs(dir.z) > 1e-9f ? k / std::fabs(dir.z) : 1e30f;
    float nx = std::fabs(dir.x) > 1e-9f ? ((sx > 0 ? (cx + 1) * k - o.x : o.x - cx * k) / std::fabs(dir.x)) : 1e30f;
    float nz = std::fabs(dir.z) > 1e-9f ? ((sz > 0 ? (cz + 1) * k - o.z : o.z - cz * k) / std::fabs(dir.z)) : 1e30f;
    for (int guard = 0; guard < 100000; ++guard) {
      testCell(cx, cz);
      if (cx == tx && cz == tz) break;
      float next = std::min(nx, nz);
      if (next > *best || next > maxDist) break;  // nothing nearer can lie beyond
      if (nx < nz) {
        cx += sx;
        nx += dx;
      } else {
        cz += sz;
        nz += dz;
      }
    }
    return hit;
  }

  struct Filter : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return impl->PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                               static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  // Rays against boxes, spheres and capsules are solved here in closed
  // form: Bullet's convex ray test loses precision on large shapes (a ground
  // slab), and wheels standing on one would flicker between hit and miss.
  // Meshes go through Bullet's BVH, clipped by the best analytic hit so far.
  struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    const Impl* impl;
    uint32_t mask;
    bool triggers;
    int ignoreSlot;
    int shapePart = -1, triangle = -1;
    // Best analytic hit (fraction in m_closestHitFraction when set).
    const btCollisionObject* bestObject = nullptr;
    btVector3 bestNormal;
    int bestChild = -1;

    RayCallback(const btVector3& from, const btVector3& to, const Impl* i, uint32_t m, bool t, int ig)
        : ClosestRayResultCallback(from, to), impl(i), mask(m), triggers(t), ignoreSlot(ig) {}

    // Ray (origin o, direction d over fraction 0..1) against a primitive in
    // its local frame; returns the entry fraction and outward normal.
    static bool HitPrimitive(const btCollisionShape* shape, const btVector3& o, const btVector3& d, btScalar* t,
                             btVector3* n) {
      switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
          btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
          btScalar t0 = -BT_LARGE_FLOAT, t1 = BT_LARGE_FLOAT;
          int axis = -1;
          btScalar sign = 1;
          for (int a = 0; a < 3; ++a) {
            if (btFabs(d[a]) < 1e-12f) {
              if (o[a] < -h[a] || o[a] > h[a]) return false;
              continue;
            }
            btScalar inv = 1 / d[a];
            btScalar ta = (-h[a] - o[a]) * inv, tb = (h[a] - o[a]) * inv;
            btScalar s = -1;
            if (ta > tb) {
              std::swap(ta, tb);
              s = 1;
            }
            if (ta > t0) {
              t0 = ta;
              axis = a;
              sign = s;
            }
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
          }
          if (axis < 0 || t0 < 0 || t0 > 1) return false;  // starts inside, or out of reach
          *t = t0;
          *n = btVector3(0, 0, 0);
          (*n)[axis] = sign;
          return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
          btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
          return HitSphere(btVector3(0, 0, 0), r, o, d, t, n);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
          auto* c = static_cast<const btCapsuleShape*>(shape);
          int up = c->getUpAxis();
          btScalar r = c->getRadius(), hh = c->getHalfHeight();
          btScalar best = BT_LARGE_FLOAT;
          btVector3 bestN;
          btScalar tt;
          btVector3 nn;
          // Cylinder part: solve in the plane across the axis.
          btVector3 o2 = o, d2 = d;
          o2[up] = 0;
          d2[up] = 0;
          btScalar a = d2.length2(), b = o2.dot(d2), cc = o2.length2() - r * r;
          if (a > 1e-12f && cc > 0) {
            btScalar disc = b * b - a * cc;
            if (disc >= 0) {
              tt = (-b - btSqrt(disc)) / a;
              btScalar along = o[up] + d[up] * tt;
              if (tt >= 0 && tt <= 1 && btFabs(along) <= hh) {
                best = tt;
                bestN = (o2 + d2 * tt) / r;
              }
            }
          }
          for (btScalar s : {-hh, hh}) {
            btVector3 cap(0, 0, 0);
            cap[up] = s;
            if (HitSphere(cap, r, o, d, &tt, &nn) && tt < best) {
              best = tt;
              bestN = nn;
            }
          }
          if (best > 1) return false;
          *t = best;
          *n = bestN;
          return true;
        }
        default:
          return false;
      }
    }
    static bool HitSphere(const btVector3& c, btScalar r, const btVector3& o, const btVector3& d, btScalar* t,
                          btVector3* n) {
      btVector3 m = o - c;
      btScalar a = d.length2(), b = m.dot(d), cc = m.length2() - r * r;
      if (cc <= 0 || a < 1e-12f) return false;  // starts inside
      btScalar disc = b * b - a * cc;
      if (disc < 0) return false;
      btScalar tt = (-b - btSqrt(disc)) / a;
      if (tt < 0 || tt > 1) return false;
      *t = tt;
      *n = (m + d * tt) / r;
      return true;
    }
    static bool IsPrimitive(const btCollisionShape* s) {
      int t = s->getShapeType();
      return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE || t == CAPSULE_SHAPE_PROXYTYPE;
    }

    void TryPrimitive(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf, int child) {
      btTransform inv = xf.inverse();
      btVector3 o = inv * m_rayFromWorld;
      btVector3 d = inv.getBasis() * (m_rayToWorld - m_rayFromWorld);
      btScalar t;
      btVector3 n;
      if (HitPrimitive(shape, o, d, &t, &n) && t < m_closestHitFraction) {
        m_closestHitFraction = t;
        bestObject = obj;
        bestNormal = xf.getBasis() * n;
        bestChild = child;
      }
    }

    bool Accept(const btCollisionObject* o) const {
      int bi = o->getUserIndex();
      if (bi == ignoreSlot) return false;
      const auto& b = impl->bodies[static_cast<uint32_t>(bi)];
      if (!(mask & (1u << b.desc.layer))) return false;
      int ci = o->getUserIndex2();
      if (ci >= 0) {
        const ColliderSlot& c = impl->colliders[ci];
        if (impl->InGrid(c)) return false;  // answered by the triangle grid
        return triggers || !c.desc.isTrigger;
      }
      return !b.solids.empty();
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!Accept(o)) return false;
      auto* self = const_cast<RayCallback*>(this);
      const btCollisionShape* shape = o->getCollisionShape();
      if (IsPrimitive(shape)) {
        self->TryPrimitive(o, shape, o->getWorldTransform(), -1);
        return false;
      }
      if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* cs = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < cs->getNumChildShapes(); ++i)
          if (!IsPrimitive(cs->getChildShape(i))) return true;  // let Bullet handle mixed compounds
        for (int i = 0; i < cs->getNumChildShapes(); ++i)
          self->TryPrimitive(o, cs->getChildShape(i), o->getWorldTransform() * cs->getChildTransform(i), i);
        return false;
      }
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      shapePart = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      bestObject = nullptr;  // a mesh hit nearer than any primitive so far
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  Filter filter;

  std::vector<BodySlot> bodies;
  std::vector<ColliderSlot> colliders;
  std::vector<MeshSlot> meshes;
  std::vector<uint32_t> freeBodies, freeColliders, freeMeshes;
  uint32_t layerMatrix[kLayerCount];
  int liveBodies = 0;

  // Pairs touching or overlapping after the last step, keyed by collider
  // ids, so the next step can tell enter from stay and find exits.
  // Kept sorted by key; rebuilt every step into the spare vectors, which
  // keep their capacity (no allocation per step with hundreds of contacts).
  struct Touch {
    uint64_t key;
    CollisionEvent e;  // the event to report on exit
  };
  struct Overlap {
    uint64_t key;
    TriggerEvent e;
  };
  std::vector<Touch> touching, nowTouching;
  std::vector<Overlap> overlapping, nowOverlapping;
  bool WasTouching(uint64_t key) const {
    auto it = std::lower_bound(touching.begin(), touching.end(), key,
                               [](const Touch& t, uint64_t k) { return t.key < k; });
    return it != touching.end() && it->key == key;
  }
  std::vector<CollisionEvent> collisionEvents;
  std::vector<TriggerEvent> triggerEvents;

  Impl() {
    for (auto& row : layerMatrix) row = kAllLayers;
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Static geometry never moves unless told; refreshing its bounds every
    // step costs time for nothing.
    world->setForceUpdateAllAabbs(false);
    filter.impl = this;
    world->getPairCache()->setOverlapFilterCallback(&filter);
  }

  ~Impl() {
    for (uint32_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].alive) DestroyBodySlot(i);
    world.reset();
  }

  // ---- id helpers
  BodySlot* Body(BodyId id) {
    if (!id) return nullptr;
    uint32_t i = IndexOf(id.value);
    if (i >= bodies.size() || !bodies[i].alive || (bodies[i].gen & 0xFFFu) != GenOf(id.value)) return nullptr;
    return &bodies[i];
  }
  const BodySlot* Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
  ColliderSlot* Collider(ColliderId id) {
    if (!id) return nullptr;
    uint32_t i = IndexOf(id.value);
    if (i >= colliders.size() || !colliders[i].alive || (colliders[i].gen & 0xFFFu) != GenOf(id.value))
      return nullptr;
    return &colliders[i];
  }
  const ColliderSlot* Collider(ColliderId id) const { return const_cast<Impl*>(this)->Collider(id); }
  MeshSlot* Mesh(MeshId id) {
    if (!id) return nullptr;
    uint32_t i = IndexOf(id.value);
    if (i >= meshes.size() || !meshes[i].alive || (meshes[i].gen & 0xFFFu) != GenOf(id.value)) return nullptr;
    return &meshes[i];
  }
  BodyId BodyIdOf(uint32_t slot) const { return BodyId{Encode(slot, bodies[slot].gen)}; }
  ColliderId ColliderIdOf(uint32_t slot) const { return ColliderId{Encode(slot, colliders[slot].gen)}; }

  template <class Slot>
  static uint32_t Allocate(std::vector<Slot>& slots, std::vector<uint32_t>& free) {
    uint32_t i;
    if (!free.empty()) {
      i = free.back();
      free.pop_back();
    } else {
      CS_ASSERT(slots.size() < kIndexMask - 1, "too many physics objects");
      i = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
    }
    slots[i].alive = true;
    return i;
  }

  // ---- tags: userIndex = body slot, userIndex2 = own collider slot or -1
  static void Tag(btCollisionObject* o, uint32_t body, uint32_t collider) {
    o->setUserIndex(static_cast<int>(body));
    o->setUserIndex2(collider == kNone ? -1 : static_cast<int>(collider));
  }
  // The collider a manifold side or a ray hit belongs to. `child` is the
  // compound child index Bullet reports, or -1.
  uint32_t ResolveCollider(const btCollisionObject* o, int child) const {
    if (o->getUserIndex2() >= 0) return static_cast<uint32_t>(o->getUserIndex2());
    const BodySlot& b = bodies[static_cast<uint32_t>(o->getUserIndex())];
    if (b.solids.empty()) return kNone;
    if (b.compound && child >= 0 && child < static_cast<int>(b.solids.size())) return b.solids[child];
    return b.solids[0];
  }

  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
    uint32_t ba = static_cast<uint32_t>(a->getUserIndex()), bb = static_cast<uint32_t>(b->getUserIndex());
    if (ba == bb) return false;
    const BodySlot& A = bodies[ba];
    const BodySlot& B = bodies[bb];
    if (!(layerMatrix[A.desc.layer] & (1u << B.desc.layer))) return false;
    bool trigA = a->getUserIndex2() >= 0 && colliders[a->getUserIndex2()].desc.isTrigger;
    bool trigB = b->getUserIndex2() >= 0 && colliders[b->getUserIndex2()].desc.isTrigger;
    if (trigA && trigB) return false;
    if (a->getUserIndex2() < 0 && A.solids.empty()) return false;
    if (b->getUserIndex2() < 0 && B.solids.empty()) return false;
    // Overlaps between two pieces of level geometry are never of interest.
    return A.desc.type != BodyType::Static || B.desc.type != BodyType::Static;
  }

  // Drops an object's cached pairs (and their contacts) so the broadphase
  // asks the filter again.
  void CleanPairs(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    world->getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
    world->getPairCache()->removeOverlappingPairsContainingProxy(o->getBroadphaseHandle(), &dispatcher);
  }
  void CleanAllPairs() {
    for (auto& b : bodies) {
      if (!b.alive) continue;
      if (b.rb) CleanPairs(b.rb.get());
      for (uint32_t c : b.colliders)
        if (colliders[c].own) CleanPairs(colliders[c].own.get());
    }
  }

  // ---- poses
  btTransform ComTransform(const BodySlot& b) const {
    return btTransform(btQuaternion::getIdentity(), ToBt(b.desc.centerOfMass));
  }
  btTransform OriginPose(const BodySlot& b) const {
    if (b.rb) return b.rb->getWorldTransform() * ComTransform(b).inverse();
    return b.pose;
  }
  btTransform LocalPose(const ColliderSlot& c) const { return MakeTransform(c.desc.center, c.desc.rotation); }

  void SyncOwnObjects(BodySlot& b) {
    btTransform origin = OriginPose(b);
    for (uint32_t ci : b.colliders) {
      ColliderSlot& c = colliders[ci];
      if (!c.own) continue;
      c.own->setWorldTransform(origin * LocalPose(c));
      c.own->setInterpolationWorldTransform(c.own->getWorldTransform());
      world->updateSingleAabb(c.own.get());
    }
  }

  // ---- shapes
  btCollisionShape* MakeShape(ColliderSlot& c) {
    const ColliderDesc& d = c.desc;
    switch (d.shape) {
      case ShapeType::Box:
        c.ownedShape = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
        break;
      case ShapeType::Sphere:
        c.ownedShape = std::make_unique<btSphereShape>(d.radius);
        break;
      case ShapeType::Capsule: {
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
        ++m->users;
        return m->shape.get();
      }
    }
    return c.ownedShape.get();
  }

  // Rebuilds the rigid body of a moving body after its solid colliders changed.
  void RebuildRigidBody(BodySlot& b, uint32_t slot) {
    btTransform origin = OriginPose(b);
    bool inWorld = b.rb && b.rb->isInWorld();
    if (inWorld) world->removeRigidBody(b.rb.get());
    b.solids.clear();
    for (uint32_t ci : b.colliders)
      if (!colliders[ci].desc.isTrigger) b.solids.push_back(ci);

    btCollisionShape* shape = nullptr;
    bool hasCom = !(b.desc.centerOfMass == Vec3{});
    b.compound.reset();
    if (b.solids.size() == 1 && !hasCom &&
        IsIdentityPose(colliders[b.solids[0]].desc.center, colliders[b.solids[0]].desc.rotation)) {
      shape = colliders[b.solids[0]].shape;
    } else if (!b.solids.empty()) {
      b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
      btTransform toCom = ComTransform(b).inverse();
      for (uint32_t ci : b.solids) b.compound->addChildShape(toCom * LocalPose(colliders[ci]), colliders[ci].shape);
      shape = b.compound.get();
    } else {
      if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
      shape = b.placeholder.get();
    }

    bool dynamic = b.desc.type == BodyType::Dynamic;
    float mass = dynamic ? std::max(b.desc.mass, 1e-4f) : 0.f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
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
    b.rb->updateInertiaTensor();
    world->addRigidBody(b.rb.get(), 1, -1);
    if (!b.desc.useGravity) {
      b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.rb->setGravity(btVector3(0, 0, 0));
    }
  }

  void DestroyColliderSlot(uint32_t ci) {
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

  void ReleaseMesh(uint32_t mi) {
    MeshSlot& m = meshes[mi];
    m.shape.reset();
    m.array.reset();
    m.vertices.clear();
    m.indices.clear();
    m.materials.clear();
    ++m.gen;
    freeMeshes.push_back(mi);
  }

  void DestroyBodySlot(uint32_t bi) {
    BodySlot& b = bodies[bi];
    if (b.rb) {
      world->removeRigidBody(b.rb.get());
      b.rb.reset();
    }
    for (uint32_t ci : b.colliders) DestroyColliderSlot(ci);
    b.colliders.clear();
    b.solids.clear();
    b.compound.reset();
    b.placeholder.reset();
    b.alive = false;
    ++b.gen;
    freeBodies.push_back(bi);
    --liveBodies;
  }

  void DropPairsOf(uint32_t collider) {
    auto involves = [&](uint64_t key) {
      return static_cast<uint32_t>(key >> 32) == collider || static_cast<uint32_t>(key) == collider;
    };
    touching.erase(std::remove_if(touching.begin(), touching.end(), [&](const Touch& t) { return involves(t.key); }),
                   touching.end());
    overlapping.erase(
        std::remove_if(overlapping.begin(), overlapping.end(), [&](const Overlap& o) { return involves(o.key); }),
        overlapping.end());
  }

  void BuildEvents() {
    collisionEvents.clear();
    triggerEvents.clear();
    nowTouching.clear();
    nowOverlapping.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int count = m->getNumContacts();
      if (count == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      uint32_t c0 = ResolveCollider(o0, m->getContactPoint(0).m_index0);
      uint32_t c1 = ResolveCollider(o1, m->getContactPoint(0).m_index1);
      if (c0 == kNone || c1 == kNone) continue;
      bool t0 = colliders[c0].desc.isTrigger, t1 = colliders[c1].desc.isTrigger;
      if (t0 || t1) {
        bool inside = false;
        for (int p = 0; p < count && !inside; ++p) inside = m->getContactPoint(p).getDistance() <= 0;
        if (!inside) continue;
        uint32_t trig = t0 ? c0 : c1, other = t0 ? c1 : c0;
        Overlap o;
        o.e.trigger = ColliderIdOf(trig);
        o.e.other = ColliderIdOf(other);
        o.key = (uint64_t(o.e.trigger.value) << 32) | o.e.other.value;
        o.e.triggerBody = BodyIdOf(colliders[trig].body);
        o.e.otherBody = BodyIdOf(colliders[other].body);
        o.e.triggerUserData = colliders[trig].desc.userData;
        o.e.otherUserData = colliders[other].desc.userData;
        nowOverlapping.push_back(o);
        continue;
      }
      Touch t;
      CollisionEvent& e = t.e;
      e.colliderA = ColliderIdOf(c0);
      e.colliderB = ColliderIdOf(c1);
      uint32_t lo = std::min(e.colliderA.value, e.colliderB.value), hi = std::max(e.colliderA.value, e.colliderB.value);
      t.key = (uint64_t(lo) << 32) | hi;
      // A resting contact hovers around zero separation; once touching, a
      // pair stays so until it opens by more than kReleaseDistance, so one
      // landing is one enter.
      float reach = WasTouching(t.key) ? kReleaseDistance : kTouchDistance;
      bool touch = false;
      btVector3 impulse(0, 0, 0);
      for (int p = 0; p < count; ++p) {
        const btManifoldPoint& pt = m->getContactPoint(p);
        if (pt.getDistance() > reach && pt.getAppliedImpulse() <= 0) continue;
        touch = true;
        impulse += pt.m_normalWorldOnB * pt.getAppliedImpulse();
        if (e.contactCount < 4) {
          ContactPoint& cp = e.contacts[e.contactCount++];
          cp.point = FromBt(pt.getPositionWorldOnB());
          cp.normal = FromBt(pt.m_normalWorldOnB);
          cp.separation = pt.getDistance();
          cp.impulse = pt.getAppliedImpulse();
        }
      }
      if (!touch) continue;
      e.bodyA = BodyIdOf(colliders[c0].body);
      e.bodyB = BodyIdOf(colliders[c1].body);
      e.userDataA = bodies[colliders[c0].body].desc.userData;
      e.userDataB = bodies[colliders[c1].body].desc.userData;
      e.impulse = FromBt(impulse);
      btVector3 at = ToBt(e.contacts[0].point);
      // Relative velocity before the solver acted: how hard the bodies met.
      auto pointVel = [&](const btCollisionObject* o) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        if (!rb) return btVector3(0, 0, 0);
        const BodySlot& b = bodies[static_cast<uint32_t>(o->getUserIndex())];
        return b.preLinear + b.preAngular.cross(at - rb->getCenterOfMassPosition());
      };
      e.relativeVelocity = FromBt(pointVel(o0) - pointVel(o1));
      nowTouching.push_back(t);
    }
    std::stable_sort(nowTouching.begin(), nowTouching.end(), [](const Touch& a, const Touch& b) { return a.key < b.key; });
    // Several manifolds of one pair (compound shapes): fold into the first.
    size_t w = 0;
    for (size_t r = 0; r < nowTouching.size(); ++r) {
      if (w > 0 && nowTouching[w - 1].key == nowTouching[r].key) {
        CollisionEvent& f = nowTouching[w - 1].e;
        const CollisionEvent& g = nowTouching[r].e;
        f.impulse += (f.colliderA == g.colliderA) ? g.impulse : -g.impulse;
      } else {
        nowTouching[w++] = nowTouching[r];
      }
    }
    nowTouching.resize(w);
    std::stable_sort(nowOverlapping.begin(), nowOverlapping.end(),
                     [](const Overlap& a, const Overlap& b) { return a.key < b.key; });
    nowOverlapping.erase(std::unique(nowOverlapping.begin(), nowOverlapping.end(),
                                     [](const Overlap& a, const Overlap& b) { return a.key == b.key; }),
                         nowOverlapping.end());

    // Enters: now but not before; exits: before but not now. Key order.
    auto diff = [](const auto& a, const auto& b, auto&& emit) {
      size_t j = 0;
      for (const auto& x : a) {
        while (j < b.size() && b[j].key < x.key) ++j;
        if (j == b.size() || b[j].key != x.key) emit(x.e);
      }
    };
    diff(nowTouching, touching, [&](CollisionEvent e) {
      e.kind = CollisionEvent::Kind::Enter;
      collisionEvents.push_back(e);
    });
    diff(touching, nowTouching, [&](CollisionEvent e) {
      e.kind = CollisionEvent::Kind::Exit;
      e.impulse = {};
      e.contactCount = 0;
      collisionEvents.push_back(e);
    });
    diff(nowOverlapping, overlapping, [&](TriggerEvent e) {
      e.kind = TriggerEvent::Kind::Enter;
      triggerEvents.push_back(e);
    });
    diff(overlapping, nowOverlapping, [&](TriggerEvent e) {
      e.kind = TriggerEvent::Kind::Exit;
      triggerEvents.push_back(e);
    });
    touching.swap(nowTouching);
    overlapping.swap(nowOverlapping);
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
  Impl& I = *impl_;
  // Triggers riding on moving bodies follow them before contacts are sought.
  for (auto& b : I.bodies) {
    if (!b.alive || !b.rb) continue;
    b.preLinear = b.rb->getLinearVelocity();
    b.preAngular = b.rb->getAngularVelocity();
    bool hasOwn = false;
    for (uint32_t c : b.colliders) hasOwn |= static_cast<bool>(I.colliders[c].own);
    if (hasOwn) I.SyncOwnObjects(b);
  }
  I.world->stepSimulation(dt, 0, dt);
  I.BuildEvents();
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }
void PhysicsWorld::SetGravity(const Vec3& g) { impl_->world->setGravity(ToBt(g)); }
void PhysicsWorld::SetSolverIterations(int n) { impl_->world->getSolverInfo().m_numIterations = std::max(1, n); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  CS_ASSERT(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount, "layer out of range");
  Impl& I = *impl_;
  bool was = I.layerMatrix[a] & (1u << b);
  if (collide) {
    I.layerMatrix[a] |= 1u << b;
    I.layerMatrix[b] |= 1u << a;
  } else {
    I.layerMatrix[a] &= ~(1u << b);
    I.layerMatrix[b] &= ~(1u << a);
  }
  if (was != collide) {
    I.CleanAllPairs();  // cached pairs were filtered under the old rule
    // Resting bodies must notice that their support may be gone.
    for (auto& body : I.bodies)
      if (body.alive && body.rb && (body.desc.layer == a || body.desc.layer == b)) body.rb->activate(true);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return impl_->layerMatrix[a] & (1u << b);
}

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
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  m.array = std::make_unique<btTriangleIndexVertexArray>();
  m.array->addIndexedMesh(part, PHY_INTEGER);
  m.shape = std::make_unique<btBvhTriangleMeshShape>(m.array.get(), false);
  return MeshId{Encode(mi, m.gen)};
}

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
  if (desc.type != BodyType::Static) I.RebuildRigidBody(b, bi);
  return I.BodyIdOf(bi);
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& I = *impl_;
  Impl::BodySlot* b = I.Body(id);
  if (!b) return;
  uint32_t bi = IndexOf(id.value);
  for (uint32_t c : b->colliders) {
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
  uint32_t ci = Impl::Allocate(I.colliders, I.freeColliders);
  auto& c = I.colliders[ci];
  c.desc = desc;
  c.desc.rotation = desc.rotation.normalized();
  c.body = bi;
  c.shape = I.MakeShape(c);
  auto& b = I.bodies[bi];  // after MakeShape: slots may not move, but keep it simple
  b.colliders.push_back(ci);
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

Aabb PhysicsWorld::Bounds(ColliderId id) const {
  const Impl& I = *impl_;
  auto* c = I.Collider(id);
  if (!c) return {};
  btTransform t = I.OriginPose(I.bodies[c->body]) * I.LocalPose(*c);
  btVector3 lo, hi;
  c->shape->getAabb(t, lo, hi);
  return {FromBt(lo), FromBt(hi)};
}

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

void PhysicsWorld::SetPose(BodyId id, const Vec3& position, const Quat& rotation) {
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b) return;
  btTransform origin = MakeTransform(position, rotation);
  b->pose = origin;
  if (b->desc.type == BodyType::Static) I.grid.dirty = true;
  if (b->rb) {
    b->rb->setWorldTransform(origin * I.ComTransform(*b));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    I.world->updateSingleAabb(b->rb.get());
    b->rb->activate(true);
  }
  I.SyncOwnObjects(*b);
}

void PhysicsWorld::MoveKinematic(BodyId id, const Vec3& position, const Quat& rotation) {
  Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b || b->desc.type != BodyType::Kinematic) return;
  b->rb->setWorldTransform(MakeTransform(position, rotation) * I.ComTransform(*b));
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
  if (v.sqrLength() > 0) b->rb->activate();
}
void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& w) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  b->rb->setAngularVelocity(ToBt(w));
  if (w.sqrLength() > 0) b->rb->activate();
}
Vec3 PhysicsWorld::PointVelocity(BodyId id, const Vec3& p) const {
  auto* b = impl_->Body(id);
  if (!b || !b->rb) return {};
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
  I.RebuildRigidBody(*b, IndexOf(id.value));
}
Vec3 PhysicsWorld::InertiaTensor(BodyId id) const {
  auto* b = impl_->Body(id);
  if (!b || !b->rb || b->desc.type != BodyType::Dynamic) return {};
  btVector3 inv = b->rb->getInvInertiaDiagLocal();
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
    I.CleanPairs(b->rb.get());
    b->rb->activate(true);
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
  if (b && b->rb) b->rb->activate(true);
}

Aabb PhysicsWorld::Bounds(BodyId id) const {
  const Impl& I = *impl_;
  auto* b = I.Body(id);
  if (!b) return {};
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
  if (f.sqrLength() > 0) rb->activate();
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& f, const Vec3& p, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  btRigidBody* rb = b->rb.get();
  btVector3 rel = ToBt(p) - rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb->applyForce(ToBt(f), rel); break;
    case ForceMode::Impulse: rb->applyImpulse(ToBt(f), rel); break;
    case ForceMode::Acceleration: rb->applyForce(ToBt(f * b->desc.mass), rel); break;
    case ForceMode::VelocityChange: rb->applyImpulse(ToBt(f * b->desc.mass), rel); break;
  }
  if (f.sqrLength() > 0) rb->activate();
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& t, ForceMode mode) {
  auto* b = impl_->Body(id);
  if (!b || b->desc.type != BodyType::Dynamic) return;
  btRigidBody* rb = b->rb.get();
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::Acceleration: rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * ToBt(t)); break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + ToBt(t)); break;
  }
  if (t.sqrLength() > 0) rb->activate();
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit* hit,
                           uint32_t layerMask, QueryTriggers triggers, BodyId ignore) const {
  const Impl& I = *impl_;
  Vec3 dir = direction.normalized();
  if (dir.sqrLength() == 0 || !(maxDistance > 0)) return false;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  int ignoreSlot = I.Body(ignore) ? static_cast<int>(IndexOf(ignore.value)) : -1;
  float gridBest = maxDistance;
  int gridHit = I.GridRay(origin, dir, maxDistance, &gridBest, layerMask, ignoreSlot);
  Impl::RayCallback cb(from, to, &I, layerMask, triggers == QueryTriggers::Collide, ignoreSlot);
  if (gridHit >= 0) cb.m_closestHitFraction = gridBest / maxDistance;  // Bullet reports only nearer hits
  if (I.rayCountsDirty) I.RecountRayObjects();
  int others = I.raySolids - (ignoreSlot >= 0 ? I.SolidObjectsOf(static_cast<uint32_t>(ignoreSlot)) : 0) +
               (triggers == QueryTriggers::Collide ? I.rayTriggers : 0);
  if (others > 0) I.world->rayTest(from, to, cb);
  if (!cb.bestObject && !cb.m_collisionObject && gridHit < 0) return false;
  if (gridHit >= 0 && !cb.bestObject && !cb.m_collisionObject) {
    if (hit) {
      const Impl::GridTriangle& g = I.grid.tris[gridHit];
      hit->point = origin + dir * gridBest;
      hit->normal = Vec3::Dot(g.normal, dir) > 0 ? -g.normal : g.normal;
      hit->distance = gridBest;
      hit->collider = I.ColliderIdOf(g.collider);
      hit->body = I.BodyIdOf(I.colliders[g.collider].body);
      hit->triangle = g.index;
      hit->material = g.material;
    }
    return true;
  }
  const btCollisionObject* o = cb.bestObject ? cb.bestObject : cb.m_collisionObject;
  if (!o) return false;
  if (hit) {
    if (cb.bestObject) {
      uint32_t ci = I.ResolveCollider(o, cb.bestChild);
      btScalar t = cb.m_closestHitFraction;
      hit->point = FromBt(from.lerp(to, t));
      hit->normal = FromBt(cb.bestNormal.normalized());
      hit->distance = t * maxDistance;
      hit->body = I.BodyIdOf(static_cast<uint32_t>(o->getUserIndex()));
      hit->collider = ci == kNone ? ColliderId{} : I.ColliderIdOf(ci);
      hit->triangle = -1;
      hit->material = ci == kNone ? 0 : I.colliders[ci].desc.material;
      return true;
    }
    bool mesh = o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
    // Compound children report their index as the "triangle" with no part.
    int child = (!mesh && cb.shapePart == -1) ? cb.triangle : -1;
    uint32_t ci = I.ResolveCollider(o, child);
    hit->point = FromBt(cb.m_hitPointWorld);
    hit->normal = FromBt(cb.m_hitNormalWorld.normalized());
    hit->distance = cb.m_closestHitFraction * maxDistance;
    hit->body = I.BodyIdOf(static_cast<uint32_t>(o->getUserIndex()));
    hit->collider = ci == kNone ? ColliderId{} : I.ColliderIdOf(ci);
    hit->triangle = mesh ? cb.triangle : -1;
    hit->material = ci == kNone ? 0 : I.colliders[ci].desc.material;
    if (mesh && ci != kNone && I.colliders[ci].meshSlot != kNone) {
      const auto& m = I.meshes[I.colliders[ci].meshSlot];
      if (cb.triangle >= 0 && static_cast<size_t>(cb.triangle) < m.materials.size())
        hit->material = m.materials[cb.triangle];
    }
  }
  return true;
}

const std::vector<CollisionEvent>& PhysicsWorld::collisionEvents() const { return impl_->collisionEvents; }
const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const { return impl_->triggerEvents; }

void PhysicsWorld::DispatchEvents(ContactListener& l) const {
  for (const auto& e : impl_->collisionEvents) {
    if (e.kind == CollisionEvent::Kind::Enter)
      l.OnCollisionEnter(e);
    else
      l.OnCollisionExit(e);
  }
  for (const auto& e : impl_->triggerEvents) {
    if (e.kind == TriggerEvent::Kind::Enter)
      l.OnTriggerEnter(e);
    else
      l.OnTriggerExit(e);
  }
}

int PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

}  // namespace engine

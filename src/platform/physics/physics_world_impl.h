// The physics world's private state, shared by its source files (bodies and colliders, queries,
// contacts). Only the physics library includes it: it pulls in Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/error.h"
#include "platform/physics/physics_world.h"

namespace engine {
namespace physics_detail {

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kNone = 0xFFFFFFFFu;
// A pair counts as touching once the solver pushed or the shapes meet; points
// that only sit inside Bullet's contact margin are not a collision yet.
constexpr float kTouchDistance = 0.001f;
constexpr float kReleaseDistance = 0.02f;

inline uint32_t Encode(uint32_t index, uint32_t gen) { return ((gen & 0xFFFu) << kIndexBits) | (index + 1); }
inline uint32_t IndexOf(uint32_t value) { return (value & kIndexMask) - 1; }
inline uint32_t GenOf(uint32_t value) { return value >> kIndexBits; }

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakeTransform(const Vec3& p, const Quat& q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

inline bool IsIdentityPose(const Vec3& p, const Quat& q) {
  return p == Vec3{} && q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

// Bullet's world, except that a body asleep is not moved ahead at each step: its velocity is
// zero while it sleeps, so damping and prediction would only restate its pose (a loose cone
// left by the road cost as much there as one in play).
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Dynamic bodies in the world (held-out props are not; kinematic ones, massless, neither).
  btAlignedObjectArray<btRigidBody*>& dynamicBodies() { return m_nonStaticRigidBodies; }

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  // Without continuous collision Bullet still predicts every body's pose here only to drop it.
  void createPredictiveContacts(btScalar dt) override;
};

// A triangle mesh of level geometry. Its world box is asked for by every pair it takes part in,
// every step (a car's body against the handful of road pieces under it), from the same pose:
// the last answer is kept for that pose.
ATTRIBUTE_ALIGNED16(class) LevelMeshShape : public btBvhTriangleMeshShape {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();
  using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;

 private:
  mutable btTransform boxPose_;
  mutable btVector3 boxMin_, boxMax_;
  mutable btScalar boxMargin_ = -1;  // < 0: nothing kept yet
};

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl {
  struct MeshSlot {
    uint32_t gen = 0;
    bool alive = false;      // the id is valid
    int users = 0;           // colliders referencing it
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<uint32_t> materials;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<LevelMeshShape> shape;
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
    btDbvtNode* held = nullptr;  // in `heldTree` while asleep out of Bullet's world
  };

  // Static triangle meshes (level geometry) answer rays from a uniform grid
  // over the ground plane: a wheel's short ray then meets a handful of
  // triangles instead of walking several BVHs through Bullet.
  struct GridTriangle {
    Vec3 v0, e1, e2, normal;
    uint32_t collider;  // slot
    int index;          // triangle index in its mesh
    uint32_t material;
    // m, world box, grown by a hair: a ray whose segment's box misses it cannot hit the triangle
    // (a cell holds some twenty-odd triangles of road, kerb and verge; a wheel's ray meets one).
    Vec3 lo, hi;
  };
  struct TriangleGrid {
    static constexpr float kCell = 4.f;
    std::vector<GridTriangle> tris;
    // The cells as one sorted table: a track's tens of thousands of cells would otherwise cost
    // a hash node and a growing vector each when a race loads. Cell i's triangles are
    // ids[offsets[i] .. offsets[i + 1]), in ascending id.
    std::vector<uint64_t> keys;      // sorted
    std::vector<uint32_t> offsets;   // keys.size() + 1 entries
    std::vector<uint32_t> ids;
    std::vector<uint32_t> stamp;
    uint32_t stampNow = 0;
    bool dirty = false;
    static int64_t Cell(float v) { return static_cast<int64_t>(std::floor(v / kCell)); }
    static uint64_t Key(int64_t x, int64_t z) { return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
    struct Span {
      const uint32_t* begin = nullptr;
      const uint32_t* end = nullptr;
    };
    // The cells last looked up: a car's four wheel rays, step after step, ask for the same one
    // or two, and a search among tens of thousands of cells misses the cache each time.
    struct Recent {
      bool known = false;  // every key is some cell's (~0 is the one at (-1, -1))
      uint64_t key = 0;
      Span cell;  // empty: no triangle there
    };
    Recent recent[8];
    Span Find(int64_t x, int64_t z) {
      const uint64_t key = Key(x, z);
      Recent& r = recent[(static_cast<uint64_t>(x) * 3 + static_cast<uint64_t>(z)) & 7];
      if (!r.known || r.key != key) {
        auto it = std::lower_bound(keys.begin(), keys.end(), key);
        r.known = true;
        r.key = key;
        r.cell = {};
        if (it != keys.end() && *it == key) {
          const size_t i = static_cast<size_t>(it - keys.begin());
          r.cell = {ids.data() + offsets[i], ids.data() + offsets[i + 1]};
        }
      }
      return r.cell;
    }
  };
  mutable TriangleGrid grid;

  // How many collision objects a ray could meet outside the grid. When the
  // only candidates are the ignored body (a car's own chassis), Bullet's
  // broadphase walk is skipped.
  mutable bool rayCountsDirty = true;
  mutable int raySolids = 0, rayTriggers = 0;
  // The collision objects a ray may meet outside the grid, so a ray that passes clear of all
  // of their boxes skips Bullet's broadphase walk (a wheel's ray among loose cones).
  struct RayCandidate {
    const btCollisionObject* object;
    uint32_t body;  // slot
    bool trigger;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // m, world box when sorted (awake ones only)
  };
  mutable std::vector<RayCandidate> rayCandidates;
  // The candidates awake when last sorted: each is tried where it is now. The rest rest in
  // Bullet's broadphase tree, which answers for them by their boxes there, so a wheel's ray
  // costs nothing more with a hundred cones asleep by the road. Only a step or a wake from
  // here changes who is awake.
  mutable std::vector<RayCandidate> rayAwake;
  mutable int rayAsleep = 0;
  mutable bool rayAwakeDirty = true;
  void SortRayCandidates() const;
  // Wakes a body, noting that the awake candidates must be sorted again.
  void Wake(btRigidBody* rb, bool force = false) {
    if (BodySlot& b = bodies[static_cast<uint32_t>(rb->getUserIndex())]; b.held) PutBack(b);
    if (!rb->isActive()) rayAwakeDirty = true;
    rb->activate(force);
  }
  // True when a segment from `o` along unit `dir` for `length` m may touch a candidate.
  // kRayMeetsNone, kRayMeetsAwake (only awake candidates, listed in `rayMet`: tried directly, a
  // chase camera's ray out of its own car needs no walk of Bullet's tree) or kRayMeetsResting.
  enum RayMeets { kRayMeetsNone, kRayMeetsAwake, kRayMeetsResting };
  RayMeets RayMayMeetOthers(const Vec3& o, const Vec3& dir, float length, bool triggers, int ignoreSlot) const;
  mutable std::vector<const btCollisionObject*> rayMet;
  // A segment from `o` along unit `dir` for `length` m, its boxes grown by `slack` m.
  struct RaySegment {
    Vec3 o, dir;
    float length, slack;
  };
  // Whether a ray candidate at rest (not `ignoreSlot`'s; a trigger only with `triggers`) has a
  // broadphase box touching lo..hi (m, world) and, given `along`, met by that segment too.
  bool RestingCandidateWithin(const btVector3& lo, const btVector3& hi, bool triggers, int ignoreSlot,
                              const RaySegment* along) const;
  // Whether `o` is one of the ray candidates (see RecountRayObjects), and whether a trigger.
  bool IsRayCandidate(const btCollisionObject* o, bool* trigger) const;
  int SolidObjectsOf(uint32_t bi) const;
  void RecountRayObjects() const;
  // How many objects outside the grid a ray ignoring `ignoreSlot` could meet.
  int RayOthers(int ignoreSlot, bool triggers) const;
  // False when anything but the grid (an awake or resting candidate, a held prop) has a box
  // touching lo..hi (m, world): a ray inside it can then meet only grid triangles.
  bool OnlyGridWithin(const btVector3& lo, const btVector3& hi, bool triggers, int ignoreSlot) const;
  // A hit on grid triangle `id` at `distance` m along unit `dir` from `origin`.
  void FillGridHit(int id, const Vec3& origin, const Vec3& dir, float distance, RayHit* hit) const;

  bool InGrid(const ColliderSlot& c) const {
    return c.desc.shape == ShapeType::Mesh && !c.desc.isTrigger && c.body != kNone &&
           bodies[c.body].desc.type == BodyType::Static;
  }

  void RebuildGrid() const;
  // The cells a triangle's box covers, inclusive.
  struct CellRange {
    int64_t x0, x1, z0, z1;
  };
  // Fills the grid's cell table from each triangle's cells (`pairs` = their total).
  void FillCells(const std::vector<CellRange>& ranges, size_t pairs) const;

  // Closest grid triangle along the ray within [0, best); returns its index or -1.
  int GridRay(const Vec3& o, const Vec3& dir, float maxDist, float* best, uint32_t mask, int ignoreSlot) const;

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
  struct RayCallback;

  // Bullet's default pools hold 4,096 manifolds and 4,096 algorithms (some 4 MB, all touched
  // when made); a race with a field of loose cones uses a few hundred of each, and beyond the
  // pools Bullet takes from the heap.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;  // manifolds, ~0.9 KB each
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;  // pair and per-triangle algorithms
    return info;
  }
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<DynamicsWorld> world;
  Filter filter;

  std::vector<BodySlot> bodies;
  std::vector<ColliderSlot> colliders;
  std::vector<MeshSlot> meshes;
  std::vector<uint32_t> freeBodies, freeColliders, freeMeshes;
  std::vector<uint32_t> kinematicBodies;  // slots, in creation order
  // Calls `f(BodySlot&)` for every body that can move: the dynamic ones in the world, then the
  // kinematic ones.
  template <class F>
  void ForEachMoving(F&& f) {
    auto& list = world->dynamicBodies();
    for (int i = 0; i < list.size(); ++i) f(bodies[static_cast<uint32_t>(list[i]->getUserIndex())]);
    for (uint32_t k : kinematicBodies) f(bodies[k]);
  }
  uint32_t layerMatrix[kLayerCount];
  int liveBodies = 0;

  // Pairs touching or overlapping after the last step, keyed by collider
  // ids, so the next step can tell enter from stay and find exits.
  // Kept sorted by key; rebuilt every step into the spare vectors, which
  // keep their capacity (no allocation per step with hundreds of contacts).
  // `touching` is updated in place: a pair neither side of which moved is only stamped as kept,
  // so a step with a hundred cones asleep on the road copies none of their events.
  struct Touch {
    uint64_t key;
    CollisionEvent e;       // the event to report on exit
    uint32_t keptStep = 0;  // the step (touchStep) that found it unchanged
    // Back from a held-out prop: no manifold holds it until a side moves, so it is kept
    // until then and through the step that woke it.
    bool returned = false;
  };
  uint32_t touchStep = 0;
  struct Overlap {
    uint64_t key;
    TriggerEvent e;
  };
  std::vector<Touch> touching, nowTouching, sortedTouching;
  // The keys of `touching`, in step with it: a pair asleep is looked up every step, and a
  // search over bare keys stays in cache where one over the events (~200 bytes each) does not.
  std::vector<uint64_t> touchingKeys;
  void RefreshTouchingKeys() {
    touchingKeys.resize(touching.size());
    for (size_t i = 0; i < touching.size(); ++i) touchingKeys[i] = touching[i].key;
  }
  // Index of `key` in `touching`, or -1.
  ptrdiff_t TouchingIndex(uint64_t key) const {
    auto it = std::lower_bound(touchingKeys.begin(), touchingKeys.end(), key);
    return it != touchingKeys.end() && *it == key ? it - touchingKeys.begin() : -1;
  }
  std::vector<std::pair<uint64_t, uint32_t>> touchOrder;  // key, index in nowTouching
  std::vector<Overlap> overlapping, nowOverlapping;
  bool WasTouching(uint64_t key) const;
  std::vector<CollisionEvent> collisionEvents;
  std::vector<TriggerEvent> triggerEvents;
  Impl();
  ~Impl();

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
  static void Tag(btCollisionObject* o, uint32_t body, uint32_t collider);
  // The collider a manifold side or a ray hit belongs to. `child` is the
  // compound child index Bullet reports, or -1.
  uint32_t ResolveCollider(const btCollisionObject* o, int child) const;
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;

  // Drops an object's cached pairs (and their contacts) so the broadphase
  // asks the filter again.
  void CleanPairs(btCollisionObject* o);
  void CleanAllPairs();

  // ---- poses
  btTransform ComTransform(const BodySlot& b) const;
  btTransform OriginPose(const BodySlot& b) const;
  btTransform LocalPose(const ColliderSlot& c) const { return MakeTransform(c.desc.center, c.desc.rotation); }

  void SyncOwnObjects(BodySlot& b);

  // ---- shapes
  btCollisionShape* MakeShape(ColliderSlot& c);

  // Rebuilds the rigid body of a moving body after its solid colliders changed.
  void RebuildRigidBody(BodySlot& b, uint32_t slot);
  void DestroyColliderSlot(uint32_t ci);

  void ReleaseMesh(uint32_t mi);
  void DestroyBodySlot(uint32_t bi);

  void DropPairsOf(uint32_t collider);

  void BuildEvents();

  // ---- resting props held out of Bullet's world
  // A loose dynamic body that fell asleep is taken out of Bullet's world, where its island, its
  // pairs and its manifolds were walked every step for nothing. It waits in `heldTree` by its
  // box, its touching pairs and overlaps set aside, and goes back (still asleep, for Bullet to
  // wake as it would have) when an awake body's box reaches it, when the game moves, pushes or
  // changes it, or when a trigger on level geometry is moved or added. Rays meet it here.
  btDbvt heldTree;
  mutable btAlignedObjectArray<const btDbvtNode*> heldStack;
  int heldCount = 0;
  std::vector<Touch> heldTouches;
  std::vector<Overlap> heldOverlaps;
  struct Box {
    btVector3 lo, hi;
  };
  std::vector<Box> movers;        // scratch: where the awake bodies may reach this step
  std::vector<uint32_t> reached;  // scratch: held bodies to put back
  std::vector<uint32_t> comingBack;  // scratch: the bodies PutBack is bringing back, in order
  bool CanHold(const BodySlot& b) const;
  void FindMovers(float dt);
  void HoldSleepers(float dt);      // after a step and its events
  void PutBackReached(float dt);    // before a step
  void PutBack(BodySlot& b);  // and the held props touching it
  void PutBackOne(BodySlot& b);
  void PutBackAll();
  bool InvolvesBody(uint64_t key, uint32_t slot) const {
    return colliders[IndexOf(static_cast<uint32_t>(key >> 32))].body == slot ||
           colliders[IndexOf(static_cast<uint32_t>(key))].body == slot;
  }
  bool BodyAwake(uint32_t colliderId) const {
    const BodySlot& b = bodies[colliders[IndexOf(colliderId)].body];
    return b.rb && b.rb->isActive();
  }
  uint32_t SlotOf(const BodySlot& b) const { return static_cast<uint32_t>(&b - bodies.data()); }
};

}  // namespace engine

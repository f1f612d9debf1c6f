// Raycasts: the triangle grid over static meshes and closed-form hits on primitives.
#include "platform/physics/physics_world_impl.h"

namespace engine {

int PhysicsWorld::Impl::SolidObjectsOf(uint32_t bi) const {
  const BodySlot& b = bodies[bi];
  if (b.rb) return b.solids.empty() ? 0 : 1;
  int n = 0;
  for (uint32_t ci : b.colliders) n += !colliders[ci].desc.isTrigger && !InGrid(colliders[ci]);
  return n;
}

void PhysicsWorld::Impl::RecountRayObjects() const {
  raySolids = rayTriggers = 0;
  rayCandidates.clear();
  for (uint32_t bi = 0; bi < bodies.size(); ++bi) {
    const BodySlot& b = bodies[bi];
    if (!b.alive) continue;
    raySolids += SolidObjectsOf(bi);
    if (b.rb && !b.solids.empty()) rayCandidates.push_back({b.rb.get(), bi, false});
    for (uint32_t ci : b.colliders) {
      const ColliderSlot& c = colliders[ci];
      rayTriggers += c.desc.isTrigger;
      if (c.own && (c.desc.isTrigger || !InGrid(c))) rayCandidates.push_back({c.own.get(), bi, c.desc.isTrigger});
    }
  }
  rayCountsDirty = false;
  rayAwakeDirty = true;
}

bool PhysicsWorld::Impl::IsRayCandidate(const btCollisionObject* o, bool* trigger) const {
  const int bi = o->getUserIndex(), ci = o->getUserIndex2();
  if (bi < 0 || static_cast<size_t>(bi) >= bodies.size()) return false;
  const BodySlot& b = bodies[static_cast<uint32_t>(bi)];
  if (!b.alive) return false;
  if (ci < 0) {
    *trigger = false;
    return b.rb.get() == o && !b.solids.empty();
  }
  const ColliderSlot& c = colliders[static_cast<uint32_t>(ci)];
  *trigger = c.desc.isTrigger;
  return c.alive && c.own.get() == o && (c.desc.isTrigger || !InGrid(c));
}

void PhysicsWorld::Impl::SortRayCandidates() const {
  rayAwake.clear();
  rayAsleep = 0;
  for (const RayCandidate& k : rayCandidates) {
    if (bodies[k.body].held) continue;  // met through the held tree
    if (!k.object->isActive() && k.object->getBroadphaseHandle()) {
      ++rayAsleep;
      continue;
    }
    rayAwake.push_back(k);
    // Where it is now: nothing moves it until the next step, a teleport or a kinematic move,
    // each of which asks for this sort again.
    RayCandidate& a = rayAwake.back();
    a.object->getCollisionShape()->getAabb(a.object->getWorldTransform(), a.lo, a.hi);
  }
  rayAwakeDirty = false;
}

namespace {
// Whether the segment from `o` along `dir` for `length` m passes through the box grown by
// `slack` m.
bool SegmentMeetsBox(const Vec3& o, const Vec3& dir, float length, const btVector3& lo, const btVector3& hi,
                     float slack) {
  float t0 = 0, t1 = length;
  for (int a = 0; a < 3; ++a) {
    const float from = a == 0 ? o.x : a == 1 ? o.y : o.z;
    const float d = a == 0 ? dir.x : a == 1 ? dir.y : dir.z;
    const float mn = lo[a] - slack, mx = hi[a] + slack;
    if (std::fabs(d) < 1e-12f) {
      if (from < mn || from > mx) return false;
      continue;
    }
    float ta = (mn - from) / d, tb = (mx - from) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}
}  // namespace

PhysicsWorld::Impl::RayMeets PhysicsWorld::Impl::RayMayMeetOthers(const Vec3& o, const Vec3& dir, float length,
                                                                  bool triggers, int ignoreSlot) const {
  constexpr float kSlack = 1e-3f;      // m around each box: a ray grazing one still goes to Bullet
  constexpr float kRestSlack = 0.05f;  // m: a body falls asleep moving less than 1 m/s
  if (rayAwakeDirty) SortRayCandidates();
  rayMet.clear();
  // An awake object by where it is now: the broadphase's box lags a step behind a moving body.
  for (const RayCandidate& k : rayAwake) {
    if (static_cast<int>(k.body) == ignoreSlot || (k.trigger && !triggers)) continue;
    if (SegmentMeetsBox(o, dir, length, k.lo, k.hi, kSlack)) rayMet.push_back(k.object);
  }
  const RayMeets awake = rayMet.empty() ? kRayMeetsNone : kRayMeetsAwake;
  if (rayAsleep == 0) return awake;
  // One at rest by its broadphase box, kept with room for the last step's creep. The tree's
  // boxes hold the broadphase boxes, so asking it for the segment's box grown by the same room
  // finds every such object the segment may meet.
  const Vec3 end = o + dir * length;
  const btVector3 lo(std::min(o.x, end.x) - kRestSlack, std::min(o.y, end.y) - kRestSlack,
                     std::min(o.z, end.z) - kRestSlack);
  const btVector3 hi(std::max(o.x, end.x) + kRestSlack, std::max(o.y, end.y) + kRestSlack,
                     std::max(o.z, end.z) + kRestSlack);
  const RaySegment along{o, dir, length, kRestSlack};
  return RestingCandidateWithin(lo, hi, triggers, ignoreSlot, &along) ? kRayMeetsResting : awake;
}

bool PhysicsWorld::Impl::RestingCandidateWithin(const btVector3& lo, const btVector3& hi, bool triggers,
                                                int ignoreSlot, const RaySegment* along) const {
  struct Query : btBroadphaseAabbCallback {
    const Impl* impl;
    const RaySegment* along;
    bool triggers;
    int ignoreSlot;
    bool met = false;
    bool process(const btBroadphaseProxy* proxy) override {
      if (met) return false;
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (obj->isActive() || obj->getUserIndex() == ignoreSlot) return true;  // awake ones are tried by where they are
      bool trigger = false;
      if (!impl->IsRayCandidate(obj, &trigger) || (trigger && !triggers)) return true;
      met = !along ||
            SegmentMeetsBox(along->o, along->dir, along->length, proxy->m_aabbMin, proxy->m_aabbMax, along->slack);
      return !met;
    }
  } q;
  q.impl = this;
  q.along = along;
  q.triggers = triggers;
  q.ignoreSlot = ignoreSlot;
  const_cast<btDbvtBroadphase&>(broadphase).aabbTest(lo, hi, q);
  return q.met;
}

void PhysicsWorld::Impl::FillCells(const std::vector<CellRange>& ranges, size_t pairs) const {
  grid.ids.reserve(pairs);
  if (ranges.empty()) {
    grid.offsets.push_back(0);
    return;
  }
  int64_t x0 = ranges[0].x0, x1 = ranges[0].x1, z0 = ranges[0].z0, z1 = ranges[0].z1;
  for (const CellRange& r : ranges) {
    x0 = std::min(x0, r.x0);
    x1 = std::max(x1, r.x1);
    z0 = std::min(z0, r.z0);
    z1 = std::max(z1, r.z1);
  }
  const uint64_t nx = static_cast<uint64_t>(x1 - x0 + 1), nz = static_cast<uint64_t>(z1 - z0 + 1);
  if (nx * nz > std::max<uint64_t>(pairs * 4, uint64_t{1} << 20)) {
    // Pieces scattered far apart: a dense table of every cell between them would not pay.
    std::vector<std::pair<uint64_t, uint32_t>> entries;
    entries.reserve(pairs);
    for (uint32_t id = 0; id < ranges.size(); ++id) {
      const CellRange& r = ranges[id];
      for (int64_t x = r.x0; x <= r.x1; ++x)
        for (int64_t z = r.z0; z <= r.z1; ++z) entries.emplace_back(TriangleGrid::Key(x, z), id);
    }
    std::sort(entries.begin(), entries.end());
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i == 0 || entries[i].first != entries[i - 1].first) {
        grid.keys.push_back(entries[i].first);
        grid.offsets.push_back(static_cast<uint32_t>(i));
      }
      grid.ids.push_back(entries[i].second);
    }
    grid.offsets.push_back(static_cast<uint32_t>(entries.size()));
    return;
  }
  // A counting sort over the dense block of cells, in the keys' order: a key compares a
  // cell's x, then z, as unsigned 32-bit values, so the non-negative ones come first. Filled in
  // triangle order, each cell lists its triangles in ascending id.
  auto rank = [](int64_t v, int64_t lo, int64_t hi) {
    if (lo >= 0 || hi < 0) return static_cast<uint64_t>(v - lo);
    return static_cast<uint64_t>(v >= 0 ? v : hi + 1 + (v - lo));
  };
  std::vector<uint32_t> start(nx * nz + 1, 0);
  for (const CellRange& r : ranges)
    for (int64_t x = r.x0; x <= r.x1; ++x) {
      const uint64_t row = rank(x, x0, x1) * nz;
      for (int64_t z = r.z0; z <= r.z1; ++z) ++start[row + rank(z, z0, z1) + 1];
    }
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  grid.ids.resize(pairs);
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (uint32_t id = 0; id < ranges.size(); ++id) {
    const CellRange& r = ranges[id];
    for (int64_t x = r.x0; x <= r.x1; ++x) {
      const uint64_t row = rank(x, x0, x1) * nz;
      for (int64_t z = r.z0; z <= r.z1; ++z) grid.ids[next[row + rank(z, z0, z1)]++] = id;
    }
  }
  // Back from rank to cell, for the keys.
  auto unrank = [](uint64_t k, int64_t lo, int64_t hi) {
    if (lo >= 0 || hi < 0) return lo + static_cast<int64_t>(k);
    return static_cast<int64_t>(k) <= hi ? static_cast<int64_t>(k) : lo + (static_cast<int64_t>(k) - hi - 1);
  };
  for (uint64_t d = 0; d + 1 < start.size(); ++d) {
    if (start[d] == start[d + 1]) continue;
    grid.keys.push_back(TriangleGrid::Key(unrank(d / nz, x0, x1), unrank(d % nz, z0, z1)));
    grid.offsets.push_back(start[d]);
  }
  grid.offsets.push_back(static_cast<uint32_t>(pairs));
}

void PhysicsWorld::Impl::RebuildGrid() const {
  grid.tris.clear();
  grid.keys.clear();
  grid.offsets.clear();
  grid.ids.clear();
  for (auto& r : grid.recent) r = {};
  // Sized first: a track's few hundred thousand (cell, triangle) pairs, grown by doubling, cost
  // more in fresh pages than the sort that orders them.
  size_t triangles = 0;
  for (const ColliderSlot& c : colliders)
    if (c.alive && InGrid(c) && c.meshSlot != kNone) triangles += meshes[c.meshSlot].indices.size() / 3;
  grid.tris.reserve(triangles);
  std::vector<CellRange> ranges;
  ranges.reserve(triangles);
  size_t pairs = 0;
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
      constexpr float kHair = 1e-3f;  // m: far beyond what rounding in the hit test can reach
      GridTriangle g{a, b - a, d - a, Vec3::Cross(b - a, d - a).normalized(), ci, t,
                     static_cast<size_t>(t) < m.materials.size() ? m.materials[t] : c.desc.material,
                     Vec3{std::min({a.x, b.x, d.x}) - kHair, std::min({a.y, b.y, d.y}) - kHair, std::min({a.z, b.z, d.z}) - kHair},
                     Vec3{std::max({a.x, b.x, d.x}) + kHair, std::max({a.y, b.y, d.y}) + kHair, std::max({a.z, b.z, d.z}) + kHair}};
      grid.tris.push_back(g);
      const CellRange r{TriangleGrid::Cell(std::min({a.x, b.x, d.x})), TriangleGrid::Cell(std::max({a.x, b.x, d.x})),
                        TriangleGrid::Cell(std::min({a.z, b.z, d.z})), TriangleGrid::Cell(std::max({a.z, b.z, d.z}))};
      ranges.push_back(r);
      pairs += static_cast<size_t>((r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1));
    }
  }
  FillCells(ranges, pairs);
  grid.stamp.assign(grid.tris.size(), 0);
  grid.stampNow = 0;
  grid.dirty = false;
}

int PhysicsWorld::Impl::GridRay(const Vec3& o, const Vec3& dir, float maxDist, float* best, uint32_t mask, int ignoreSlot) const {
  if (grid.dirty) RebuildGrid();
  if (grid.tris.empty()) return -1;
  // The cells under the ray's ground track, walked below (2D DDA).
  float ex = o.x + dir.x * maxDist, ez = o.z + dir.z * maxDist;
  int64_t cx = TriangleGrid::Cell(o.x), cz = TriangleGrid::Cell(o.z);
  int64_t tx = TriangleGrid::Cell(ex), tz = TriangleGrid::Cell(ez);
  // A wheel's short ray mostly stays in one cell, which lists each triangle once: only a walk
  // over several needs the stamps that keep a triangle from being tried twice.
  const bool oneCell = cx == tx && cz == tz;
  if (!oneCell && ++grid.stampNow == 0) {
    std::fill(grid.stamp.begin(), grid.stamp.end(), 0);
    grid.stampNow = 1;
  }
  int hit = -1;
  const Vec3 end = o + dir * maxDist;
  const Vec3 segLo{std::min(o.x, end.x), std::min(o.y, end.y), std::min(o.z, end.z)};
  const Vec3 segHi{std::max(o.x, end.x), std::max(o.y, end.y), std::max(o.z, end.z)};
  auto testCell = [&](int64_t x, int64_t z) {
    const TriangleGrid::Span cell = grid.Find(x, z);
    for (const uint32_t* it = cell.begin; it != cell.end; ++it) {
      const uint32_t id = *it;
      if (!oneCell) {
        if (grid.stamp[id] == grid.stampNow) continue;
        grid.stamp[id] = grid.stampNow;
      }
      const GridTriangle& g = grid.tris[id];
      if (g.hi.x < segLo.x || g.lo.x > segHi.x || g.hi.z < segLo.z || g.lo.z > segHi.z || g.hi.y < segLo.y ||
          g.lo.y > segHi.y)
        continue;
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

// Rays against boxes, spheres and capsules are solved here in closed
// form: Bullet's convex ray test loses precision on large shapes (a ground
// slab), and wheels standing on one would flicker between hit and miss.
// Meshes go through Bullet's BVH, clipped by the best analytic hit so far.
struct PhysicsWorld::Impl::RayCallback : btCollisionWorld::ClosestRayResultCallback {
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
    return const_cast<RayCallback*>(this)->Consider(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  // Tries `o` in closed form where it can; true when Bullet must walk its shape.
  bool Consider(const btCollisionObject* o) {
    if (!Accept(o)) return false;
    auto* self = this;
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
  int others = I.RayOthers(ignoreSlot, triggers == QueryTriggers::Collide);
  Impl::RayMeets meets = others > 0 ? I.RayMayMeetOthers(origin, dir, gridHit >= 0 ? gridBest : maxDistance,
                                                         triggers == QueryTriggers::Collide, ignoreSlot)
                                     : Impl::kRayMeetsNone;
  if (meets == Impl::kRayMeetsAwake) {
    // What Bullet's walk would call for these, without the walk; a shape only Bullet can trace
    // (a moving mesh) sends the ray there after all.
    for (const btCollisionObject* o : I.rayMet)
      if (cb.Consider(o)) meets = Impl::kRayMeetsResting;
  }
  if (meets == Impl::kRayMeetsResting) I.world->rayTest(from, to, cb);
  if (I.heldCount > 0) {
    // Props held out of Bullet's world are all boxes, spheres and capsules: met here directly.
    struct Held : btDbvt::ICollide {
      const Impl* impl;
      Impl::RayCallback* cb;
      void Process(const btDbvtNode* n) override {
        const auto& b = impl->bodies[static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n->data))];
        cb->Consider(b.rb.get());
      }
    } held;
    held.impl = &I;
    held.cb = &cb;
    const btVector3 end = from.lerp(to, cb.m_closestHitFraction);
    btVector3 lo = from, hi = from;
    lo.setMin(end);
    hi.setMax(end);
    I.heldTree.collideTVNoStackAlloc(I.heldTree.m_root, btDbvtVolume::FromMM(lo, hi), I.heldStack, held);
  }
  if (!cb.bestObject && !cb.m_collisionObject && gridHit < 0) return false;
  if (gridHit >= 0 && !cb.bestObject && !cb.m_collisionObject) {
    if (hit) I.FillGridHit(gridHit, origin, dir, gridBest, hit);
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

}  // namespace engine

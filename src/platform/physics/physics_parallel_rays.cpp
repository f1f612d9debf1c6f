// Rays cast together: a car's four wheels look down side by side every step, and the search
// for bodies other than the ground is the same for all of them.
#include "platform/physics/physics_world_impl.h"

namespace engine {

int PhysicsWorld::Impl::RayOthers(int ignoreSlot, bool triggers) const {
  if (rayCountsDirty) RecountRayObjects();
  return raySolids - (ignoreSlot >= 0 ? SolidObjectsOf(static_cast<uint32_t>(ignoreSlot)) : 0) +
         (triggers ? rayTriggers : 0);
}

void PhysicsWorld::Impl::FillGridHit(int id, const Vec3& origin, const Vec3& dir, float distance,
                                     RayHit* hit) const {
  const GridTriangle& g = grid.tris[static_cast<uint32_t>(id)];
  hit->point = origin + dir * distance;
  hit->normal = Vec3::Dot(g.normal, dir) > 0 ? -g.normal : g.normal;
  hit->distance = distance;
  hit->collider = ColliderIdOf(g.collider);
  hit->body = BodyIdOf(colliders[g.collider].body);
  hit->triangle = g.index;
  hit->material = g.material;
}

namespace {
bool BoxesTouch(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
  return alo.x() <= bhi.x() && ahi.x() >= blo.x() && alo.y() <= bhi.y() && ahi.y() >= blo.y() &&
         alo.z() <= bhi.z() && ahi.z() >= blo.z();
}
}  // namespace

bool PhysicsWorld::Impl::OnlyGridWithin(const btVector3& lo, const btVector3& hi, bool triggers,
                                        int ignoreSlot) const {
  // The same candidates, by the same boxes, that a single ray tries (RayMayMeetOthers and the
  // held tree in Raycast); the caller's box holds every one of its rays with room to spare.
  if (RayOthers(ignoreSlot, triggers) > 0) {
    if (rayAwakeDirty) SortRayCandidates();
    for (const RayCandidate& k : rayAwake) {
      if (static_cast<int>(k.body) == ignoreSlot || (k.trigger && !triggers)) continue;
      if (BoxesTouch(lo, hi, k.lo, k.hi)) return false;
    }
    if (rayAsleep > 0 && RestingCandidateWithin(lo, hi, triggers, ignoreSlot, nullptr)) return false;
  }
  if (heldCount > 0) {
    struct Any : btDbvt::ICollide {
      bool met = false;
      void Process(const btDbvtNode*) override { met = true; }
    } any;
    heldTree.collideTVNoStackAlloc(heldTree.m_root, btDbvtVolume::FromMM(lo, hi), heldStack, any);
    if (any.met) return false;
  }
  return true;
}

void PhysicsWorld::RaycastParallel(const Vec3* origins, int count, const Vec3& direction, float maxDistance,
                                   RayHit* hits, bool* grounded, uint32_t layerMask, QueryTriggers triggers,
                                   BodyId ignore) const {
  if (count <= 0) return;
  const Impl& I = *impl_;
  const Vec3 dir = direction.normalized();
  const int ignoreSlot = I.Body(ignore) ? static_cast<int>(IndexOf(ignore.value)) : -1;
  bool gridOnly = dir.sqrLength() != 0 && maxDistance > 0;
  if (gridOnly) {
    // Far wider than the slack a single ray's own tests allow (5 cm at most) and than any
    // rounding of its end point.
    constexpr float kRoom = 0.1f;  // m
    btVector3 lo = ToBt(origins[0]), hi = lo;
    for (int i = 0; i < count; ++i) {
      const btVector3 a = ToBt(origins[i]), b = ToBt(origins[i] + dir * maxDistance);
      lo.setMin(a);
      lo.setMin(b);
      hi.setMax(a);
      hi.setMax(b);
    }
    lo -= btVector3(kRoom, kRoom, kRoom);
    hi += btVector3(kRoom, kRoom, kRoom);
    gridOnly = I.OnlyGridWithin(lo, hi, triggers == QueryTriggers::Collide, ignoreSlot);
  }
  if (!gridOnly) {
    for (int i = 0; i < count; ++i)
      grounded[i] = Raycast(origins[i], direction, maxDistance, &hits[i], layerMask, triggers, ignore);
    return;
  }
  for (int i = 0; i < count; ++i) {
    float best = maxDistance;
    const int id = I.GridRay(origins[i], dir, maxDistance, &best, layerMask, ignoreSlot);
    grounded[i] = id >= 0;
    if (id >= 0) I.FillGridHit(id, origins[i], dir, best, &hits[i]);
  }
}

}  // namespace engine

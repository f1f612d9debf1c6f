// Resting props held out of Bullet's world: when they leave, when they come back, and what they
// keep meanwhile (their touching pairs and trigger overlaps, so holding one reports nothing).
#include "platform/physics/physics_world_impl.h"

namespace engine {

namespace {
// m: what Bullet adds around a body's box for its broadphase (its contact breaking threshold),
// so a held box is the box the body had in the broadphase.
constexpr btScalar kProxyMargin = 0.02f;
// m: room around an awake body's reach for a step. Erring wide only puts a prop back early: it
// re-enters asleep and Bullet decides, from its own boxes, whether it wakes.
constexpr btScalar kMoverSlack = 0.05f;

void Grow(btVector3& lo, btVector3& hi, btScalar by) {
  lo -= btVector3(by, by, by);
  hi += btVector3(by, by, by);
}

void Merge(btVector3& lo, btVector3& hi, const btVector3& lo2, const btVector3& hi2) {
  lo.setMin(lo2);
  hi.setMax(hi2);
}

struct CollectSlots : btDbvt::ICollide {
  std::vector<uint32_t>* out = nullptr;
  void Process(const btDbvtNode* n) override {
    out->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n->data)));
  }
};
}  // namespace

void PhysicsWorld::Impl::FindMovers(float dt) {
  movers.clear();
  ForEachMoving([&](const BodySlot& b) {
    const btRigidBody* rb = b.rb.get();
    if (!rb->isActive()) return;
    btVector3 lo, hi, lo2, hi2;
    const btCollisionShape* shape = rb->getCollisionShape();
    shape->getAabb(rb->getWorldTransform(), lo, hi);
    // Where it was at the last step too: a kinematic body is set where it must end up.
    shape->getAabb(rb->getInterpolationWorldTransform(), lo2, hi2);
    Merge(lo, hi, lo2, hi2);
    const btScalar radius = (hi - lo).length() * 0.5f;
    const btScalar reach =
        (rb->getLinearVelocity().length() + rb->getAngularVelocity().length() * radius) * dt + kMoverSlack;
    Grow(lo, hi, reach);
    movers.push_back({lo, hi});
    // Triggers riding on it move with it.
    for (uint32_t ci : b.colliders) {
      const ColliderSlot& c = colliders[ci];
      if (!c.own) continue;
      c.shape->getAabb(c.own->getWorldTransform(), lo, hi);
      Grow(lo, hi, reach);
      movers.push_back({lo, hi});
    }
  });
}

bool PhysicsWorld::Impl::CanHold(const BodySlot& b) const {
  if (!b.rb || b.held || b.desc.type != BodyType::Dynamic || !b.desc.allowSleep || b.solids.empty()) return false;
  if (b.rb->getActivationState() != ISLAND_SLEEPING) return false;
  // A body carrying a trigger watches for others: it stays in the world.
  for (uint32_t ci : b.colliders)
    if (colliders[ci].own) return false;
  // Inside a trigger that may move away: the exit must be seen when it happens.
  const uint32_t slot = SlotOf(b);
  for (const Overlap& o : overlapping)
    if (colliders[IndexOf(o.e.other.value)].body == slot &&
        bodies[colliders[IndexOf(o.e.trigger.value)].body].desc.type != BodyType::Static)
      return false;
  return true;
}

void PhysicsWorld::Impl::HoldSleepers(float dt) {
  auto& list = world->dynamicBodies();
  reached.clear();
  for (int i = 0; i < list.size(); ++i)
    if (list[i]->getActivationState() == ISLAND_SLEEPING) reached.push_back(static_cast<uint32_t>(list[i]->getUserIndex()));
  if (reached.empty()) return;
  FindMovers(dt);
  bool any = false;
  for (uint32_t slot : reached) {
    BodySlot& b = bodies[slot];
    if (!CanHold(b)) continue;
    btVector3 lo, hi;
    b.rb->getCollisionShape()->getAabb(b.rb->getWorldTransform(), lo, hi);
    Grow(lo, hi, kProxyMargin);
    if (std::any_of(movers.begin(), movers.end(),
                    [&](const Box& m) { return TestAabbAgainstAabb2(lo, hi, m.lo, m.hi); }))
      continue;  // it would come straight back
    world->removeRigidBody(b.rb.get());
    b.held = heldTree.insert(btDbvtVolume::FromMM(lo, hi), reinterpret_cast<void*>(static_cast<uintptr_t>(slot)));
    ++heldCount;
    any = true;
    auto mine = [&](uint64_t key) { return InvolvesBody(key, slot); };
    auto t = std::stable_partition(touching.begin(), touching.end(), [&](const Touch& x) { return !mine(x.key); });
    heldTouches.insert(heldTouches.end(), t, touching.end());
    touching.erase(t, touching.end());
    auto o = std::stable_partition(overlapping.begin(), overlapping.end(),
                                   [&](const Overlap& x) { return !mine(x.key); });
    heldOverlaps.insert(heldOverlaps.end(), o, overlapping.end());
    overlapping.erase(o, overlapping.end());
  }
  if (any) {
    RefreshTouchingKeys();
    rayAwakeDirty = true;
  }
}

void PhysicsWorld::Impl::PutBackReached(float dt) {
  if (heldCount == 0) return;
  FindMovers(dt);
  if (movers.empty()) return;
  reached.clear();
  CollectSlots collect;
  collect.out = &reached;
  for (const Box& m : movers)
    heldTree.collideTVNoStackAlloc(heldTree.m_root, btDbvtVolume::FromMM(m.lo, m.hi), heldStack, collect);
  if (reached.empty()) return;
  // Slot order, so the world's object order does not follow the tree's shape.
  std::sort(reached.begin(), reached.end());
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  for (uint32_t slot : reached)
    if (bodies[slot].held) PutBack(bodies[slot]);
}

void PhysicsWorld::Impl::PutBack(BodySlot& first) {
  // Its pairs come back; a prop it rests on or against comes back with it, as Bullet would
  // wake the whole island: those are queued behind it.
  comingBack.clear();
  comingBack.push_back(SlotOf(first));
  for (size_t next = 0; next < comingBack.size(); ++next) {
    BodySlot& b = bodies[comingBack[next]];
    if (b.held) PutBackOne(b);
  }
}

void PhysicsWorld::Impl::PutBackOne(BodySlot& b) {
  const uint32_t slot = SlotOf(b);
  heldTree.remove(b.held);
  b.held = nullptr;
  --heldCount;
  world->addRigidBody(b.rb.get(), 1, -1);
  world->updateSingleAabb(b.rb.get());
  rayAwakeDirty = true;
  auto mine = [&](uint64_t key) { return InvolvesBody(key, slot); };
  auto t = std::stable_partition(heldTouches.begin(), heldTouches.end(), [&](const Touch& x) { return !mine(x.key); });
  for (auto it = t; it != heldTouches.end(); ++it) {
    it->returned = true;
    auto at = std::lower_bound(touching.begin(), touching.end(), it->key,
                               [](const Touch& x, uint64_t k) { return x.key < k; });
    touching.insert(at, *it);
    for (uint32_t side : {static_cast<uint32_t>(it->key >> 32), static_cast<uint32_t>(it->key)}) {
      uint32_t other = colliders[IndexOf(side)].body;
      if (other != slot && bodies[other].held) comingBack.push_back(other);
    }
  }
  heldTouches.erase(t, heldTouches.end());
  auto o = std::stable_partition(heldOverlaps.begin(), heldOverlaps.end(),
                                 [&](const Overlap& x) { return !mine(x.key); });
  for (auto it = o; it != heldOverlaps.end(); ++it) {
    auto at = std::lower_bound(overlapping.begin(), overlapping.end(), it->key,
                               [](const Overlap& x, uint64_t k) { return x.key < k; });
    overlapping.insert(at, *it);
  }
  heldOverlaps.erase(o, heldOverlaps.end());
  RefreshTouchingKeys();
}

void PhysicsWorld::Impl::PutBackAll() {
  for (BodySlot& b : bodies)
    if (b.alive && b.held) PutBack(b);
}

}  // namespace engine

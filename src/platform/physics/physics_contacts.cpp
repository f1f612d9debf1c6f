// Contacts and triggers: which pairs may meet, and the enter and exit events of each step.
#include "platform/physics/physics_world_impl.h"

namespace engine {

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

bool PhysicsWorld::Impl::WasTouching(uint64_t key) const { return TouchingIndex(key) >= 0; }

uint32_t PhysicsWorld::Impl::ResolveCollider(const btCollisionObject* o, int child) const {
  if (o->getUserIndex2() >= 0) return static_cast<uint32_t>(o->getUserIndex2());
  const BodySlot& b = bodies[static_cast<uint32_t>(o->getUserIndex())];
  if (b.solids.empty()) return kNone;
  if (b.compound && child >= 0 && child < static_cast<int>(b.solids.size())) return b.solids[child];
  return b.solids[0];
}

bool PhysicsWorld::Impl::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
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

void PhysicsWorld::Impl::CleanPairs(btCollisionObject* o) {
  if (!o->getBroadphaseHandle()) return;
  world->getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
  world->getPairCache()->removeOverlappingPairsContainingProxy(o->getBroadphaseHandle(), &dispatcher);
}

void PhysicsWorld::Impl::CleanAllPairs() {
  for (auto& b : bodies) {
    if (!b.alive) continue;
    if (b.rb) CleanPairs(b.rb.get());
    for (uint32_t c : b.colliders)
      if (colliders[c].own) CleanPairs(colliders[c].own.get());
  }
}

void PhysicsWorld::Impl::DropPairsOf(uint32_t collider) {
  auto involves = [&](uint64_t key) {
    return static_cast<uint32_t>(key >> 32) == collider || static_cast<uint32_t>(key) == collider;
  };
  auto dropTouches = [&](std::vector<Touch>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Touch& t) { return involves(t.key); }), list.end());
  };
  auto dropOverlaps = [&](std::vector<Overlap>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Overlap& o) { return involves(o.key); }),
               list.end());
  };
  dropTouches(touching);
  dropTouches(heldTouches);
  RefreshTouchingKeys();
  dropOverlaps(overlapping);
  dropOverlaps(heldOverlaps);
}

void PhysicsWorld::Impl::BuildEvents() {
  collisionEvents.clear();
  triggerEvents.clear();
  nowTouching.clear();
  nowOverlapping.clear();
  if (++touchStep == 0) {
    for (Touch& t : touching) t.keptStep = 0;
    touchStep = 1;
  }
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
    const ColliderId idA = ColliderIdOf(c0), idB = ColliderIdOf(c1);
    const uint64_t key = (uint64_t(std::min(idA.value, idB.value)) << 32) | std::max(idA.value, idB.value);
    if (!o0->isActive() && !o1->isActive()) {
      // Neither side moved (asleep, or level geometry): Bullet left the manifold as it was, so
      // the pair is what the last step found. Kept where it is instead of rebuilt.
      if (ptrdiff_t at = TouchingIndex(key); at >= 0) touching[at].keptStep = touchStep;
      continue;
    }
    Touch t;
    CollisionEvent& e = t.e;
    e.colliderA = idA;
    e.colliderB = idB;
    t.key = key;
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
  // Sorted by key through a list of (key, index): the events themselves are large. Ties keep
  // the manifolds' order, which the folding below relies on.
  touchOrder.clear();
  for (size_t k = 0; k < nowTouching.size(); ++k) touchOrder.emplace_back(nowTouching[k].key, static_cast<uint32_t>(k));
  std::sort(touchOrder.begin(), touchOrder.end());
  // Several manifolds of one pair (compound shapes): fold into the first.
  sortedTouching.clear();
  for (const auto& [key, k] : touchOrder) {
    const Touch& r = nowTouching[k];
    if (!sortedTouching.empty() && sortedTouching.back().key == key) {
      Touch& f = sortedTouching.back();
      f.e.impulse += (f.e.colliderA == r.e.colliderA) ? r.e.impulse : -r.e.impulse;
    } else {
      sortedTouching.push_back(r);
    }
  }
  nowTouching.swap(sortedTouching);  // the pairs found afresh, by key
  // Equal keys are the same trigger and visitor, whichever manifold found them, so a plain sort
  // serves (a stable one takes a buffer from the heap every step).
  std::sort(nowOverlapping.begin(), nowOverlapping.end(), [](const Overlap& a, const Overlap& b) { return a.key < b.key; });
  nowOverlapping.erase(std::unique(nowOverlapping.begin(), nowOverlapping.end(),
                                   [](const Overlap& a, const Overlap& b) { return a.key == b.key; }),
                       nowOverlapping.end());

  // Enters: found afresh and not touching before. Exits: touching before, and neither kept nor
  // found again. Key order.
  size_t fresh = 0;  // pairs new this step
  for (size_t i = 0, j = 0; i < nowTouching.size(); ++i) {
    while (j < touching.size() && touching[j].key < nowTouching[i].key) ++j;
    if (j < touching.size() && touching[j].key == nowTouching[i].key) continue;
    CollisionEvent e = nowTouching[i].e;
    e.kind = CollisionEvent::Kind::Enter;
    collisionEvents.push_back(e);
    ++fresh;
  }
  size_t stays = 0;
  for (size_t i = 0, j = 0; i < touching.size(); ++i) {
    while (j < nowTouching.size() && nowTouching[j].key < touching[i].key) ++j;
    const bool found = j < nowTouching.size() && nowTouching[j].key == touching[i].key;
    if (touching[i].returned && !found) {
      // Back from holding and not seen yet: kept while both sides rest, and through the step
      // that woke one (Bullet's manifold for it comes with the next).
      touching[i].keptStep = touchStep;
      if (BodyAwake(static_cast<uint32_t>(touching[i].key >> 32)) || BodyAwake(static_cast<uint32_t>(touching[i].key)))
        touching[i].returned = false;
    }
    if (touching[i].keptStep == touchStep || found) {
      ++stays;
      continue;
    }
    CollisionEvent e = touching[i].e;
    e.kind = CollisionEvent::Kind::Exit;
    e.impulse = {};
    e.contactCount = 0;
    collisionEvents.push_back(e);
  }
  // What touches now: the kept pairs as they are, the others as found this step.
  if (fresh == 0) {
    // No new pair: in place, dropping the ended ones.
    size_t w = 0;
    for (size_t i = 0, j = 0; i < touching.size(); ++i) {
      while (j < nowTouching.size() && nowTouching[j].key < touching[i].key) ++j;
      if (j < nowTouching.size() && nowTouching[j].key == touching[i].key)
        touching[w++] = nowTouching[j];
      else if (touching[i].keptStep == touchStep) {
        if (w != i) touching[w] = touching[i];
        ++w;
      }
    }
    touching.resize(w);
  } else {
    sortedTouching.clear();
    sortedTouching.reserve(stays + nowTouching.size());
    size_t i = 0, j = 0;
    while (i < touching.size() || j < nowTouching.size()) {
      if (j == nowTouching.size() || (i < touching.size() && touching[i].key < nowTouching[j].key)) {
        if (touching[i].keptStep == touchStep) sortedTouching.push_back(touching[i]);
        ++i;
      } else {
        if (i < touching.size() && touching[i].key == nowTouching[j].key) ++i;
        sortedTouching.push_back(nowTouching[j++]);
      }
    }
    touching.swap(sortedTouching);
  }
  RefreshTouchingKeys();

  auto diff = [](const auto& a, const auto& b, auto&& emit) {
    size_t j = 0;
    for (const auto& x : a) {
      while (j < b.size() && b[j].key < x.key) ++j;
      if (j == b.size() || b[j].key != x.key) emit(x.e);
    }
  };
  diff(nowOverlapping, overlapping, [&](TriggerEvent e) {
    e.kind = TriggerEvent::Kind::Enter;
    triggerEvents.push_back(e);
  });
  diff(overlapping, nowOverlapping, [&](TriggerEvent e) {
    e.kind = TriggerEvent::Kind::Exit;
    triggerEvents.push_back(e);
  });
  overlapping.swap(nowOverlapping);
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

}  // namespace engine

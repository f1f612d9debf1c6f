// The world as a whole: its set-up, the step, gravity, the solver and the layer matrix.
#include "platform/physics/physics_world_impl.h"

namespace engine {

void physics_detail::DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
  // The predicted pose only widened the broadphase boxes, which continuous collision (off, see
  // the constructor) would use; the step's end pose is integrated afresh after the solver.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(dt);
  }
}

void physics_detail::DynamicsWorld::createPredictiveContacts(btScalar dt) {
  if (getDispatchInfo().m_useContinuous) {
    btDiscreteDynamicsWorld::createPredictiveContacts(dt);
    return;
  }
  // What Bullet's pass leaves behind when it makes no contact: no predictive manifolds, and
  // every body's time of impact at the step's end.
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
}

PhysicsWorld::Impl::Impl() {
  for (auto& row : layerMatrix) row = kAllLayers;
  world = std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  world->setGravity(btVector3(0, -9.81f, 0));
  // Static geometry never moves unless told; refreshing its bounds every
  // step costs time for nothing.
  world->setForceUpdateAllAabbs(false);
  // Contacts are found at the step's poses either way: a moving body's box swept to where it
  // will be only made pairs a step early, at the price of a second pose and box per body per
  // step. Nothing here moves a body further in one 1/120 s step than its own size (a car at
  // 300 km/h covers 0.7 m), so no contact is missed for it.
  world->getDispatchInfo().m_useContinuous = false;
  filter.impl = this;
  world->getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
  for (uint32_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].alive) DestroyBodySlot(i);
  world.reset();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
  Impl& I = *impl_;
  I.PutBackReached(dt);
  // Triggers riding on moving bodies follow them before contacts are sought.
  I.ForEachMoving([&I](Impl::BodySlot& b) {
    b.preLinear = b.rb->getLinearVelocity();
    b.preAngular = b.rb->getAngularVelocity();
    bool hasOwn = false;
    for (uint32_t c : b.colliders) hasOwn |= static_cast<bool>(I.colliders[c].own);
    if (hasOwn) I.SyncOwnObjects(b);
  });
  I.world->stepSimulation(dt, 0, dt);
  I.rayAwakeDirty = true;  // bodies woke and fell asleep in the step
  I.BuildEvents();
  I.HoldSleepers(dt);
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
      if (body.alive && body.rb && (body.desc.layer == a || body.desc.layer == b)) I.Wake(body.rb.get(), true);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return impl_->layerMatrix[a] & (1u << b);
}

int PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

}  // namespace engine

/*
 * Stateless helpers between race code and the physics components, which look up the rigid body on
 * each call and return zero or do nothing when the object or its body is missing.
 */
#include "race/physics_link.h"

#include "platform/core/game_object.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/rigidbody.h"

namespace physics_link {

engine::GameObject* ObjectOf(engine::Collider& c) { return c.gameObject(); }

HitInfo Read(const engine::Collision& c) {
  // A collision without contacts leaves the default normal, straight up (0, 1, 0).
  HitInfo h;
  h.other = c.gameObject;
  // Seen from the receiving side: the normal pushes it away from what it touched.
  if (!c.contacts.empty()) h.normal = c.contacts.front().normal;
  h.impulse = c.impulse.length();
  return h;
}

engine::Vec3 RootVelocity(engine::GameObject* go) {
  if (!go) return {};
  engine::GameObject* root = go->transform().root()->gameObject();
  // The root's body wins over one nearer to `go`; only when the root has none is the hierarchy
  // searched upward from `go`.
  if (auto* rb = root->GetComponent<engine::Rigidbody>()) return rb->velocity();
  if (auto* rb = go->GetComponentInParent<engine::Rigidbody>()) return rb->velocity();
  return {};
}

// Looks on `body` itself only, unlike RootVelocity, so pass the object that carries the rigid
// body.
void AddImpulse(engine::GameObject* body, engine::Vec3 impulse) {
  if (!body) return;
  if (auto* rb = body->GetComponent<engine::Rigidbody>()) rb->AddForce(impulse, engine::ForceMode::Impulse);
}

void StopBody(engine::GameObject* body) {
  if (!body) return;
  if (auto* rb = body->GetComponent<engine::Rigidbody>()) {
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
  }
}

}  // namespace physics_link

// What race code needs from the physics components: the object behind a collider, a root body's
// velocity, a collision's first contact normal and impulse, and pushing or stopping a body.
#pragma once

#include "platform/core/math.h"

namespace engine {
class Collider;
struct Collision;
class GameObject;
}  // namespace engine

struct HitInfo {
  engine::GameObject* other = nullptr;  // the object touched
  engine::Vec3 normal{0, 1, 0};         // first contact's normal
  float impulse = 0;                    // N*s, magnitude of the collision impulse
};

namespace physics_link {
engine::GameObject* ObjectOf(engine::Collider& c);
HitInfo Read(const engine::Collision& c);
// m/s, world velocity of the rigid body on the root of `go`'s hierarchy (zero without one).
engine::Vec3 RootVelocity(engine::GameObject* go);
void AddImpulse(engine::GameObject* body, engine::Vec3 impulse);
void StopBody(engine::GameObject* body);
// The player's car is on this physics layer.
inline constexpr int kPlayerLayer = 8;
}  // namespace physics_link

// A fresh engine with the physics components registered and a Probe
// component that writes down every physics callback its object receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/register_physics.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/scene/describe.h"
#include "platform/scene/loader.h"
#include "support/harness.h"

namespace phystest {
using namespace engine;

// "enter:Other", "exit:Other", "hit:Other", "visible", "invisible"; the
// last collision is kept whole (its pointers only for the callback).
struct Probe : Component {
  std::vector<std::string> log;
  Vec3 impulse, relativeVelocity, normal;
  int contacts = 0;
  Ref<GameObject> hitObject;
  Ref<Collider> hitCollider, thisCollider;
  Ref<Rigidbody> hitRigidbody;
  bool destroyOnHit = false;

  void OnTriggerEnter(Collider& other) override { log.push_back("enter:" + other.gameObject()->name); }
  void OnTriggerExit(Collider& other) override { log.push_back("exit:" + other.gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("hit:" + c.gameObject->name);
    impulse = c.impulse;
    relativeVelocity = c.relativeVelocity;
    normal = c.GetContact(0).normal;
    contacts = c.contactCount();
    hitObject = c.gameObject;
    hitCollider = c.collider;
    thisCollider = c.thisCollider;
    hitRigidbody = c.rigidbody;
    if (destroyOnHit) DestroyImmediate(gameObject());
  }
  void OnBecameVisible() override { log.push_back("visible"); }
  void OnBecameInvisible() override { log.push_back("invisible"); }
  static void describe(Describer<Probe>& d) { d.field("destroyOnHit", &Probe::destroyOnHit); }
};

struct PhysicsTest : ::testing::Test {
  cstest::Harness h;

  void SetUp() override {
    RegisterPhysicsTypes();
    RegisterComponent<Probe>("Probe");
    Physics::Reset();
  }
  void TearDown() override {
    // Every body belongs to a component: none may outlive the objects.
    Engine::ResetWorld();
    EXPECT_EQ(Physics::world().bodyCount(), 0);
    Physics::Reset();
  }

  void load(const std::string& objects) {
    auto roots = h.loadSceneText(R"({"objects": [)" + objects + "]}");
    ASSERT_FALSE(roots.empty()) << "scene did not load (" << SceneLoader::lastErrorCount() << " faults)";
  }
  template <class T>
  T* get(const std::string& path) {
    T* c = h.get(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  Probe& probe(const std::string& path) { return *get<Probe>(path); }
};

// A 40 m square floor whose top is at y = 0.
inline const char* kFloor =
    R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]},
        "components": [{"type": "BoxCollider", "size": [40, 1, 40]}, {"type": "Probe"}]})";

}  // namespace phystest

// A fresh engine with the vehicle and physics components registered, flat
// ground to drive on, and a Probe that writes down physics callbacks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/physics.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/scene/describe.h"
#include "platform/scene/loader.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "support/harness.h"

namespace vctest {
using namespace engine;

// "enter:Other", "exit:Other", "hit:Other", "visible", "invisible".
struct Probe : Component {
  std::vector<std::string> log;
  float impulse = 0;
  Vec3 normal;
  Ref<Rigidbody> hitRigidbody;
  void OnTriggerEnter(Collider& other) override { log.push_back("enter:" + other.gameObject()->name); }
  void OnTriggerExit(Collider& other) override { log.push_back("exit:" + other.gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("hit:" + c.gameObject->name);
    impulse = c.impulse.length();
    normal = c.GetContact(0).normal;
    hitRigidbody = c.rigidbody;
  }
  void OnBecameVisible() override { log.push_back("visible"); }
  void OnBecameInvisible() override { log.push_back("invisible"); }
  bool saw(const std::string& entry) const {
    for (auto& e : log)
      if (e == entry) return true;
    return false;
  }
};

struct VehicleTest : ::testing::Test {
  cstest::Harness h;

  void SetUp() override {
    RegisterVehicleTypes();
    RegisterComponent<Probe>("Probe");
    Physics::Reset();
    DriveSettings::Reset();
  }
  void TearDown() override {
    // Every body belongs to a component: none may outlive the objects.
    Engine::ResetWorld();
    EXPECT_EQ(Physics::world().bodyCount(), 0);
    Physics::Reset();
    DriveSettings::Reset();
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
  VehicleController& car(const std::string& path = "Car") { return *get<VehicleController>(path); }
};

// 400 m square of flat ground, top at y = 0.
inline const char* kGround =
    R"({"name": "Ground", "transform": {"position": [0, -0.5, 0]},
        "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]})";

// The player's car at the origin facing +Z with four visual wheels.
inline std::string CarObject(const std::string& extraComponents = "", const std::string& position = "[0, 0.3, 0]") {
  return R"({"name": "Car", "layer": 8, "tag": "Player", "transform": {"position": )" + position + R"(},
     "components": [{"type": "VehicleController", "wheelFL": {"ref": "Car/FL"}, "wheelFR": {"ref": "Car/FR"},
                     "wheelRL": {"ref": "Car/RL"}, "wheelRR": {"ref": "Car/RR"}})" +
         extraComponents + R"(],
     "children": [{"name": "FL"}, {"name": "FR"}, {"name": "RL"}, {"name": "RR"}]})";
}

}  // namespace vctest

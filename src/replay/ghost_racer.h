// Makes a ghost car look driven: its wheels roll by the distance it travels, its front wheels
// steer by its change of heading, and its tyre smoke and brake lights follow the record.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class ParticleSystem;
}  // namespace engine

class GhostRacer : public engine::Component {
 public:
  float AngleSpeed = 50;   // degrees of wheel spin per metre travelled forward
  float YAngleSpeed = 25;  // degrees of steering per degree of heading change in a frame
  engine::Ref<engine::Transform> FLWheel, FRWheel, RLWheel, RRWheel;  // wheel meshes that roll
  engine::Ref<engine::Transform> FL, FR;                              // front steering pivots
  engine::Ref<engine::ParticleSystem> PSSmoke;                        // tyre smoke behind the car
  engine::Ref<engine::GameObject> BreakLight;                         // brake lights; may be absent
  engine::Vec3 last;     // m, world position of the previous frame
  engine::Quat lastRot;  // world rotation of the previous frame

  // Switches the smoke's emission (nothing without an emitter).
  void Smoke(bool smoke);
  // Removes every smoke particle at once.
  void ClearSmoke();
  void Brake(bool on);
  // Takes the pose now as the previous frame's, so a jump does not spin or steer the wheels.
  void ResetPose();

  void Start() override;
  void LateUpdate() override;
  static void describe(engine::Describer<GhostRacer>& d);
};

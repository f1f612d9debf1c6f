// The race camera's roll with the car's drift: one radian of drift angle rolls the camera by
// 20 degrees, and when the car runs straight again the roll dies away instead of snapping.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
}

class Camera_Angle_Script : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Player_Car;   // tagged "Player"; looked up until it exists
  engine::Ref<engine::GameObject> Main_Camera;  // the camera object rolled (empty: this one)
  float Drift_Angle = 0;       // rad, signed, this frame
  float Last_Drift_Angle = 0;  // rad: the roll's source, decaying while the car runs straight
  float RollPerRadian = 20;    // degrees of roll per radian of drift (20)
  float DecayPerFrame = 0.99f; // share of the roll kept per 1/60 s without drift (0.99)

  void Start() override;
  void LateUpdate() override;
  static void describe(engine::Describer<Camera_Angle_Script>& d);
};

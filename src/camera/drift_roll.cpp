#include "camera/drift_roll.h"

#include <cmath>

#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/vehicle_controller.h"

void Camera_Angle_Script::Start() {
  if (!Main_Camera) Main_Camera = engine::Ref<engine::GameObject>(gameObject());
  if (!Player_Car) Player_Car = engine::FindWithTag("Player");
}

void Camera_Angle_Script::LateUpdate() {
  // The car is spawned after the scene starts (and again on a restart).
  if (!Player_Car) Player_Car = engine::FindWithTag("Player");
  engine::GameObject* cam = Main_Camera.get();
  engine::GameObject* car = Player_Car.get();
  if (!cam) return;
  auto* vc = car ? car->GetComponent<engine::VehicleController>() : nullptr;
  Drift_Angle = vc ? vc->driftAngle() : 0.f;
  if (Drift_Angle != 0) {
    Last_Drift_Angle = Drift_Angle;
  } else {
    // Decays by frame time so the fade takes as long at every frame rate; a stopped clock holds it.
    Last_Drift_Angle *= std::pow(DecayPerFrame, engine::Time::deltaTime * 60.f);
    if (std::fabs(Last_Drift_Angle) < 1e-5f) Last_Drift_Angle = 0;
  }
  cam->transform().SetLocalEulerAngles({0, 0, Last_Drift_Angle * RollPerRadian});
}

void Camera_Angle_Script::describe(engine::Describer<Camera_Angle_Script>& d) {
  d.field("Player_Car", &Camera_Angle_Script::Player_Car, "the player's car (empty: tagged Player)");
  d.field("Main_Camera", &Camera_Angle_Script::Main_Camera, "camera object rolled (empty: this one)");
  d.field("RollPerRadian", &Camera_Angle_Script::RollPerRadian, "degrees of roll per radian of drift (20)");
  d.field("DecayPerFrame", &Camera_Angle_Script::DecayPerFrame, "roll kept per 1/60 s without drift (0.99)");
}

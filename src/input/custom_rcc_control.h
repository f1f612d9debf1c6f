// The gamepad control scheme's driver (Control_Type 4): feeds the car on display with the pad's
// mapped throttle, brake, steering and handbrake at every physics step. Without a pad (a
// desktop player who chose the scheme and unplugged it) the keyboard drives instead, so the
// car is never left without input. The other actions reach their buttons through
// GamePadButton.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/vehicle/components/drive_feel.h"
#include "platform/vehicle/components/vehicle_controller.h"

namespace engine {
template <class T>
class Describer;
}  // namespace engine

class CustomRCCControl : public engine::Component, public engine::VehicleInputSource {
 public:
  engine::DriveFeel feel;  // shaping of stick and key input (see drive_feel.h)

  // Whether the scheme is the pad's (the adapter writes nothing otherwise).
  static bool Active();
  // The pad's input, -1..1 steering and 0..1 pedals, from the current mapping.
  static engine::VehicleInput PadInput();

  void WriteInput(engine::VehicleController& car, engine::VehicleInput& input, float dt) override;
  void Update() override;
  void OnDisable() override;
  static void describe(engine::Describer<CustomRCCControl>& d);

 private:
  void Attach();
  engine::Ref<engine::VehicleController> target_;
};

/*
 * Feeds pad or keyboard input to the car being driven. Update calls Attach every frame to keep
 * this object registered as an input source on the current car, and the car's controller calls
 * back into WriteInput. The registration stays in place under the other control schemes;
 * WriteInput then simply writes nothing.
 */
#include "input/custom_rcc_control.h"

#include <algorithm>

#include "cars/game_manager.h"
#include "input/gamepad_service.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/vehicle/components/vehicle_driver.h"
#include "platform/vehicle/components/vehicle_settings.h"

using engine::DriveSettings;
using engine::VehicleController;

bool CustomRCCControl::Active() { return DriveSettings::controllerType == DriveSettings::ControllerType::Custom; }

engine::VehicleInput CustomRCCControl::PadInput() {
  using A = GamePad::Axes;
  engine::VehicleInput in;
  // Clamped because the mapped values are not assumed to stay within range.
  in.gas = std::clamp(GamePadService::Value(A::Accel), 0.f, 1.f);
  in.brake = std::clamp(GamePadService::Value(A::Brake), 0.f, 1.f);
  in.steer = std::clamp(GamePadService::Value(A::Horizontal), -1.f, 1.f);
  in.handbrake = std::clamp(GamePadService::Value(A::HandBrake), 0.f, 1.f);
  // Boost is on or off: a reading of 0.6 gives 1, while exactly 0.5 gives 0.
  in.boost = GamePadService::Value(A::Nitro) > 0.5f ? 1.f : 0.f;
  return in;
}

void CustomRCCControl::Attach() {
  GameManager* gm = GameManager::Instance.get();
  engine::GameObject* car = gm ? gm->Current_Shown_Car.get() : nullptr;
  // Used when there is no manager or no shown car: the object tagged "Player" is taken instead.
  if (!car) car = engine::FindWithTag("Player");
  VehicleController* c = car ? car->GetComponentInParent<VehicleController>() : nullptr;
  // Leaving early for the same car keeps the input shaping from being reset every frame.
  if (c == target_.get()) return;
  // The old car has to let go first, or it would go on receiving this input beside the new one.
  if (VehicleController* old = target_.get()) old->RemoveInputSource(this);
  target_ = c;
  feel.Reset();
  if (c) c->AddInputSource(this);
}

void CustomRCCControl::Update() { Attach(); }

void CustomRCCControl::OnDisable() {
  if (VehicleController* c = target_.get()) c->RemoveInputSource(this);
  // Forgetting the car makes the next Update after re-enabling register with it again.
  target_.reset();
}

void CustomRCCControl::WriteInput(VehicleController& car, engine::VehicleInput& input, float dt) {
  // Returning early leaves input as it was passed in.
  if (!Active() || !car.canControl) return;
  // Switch counts as having a pad even when none is reported, so it never falls back to keys.
  const bool console = engine::GetRuntimePlatform() == engine::RuntimePlatform::Switch;
  if (GamePadService::GamePadConnected || console)
    input = feel.Analog(PadInput(), car.car(), dt);
  else
    input = feel.Keys(engine::VehicleDriver::ReadKeys(), car.car(), dt);
}

void CustomRCCControl::describe(engine::Describer<CustomRCCControl>&) {}

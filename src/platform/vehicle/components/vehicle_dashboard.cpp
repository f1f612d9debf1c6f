/*
 * Copies the followed car's readings into public fields once a frame, so the HUD reads plain
 * values instead of the car model. Update picks the controller, gives dash_ the dial limits and a
 * settings snapshot, then mirrors dash_'s results together with the input the controller holds
 * now. The first dashboard to wake becomes the shared Instance and gives it up when destroyed.
 */
#include "platform/vehicle/components/vehicle_dashboard.h"

#include "platform/core/transform.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/components/vehicle_settings.h"

namespace engine {

void VehicleDashboard::describe(Describer<VehicleDashboard>& d) {
  d.field("target", &VehicleDashboard::target, "the car shown (empty: the first controller)");
  d.field("rpmNeedle", &VehicleDashboard::rpmNeedle, "needle object turned about z");
  d.field("needleMinAngleDeg", &VehicleDashboard::needleMinAngleDeg, "degrees at 0 rpm");
  d.field("needleMaxAngleDeg", &VehicleDashboard::needleMaxAngleDeg, "degrees at needleMaxRPM");
  d.field("needleMaxRPM", &VehicleDashboard::needleMaxRPM, "rpm at the end of the dial");
}

void VehicleDashboard::Awake() {
  if (!Instance) Instance = this;
}

void VehicleDashboard::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

// An empty target is resolved again on each call, so the dashboard moves to another car when the
// first one leaves the list. Returns null when no controller is enabled.
VehicleController* VehicleDashboard::controller() const {
  if (VehicleController* c = target.get()) return c;
  const auto& all = VehicleController::All();
  return all.empty() ? nullptr : all.front();
}

void VehicleDashboard::Update() {
  VehicleController* c = controller();
  // Without a built car the fields keep their last values.
  if (!c || !c->car()) return;
  // The limits are copied before dash_.Update, so a dial range changed at run time shows in the
  // same frame.
  dash_.rpmNeedleMinAngleDeg = needleMinAngleDeg;
  dash_.rpmNeedleMaxAngleDeg = needleMaxAngleDeg;
  dash_.needleMaxRPM = needleMaxRPM;
  dash_.Update(*c->car(), DriveSettings::Snapshot());
  KMH = dash_.KMH;
  speed = dash_.speed;
  direction = dash_.direction;
  RPM = dash_.RPM;
  RPMNeedleAngle = dash_.rpmNeedleAngleDeg;
  RPMNeedleRotation = dash_.rpmNeedleRotation;
  Gear = dash_.gear;
  // The driver's input as the controller holds it now (the car's copy is a step old).
  gasInput = c->input.gas;
  brakeInput = c->input.brake;
  handbrakeInput = c->input.handbrake;
  steerInput = c->steerInput();
  ABS = dash_.absOn;
  TCS = dash_.tcsOn;
  ESP = dash_.espOn;
  headLights = c->lowBeamHeadLightsOn;
  boosting = dash_.boosting;
  if (Transform* n = rpmNeedle.get()) n->localRotation = RPMNeedleRotation;
}

}  // namespace engine

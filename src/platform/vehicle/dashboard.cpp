/*
 * Copies the driven car's state into the flat block the HUD reads, turning speed into the display
 * unit and rpm into a needle angle on the way.
 */
#include "platform/vehicle/dashboard.h"

#include "platform/vehicle/car.h"

namespace engine {

const char* UnitsName(SpeedUnits u) { return u == SpeedUnits::MPH ? "MPH" : "KMH"; }

float ToUnits(float kmh, SpeedUnits u) { return u == SpeedUnits::MPH ? kmh * 0.62137119f : kmh; }

void Dashboard::Update(const Car& car, const VehicleSettings& settings) {
  KMH = car.kmh();
  speed = ToUnits(KMH, settings.units);
  direction = car.direction();
  gear = car.gear();
  RPM = car.engineRPM();
  // A dial end of zero or less rests the needle at its minimum angle. With the defaults, 4000 rpm
  // gives 0.5 and an upright needle.
  float t = needleMaxRPM > 0 ? Mathf::Clamp01(RPM / needleMaxRPM) : 0.f;
  rpmNeedleAngleDeg = rpmNeedleMinAngleDeg + (rpmNeedleMaxAngleDeg - rpmNeedleMinAngleDeg) * t;
  rpmNeedleRotation = Quat::Euler(0, 0, rpmNeedleAngleDeg);
  gas = car.input.gas;
  brake = car.input.brake;
  handbrake = car.input.handbrake;
  steer = car.input.steer;
  absOn = car.absActive();
  tcsOn = car.tcsActive();
  espOn = car.espActive();
  headlightsOn = car.lowBeamHeadLightsOn;
  boosting = car.boosting();
}

}  // namespace engine

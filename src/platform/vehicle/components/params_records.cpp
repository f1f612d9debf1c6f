/*
 * Builds the field tables through which the car, autopilot and chase camera structs are read and
 * written by name. Each accessor fills its table on its first call and then keeps returning the
 * same registry entry. The codecs in the header pass that entry to ReadRecord and WriteRecord,
 * while their copy is plain assignment and so also carries members that no table lists. The quoted
 * names are the keys in templates and scenes, so renaming one breaks stored data even though the
 * code still compiles.
 */
#include "platform/vehicle/components/params_records.h"

#include "platform/scene/describe.h"

namespace engine {

namespace {
// A record type registered by hand: the structs are the car model's and
// carry no describe() of their own.
template <class T, class F>
const TypeInfo& MakeRecordType(const char* name, F describe) {
  // The entry belongs to the registry and the accessors keep a reference to it for the rest of the
  // run, so it must stay at a fixed address.
  TypeInfo& t = TypeRegistry::Add(name, typeid(T));
  // The flag sits on the shared entry, so asking for the same type again neither replaces the
  // factories nor lists the fields twice.
  if (!t.described) {
    t.described = true;
    // The two lambdas are a pair: the pointer loses its type as void*, so it must go back to the
    // destroyRecord of the same entry, which casts it to the T that was allocated here.
    t.createRecord = []() -> void* { return new T(); };
    t.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
    Describer<T> d(t);
    describe(d);
  }
  return t;
}
}  // namespace

// Every tunable but `layer` (the car's object layer decides it) and
// `wheelRayMask` (no plain codec for unsigned masks).
const TypeInfo& CarParamsType() {
  // VehicleController fills in `layer` itself, from its object, whenever it hands the params to
  // the car. The static reference makes the lambda run once, on the first call.
  static const TypeInfo& info = MakeRecordType<CarParams>("CarParams", [](Describer<CarParams>& d) {
    // The first six fields, mass to inertiaScale, shape the rigid body: VehicleController compares
    // them at each fixed step and rebuilds the body when one differs. Changes to the other fields
    // are just copied into the running car.
    d.field("mass", &CarParams::mass, "kg");
    d.field("chassisHalfExtents", &CarParams::chassisHalfExtents, "m, the body's box (inertia, collision)");
    d.field("chassisCenter", &CarParams::chassisCenter, "m, box centre in the car frame");
    d.field("chassisColliderLift", &CarParams::chassisColliderLift,
            "m the collision box's bottom sits above the body box's");
    d.field("centerOfMass", &CarParams::centerOfMass, "m, in the car frame (low: stable)");
    d.field("inertiaScale", &CarParams::inertiaScale, "multiplies the box inertia; lower = livelier yaw");
    d.field("frontAxleZ", &CarParams::frontAxleZ, "m, forward of the origin");
    // The sign matters: the wheelbase is frontAxleZ - rearAxleZ, so 1.3 and -1.2 give 2.5 m.
    d.field("rearAxleZ", &CarParams::rearAxleZ, "m (negative: behind)");
    d.field("trackWidth", &CarParams::trackWidth, "m, between left and right wheel centres");
    d.field("wheelRadius", &CarParams::wheelRadius, "m");
    d.field("wheelInertia", &CarParams::wheelInertia, "kg*m^2 per wheel, brake and drive share included");
    d.field("suspensionMountHeight", &CarParams::suspensionMountHeight, "m, car-frame height of the top of the wheel travel");
    d.field("suspensionTravel", &CarParams::suspensionTravel, "m, wheel centre travel from full droop to the bump stop");
    // At 30000 N/m a wheel compressed by 0.1 m is pushed back with 3000 N, about the resting load
    // on each wheel of a 1200 kg car.
    d.field("springStiffness", &CarParams::springStiffness, "N/m per wheel");
    d.field("damperBump", &CarParams::damperBump, "N*s/m, while compressing");
    d.field("damperRebound", &CarParams::damperRebound, "N*s/m, while extending");
    d.field("antiRollFront", &CarParams::antiRollFront, "N/m of left-right compression difference");
    d.field("antiRollRear", &CarParams::antiRollRear, "N/m");
    d.field("grip", &CarParams::grip, "peak friction coefficient on asphalt");
    d.field("frontGrip", &CarParams::frontGrip, "multiplies `grip` on the front axle");
    d.field("rearGrip", &CarParams::rearGrip, "multiplies `grip` on the rear axle (above 1: stable at the limit)");
    d.field("peakSlipRatio", &CarParams::peakSlipRatio, "longitudinal slip at peak force");
    d.field("peakSlipAngleDeg", &CarParams::peakSlipAngleDeg, "degrees, lateral slip at peak force");
    d.field("slideGrip", &CarParams::slideGrip, "fraction of peak force left in a full slide");
    d.field("slideFalloff", &CarParams::slideFalloff, "normalised slip past the peak where the slide level is reached");
    d.field("loadSensitivity", &CarParams::loadSensitivity, "fraction of friction lost per nominal load of extra weight");
    d.field("rollingResistance", &CarParams::rollingResistance, "coefficient (force / load)");
    // Slip ratio is a speed difference divided by road speed, which would blow up near rest. With
    // a floor of 3 m/s, a difference of 0.1 m/s at a crawl counts as 0.03, where dividing by a
    // road speed of 0.1 m/s would give 1.
    d.field("lowSpeedSlip", &CarParams::lowSpeedSlip, "m/s, slip is measured against at least this speed (calm at rest)");
    d.field("maxEngineTorque", &CarParams::maxEngineTorque, "N*m at peakTorqueRPM");
    d.field("peakTorqueRPM", &CarParams::peakTorqueRPM, "rpm");
    d.field("idleRPM", &CarParams::idleRPM, "rpm");
    d.field("maxEngineRPM", &CarParams::maxEngineRPM, "rpm, rev limiter");
    d.field("torqueAtIdle", &CarParams::torqueAtIdle, "fraction of max torque at idle");
    d.field("torqueAtLimiter", &CarParams::torqueAtLimiter, "fraction of max torque at the limiter");
    d.field("launchRPM", &CarParams::launchRPM, "rpm the slipping clutch holds at full throttle from rest");
    d.field("engineInertia", &CarParams::engineInertia, "kg*m^2 of crank, flywheel and gearbox input");
    d.field("engineBraking", &CarParams::engineBraking, "N*m at the crank at max rpm with the throttle closed");
    d.field("engineStartTime", &CarParams::engineStartTime, "s from 'starting' to 'running'");
    d.field("autoStartEngine", &CarParams::autoStartEngine, "a stopped engine starts when the throttle is pressed");
    d.field("boostTorque", &CarParams::boostTorque, "extra fraction of engine torque at boost 1");
    // Ratios multiply with finalDrive: a 3.0 gear and a 4.0 final drive turn 200 N*m at the crank
    // into 2400 N*m at the wheels, or 2160 at an efficiency of 0.9.
    d.field("gearRatios", &CarParams::gearRatios);
    d.field("reverseRatio", &CarParams::reverseRatio);
    d.field("finalDrive", &CarParams::finalDrive);
    d.field("drivetrainEfficiency", &CarParams::drivetrainEfficiency, "wheel torque / crank torque");
    d.field("shiftUpRPM", &CarParams::shiftUpRPM, "rpm at road speed (wheelspin does not shift)");
    // Keep this below the rpm an upshift lands on, or the gearbox hunts between two gears.
    // Shifting from 3.0 to 2.0 at 6600 rpm lands on 4400.
    d.field("shiftDownRPM", &CarParams::shiftDownRPM, "rpm");
    d.field("shiftTime", &CarParams::shiftTime, "s without drive during a shift");
    // Stored as one of the names that RegisterVehicleTypes gives the enum, such as "RR".
    d.field("driveLayout", &CarParams::driveLayout);
    d.field("frontTorqueShare", &CarParams::frontTorqueShare, "_4WD only: fraction of the torque sent forward");
    d.field("differentialLock", &CarParams::differentialLock, "0 open .. 1 locked: how far the driven wheels are held together");
    d.field("brakeTorque", &CarParams::brakeTorque, "N*m per wheel at full pedal before the bias");
    d.field("brakeBias", &CarParams::brakeBias, "front share of the braking (0.5 = even)");
    d.field("handbrakeTorque", &CarParams::handbrakeTorque, "N*m per rear wheel");
    d.field("handbrakeSlide", &CarParams::handbrakeSlide, "rear grip multiplier while the handbrake is pulled (easier slides)");
    d.field("maxSteerAngleDeg", &CarParams::maxSteerAngleDeg, "degrees at standstill, and the most a slide may use");
    d.field("highSpeedSteerAngleDeg", &CarParams::highSpeedSteerAngleDeg, "degrees at and above highSpeedSteerAngleAtKmh");
    d.field("highSpeedSteerAngleAtKmh", &CarParams::highSpeedSteerAngleAtKmh, "km/h");
    d.field("steeringSpeedDeg", &CarParams::steeringSpeedDeg, "degrees per second the front wheels turn");
    // The force grows with the square of speed: 0.4 at 50 m/s is 1000 N.
    d.field("dragCoefficient", &CarParams::dragCoefficient, "N/(m/s)^2: 0.5 * air density * Cd * frontal area");
    d.field("downforceCoefficient", &CarParams::downforceCoefficient, "N/(m/s)^2");
    d.field("ABS", &CarParams::ABS, "keeps braked wheels from locking; brakes by load on each wheel");
    d.field("TCS", &CarParams::TCS, "trims drive torque when the driven wheels spin");
    d.field("ESP", &CarParams::ESP, "brakes single wheels against skids and cuts the throttle");
    // Entered as a positive number although braking slip is negative: 0.15 releases the brake once
    // slip falls below -0.15.
    d.field("absSlip", &CarParams::absSlip, "slip ratio below -absSlip releases a wheel's brake");
    d.field("tcsSlip", &CarParams::tcsSlip, "slip ratio above which the torque is trimmed");
    // In radians, unlike the tyre and steering angles above, whose names end in Deg: 0.15 is about
    // 8.6 degrees.
    d.field("espSlipAngle", &CarParams::espSlipAngle, "rad of drift angle where ESP starts acting");
    d.field("smokeSlipSpeed", &CarParams::smokeSlipSpeed, "m/s of contact-patch sliding where smoke begins");
    d.field("smokeFullSlipSpeed", &CarParams::smokeFullSlipSpeed, "m/s of sliding for full smoke");
    d.field("skidSlipSpeed", &CarParams::skidSlipSpeed, "m/s of sliding that leaves a skid mark");
  });
  return info;
}

// Speeds mix units here: names ending in Kmh are km/h, while driftMinSpeed is m/s.
const TypeInfo& AutopilotParamsType() {
  static const TypeInfo& info = MakeRecordType<AutopilotParams>("AutopilotParams", [](Describer<AutopilotParams>& d) {
    d.field("style", &AutopilotParams::style);
    // The distance grows with speed: 0.6 s at 30 m/s is 18 m. The two fields below bound it in
    // metres.
    d.field("lookAheadTime", &AutopilotParams::lookAheadTime, "s of travel to the steering target");
    d.field("minLookAhead", &AutopilotParams::minLookAhead, "m");
    d.field("maxLookAhead", &AutopilotParams::maxLookAhead, "m");
    d.field("cornerGrip", &AutopilotParams::cornerGrip, "share of the tyres' grip used in corners");
    d.field("brakeDecel", &AutopilotParams::brakeDecel, "m/s^2 assumed when planning braking (scaled by surface grip)");
    d.field("accelLimit", &AutopilotParams::accelLimit, "m/s^2 the plan allows out of corners (scaled by surface grip)");
    d.field("maxSpeedKmh", &AutopilotParams::maxSpeedKmh, "km/h");
    d.field("paceLimitKmh", &AutopilotParams::paceLimitKmh, "km/h cap read at every step (0: none)");
    d.field("wheelspinLimit", &AutopilotParams::wheelspinLimit, "driven-wheel slip ratio at which the throttle is eased (grip style)");
    d.field("driftAngleTarget", &AutopilotParams::driftAngleTarget, "rad held through a drifted corner");
    // Curvature is one over the radius, so 0.02 picks corners with a radius under 50 m, and a
    // larger value drifts fewer corners.
    d.field("driftCurvature", &AutopilotParams::driftCurvature, "1/m: corners tighter than this are drifted");
    d.field("driftSpeedShare", &AutopilotParams::driftSpeedShare, "entry speed as a share of the grip limit for the corner");
    d.field("driftMinSpeed", &AutopilotParams::driftMinSpeed, "m/s below which a slide is abandoned");
  });
  return info;
}

// The rig's running state, such as its pivot pose, current field of view and sphereCast, stays out
// of the table. So does its cameraSwitchCount, which VehicleCamera describes as a field of its
// own.
const TypeInfo& ChaseCameraType() {
  static const TypeInfo& info = MakeRecordType<ChaseCamera>("ChaseCamera", [](Describer<ChaseCamera>& d) {
    d.field("distance", &ChaseCamera::distance, "m behind the car");
    d.field("height", &ChaseCamera::height, "m above the car origin");
    d.field("lookHeight", &ChaseCamera::lookHeight, "m above the origin the camera aims at");
    d.field("followRate", &ChaseCamera::followRate, "1/s, how fast the view swings round behind the car");
    d.field("velocityBlend", &ChaseCamera::velocityBlend, "0 follow the nose, 1 the direction of travel");
    d.field("bonnetOffset", &ChaseCamera::bonnetOffset, "m, car frame");
    d.field("wheelOffset", &ChaseCamera::wheelOffset, "m, car frame");
    d.field("tracksideLead", &ChaseCamera::tracksideLead, "m ahead of the car where a new point is placed");
    d.field("tracksideSide", &ChaseCamera::tracksideSide, "m to the side");
    d.field("tracksideHeight", &ChaseCamera::tracksideHeight, "m up");
    d.field("tracksideRange", &ChaseCamera::tracksideRange, "m: a point further away is replaced");
    d.field("fieldOfViewDeg", &ChaseCamera::fieldOfViewDeg, "degrees");
    // At 0.05 a speed of 200 km/h widens the view by 10 degrees, with maxFieldOfViewDeg as the
    // ceiling.
    d.field("speedFovGain", &ChaseCamera::speedFovGain, "degrees per km/h");
    d.field("maxFieldOfViewDeg", &ChaseCamera::maxFieldOfViewDeg, "degrees");
  });
  return info;
}

}  // namespace engine

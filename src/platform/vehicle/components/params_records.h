// CarParams, AutopilotParams and the chase camera's tunables as described records, so car templates and
// scenes set any tunable by its field name:
//   "params": {"mass": 1150, "driveLayout": "RR", "gearRatios": [3.1, 2.0, 1.5]}
// The structs belong to the car model; their descriptions live here.
#pragma once

#include "platform/scene/codec.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/car.h"
#include "platform/vehicle/chase_camera.h"

namespace engine {

const TypeInfo& CarParamsType();
const TypeInfo& AutopilotParamsType();
const TypeInfo& ChaseCameraType();  // the view tunables only

template <>
struct Codec<CarParams> {
  static void read(const Json& j, CarParams& v, LoadContext& ctx) { detail::ReadRecord(j, &v, CarParamsType(), ctx); }
  static void write(const CarParams& v, Json& out) { detail::WriteRecord(&v, CarParamsType(), out); }
  static void copy(CarParams& d, const CarParams& s, CloneContext&) { d = s; }
};

template <>
struct Codec<AutopilotParams> {
  static void read(const Json& j, AutopilotParams& v, LoadContext& ctx) {
    detail::ReadRecord(j, &v, AutopilotParamsType(), ctx);
  }
  static void write(const AutopilotParams& v, Json& out) { detail::WriteRecord(&v, AutopilotParamsType(), out); }
  static void copy(AutopilotParams& d, const AutopilotParams& s, CloneContext&) { d = s; }
};

template <>
struct Codec<ChaseCamera> {
  static void read(const Json& j, ChaseCamera& v, LoadContext& ctx) { detail::ReadRecord(j, &v, ChaseCameraType(), ctx); }
  static void write(const ChaseCamera& v, Json& out) { detail::WriteRecord(&v, ChaseCameraType(), out); }
  static void copy(ChaseCamera& d, const ChaseCamera& s, CloneContext&) { d = s; }
};

}  // namespace engine

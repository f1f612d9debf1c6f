/*
 * Maps surface ids and names to tyre properties through one table whose rows are indexed by the
 * enum value, so both must keep the same order.
 */
#include "platform/vehicle/surface.h"

namespace engine {

namespace {
struct Entry {
  const char* name;
  SurfaceProperties props;
};
// grip, rolling resistance, smoke, paved
const Entry kSurfaces[] = {
    {"default", {1.00f, 0.000f, 1.0f, true}},
    {"asphalt", {1.00f, 0.000f, 1.0f, true}},
    {"concrete", {0.95f, 0.000f, 1.0f, true}},
    {"wet_asphalt", {0.72f, 0.000f, 0.3f, true}},
    {"cobbles", {0.85f, 0.005f, 0.8f, true}},
    {"dirt", {0.68f, 0.020f, 0.2f, false}},
    {"gravel", {0.60f, 0.040f, 0.1f, false}},
    {"grass", {0.55f, 0.030f, 0.0f, false}},
};
// Catches a missing or extra row, but not two rows swapped.
static_assert(sizeof(kSurfaces) / sizeof(kSurfaces[0]) == static_cast<size_t>(Surface::Count));
}  // namespace

const SurfaceProperties& PropertiesOf(uint32_t surface) {
  // Ids arrive as plain numbers, so one beyond the table reads as the default row.
  return surface < static_cast<uint32_t>(Surface::Count) ? kSurfaces[surface].props : kSurfaces[0].props;
}

bool ParseSurface(std::string_view name, Surface* out) {
  // Starts past row 0: "default" is refused as a name, and out stays untouched on failure.
  for (uint32_t i = 1; i < static_cast<uint32_t>(Surface::Count); ++i) {
    if (name == kSurfaces[i].name) {
      *out = static_cast<Surface>(i);
      return true;
    }
  }
  return false;
}

const char* SurfaceName(Surface s) {
  auto i = static_cast<uint32_t>(s);
  return i < static_cast<uint32_t>(Surface::Count) ? kSurfaces[i].name : "default";
}

}  // namespace engine

// Road and ground surfaces: the id a collider or triangle carries (the
// physics "material") and what it does to a tyre.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum class Surface : uint32_t {
  Default = 0,  // anything without a surface: treated as asphalt
  Asphalt = 1,
  Concrete = 2,
  WetAsphalt = 3,
  Cobbles = 4,
  Dirt = 5,
  Gravel = 6,
  Grass = 7,
  Count
};

struct SurfaceProperties {
  float grip = 1;                 // multiplies the tyre's peak friction
  float rollingResistance = 0;    // extra rolling resistance coefficient (soft ground)
  float smoke = 1;                // multiplies tyre smoke (0 on grass: it throws dirt instead)
  bool paved = true;              // leaves skid marks
};

const SurfaceProperties& PropertiesOf(uint32_t surface);
// "asphalt", "wet_asphalt", ... ; false for an unknown name.
bool ParseSurface(std::string_view name, Surface* out);
const char* SurfaceName(Surface s);

}  // namespace engine

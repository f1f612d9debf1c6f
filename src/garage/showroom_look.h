// The showroom's scene lighting: a studio, not the last track's sky. Races set the scene-wide
// light settings for their time of day; without this the garage after a night race kept the
// night's fog and exposure.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {
template <class T>
class Describer;
}

class ShowroomLook : public engine::Component {
 public:
  // Colours are sRGB. The "sky" is what glossy paint reflects: a bright softbox overhead over a
  // darker studio horizon.
  engine::Color Ambient{0.40f, 0.42f, 0.47f, 1};      // light from above on every surface
  engine::Color Ground{0.20f, 0.20f, 0.22f, 1};       // bounce from the floor
  engine::Color ReflectTop{0.92f, 0.93f, 0.95f, 1};   // reflected from overhead
  engine::Color ReflectHorizon{0.22f, 0.23f, 0.26f, 1};  // reflected from the walls
  float Exposure = 1.0f;        // multiplier before the tone map; default 1
  float ShadowDistance = 30;    // m covered by the key light's shadow map; default 30

  void Awake() override;
  static void describe(engine::Describer<ShowroomLook>& d);
};

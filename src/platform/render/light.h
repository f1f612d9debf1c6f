// The sun and the scene-wide light settings.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

template <class T>
class Describer;

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

// A light on its object. A directional light shines along its object's
// forward (+Z); the brightest directional light is the sun that casts the
// one shadow map. Point lights light what lies within `range`.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;        // multiplier of colour
  float range = 10;           // m, point lights
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.8f;  // 0..1, how dark full shadow is
  int cullingMask = -1;  // bits: layers lit (-1 = all)

  static const std::vector<Light*>& all();  // enabled lights on active objects
  // The brightest directional light, or null.
  static Light* sun();

  void OnEnable() override;
  void OnDisable() override;
  ~Light() override;
  static void describe(Describer<Light>& d);
};

enum class FogMode { Off, Linear, Exponential };

// Scene lighting that is not a light: ambient, fog and the sky gradient.
struct RenderSettings {
  static inline Color ambientLight{0.55f, 0.59f, 0.66f, 1};  // sky light on every lit surface (sRGB)
  static inline FogMode fogMode = FogMode::Off;
  static inline Color fogColor{0.6f, 0.68f, 0.75f, 1};
  static inline float fogDensity = 0.01f;     // 1/m, exponential fog
  static inline float fogStartDistance = 50;  // m, linear fog
  static inline float fogEndDistance = 400;   // m, linear fog
  static inline Color skyTopColor{0.28f, 0.48f, 0.78f, 1};
  static inline Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1};
  static inline Color groundColor{0.35f, 0.34f, 0.32f, 1};  // below the horizon
  static inline float shadowDistance = 80;  // m from the camera covered by the shadow map
  static inline float exposure = 1.0f;      // multiplier before the tone map
  static inline float cloudCover = 0.35f;   // 0 clear .. 1 overcast
  static void Reset();
};

// What the renderer spends on a frame, set by the game's quality presets (multisampling is the
// screen's, `Screen::SetAntiAliasing`). The defaults are the middle preset's, which the software
// GL driver holds at 1280x720.
struct QualitySettings {
  static inline int shadowResolution = 1024;  // texels per side of the sun's shadow map, 256..4096
  static inline int shadowSamples = 4;        // filtered lookups per pixel: 4 a soft tent over 3x3 texels, 1 a 2x2 edge
  static inline float renderScale = 0.75f;    // 3D view's pixels per window pixel, 0.5..1; the interface stays sharp
  static inline int pixelLightCount = 8;      // point lights shading a pixel (the nearest to the camera), 0..8
  // Materials at least this glossy (and above 0.01) get highlights and the sky in reflection;
  // the rest are shaded diffuse only. 0 for every glossy material, above 1 for none.
  static inline float highlightMinGloss = 0.5f;
  // Ambient light, lamps and fog per vertex instead of per pixel, without highlights (the
  // lowest preset); the sun and its shadow stay per pixel.
  static inline bool vertexLighting = false;
  static void Reset();
};

}  // namespace engine

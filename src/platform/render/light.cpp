/*
 * Keeps the list of enabled lights, picks the sun from it and restores the scene-wide lighting and
 * quality settings to their defaults. Lights enter and leave the list as they are enabled,
 * disabled or destroyed.
 */
#include "platform/render/light.h"

#include "platform/render/render_world.h"
#include "platform/scene/describe.h"

namespace engine {

// Hands out the list itself, not a copy, so don't enable or disable lights while looping over it.
const std::vector<Light*>& Light::all() { return RenderWorld::lights(); }

Light* Light::sun() {
  Light* best = nullptr;
  for (Light* l : RenderWorld::lights())
    if (l->type == LightType::Directional && l->isActiveAndEnabled() && (!best || l->intensity > best->intensity))
      best = l;
  return best;
}

void Light::OnEnable() { RenderWorld::Add(RenderWorld::lights(), this); }
void Light::OnDisable() { RenderWorld::Remove(RenderWorld::lights(), this); }
Light::~Light() { RenderWorld::Remove(RenderWorld::lights(), this); }

void Light::describe(Describer<Light>& d) {
  // "type" names the component in scene files, so the field is "lightType" there.
  d.field("lightType", &Light::type, "Directional or Point")
      .field("color", &Light::color)
      .field("intensity", &Light::intensity, "multiplier of colour")
      .field("range", &Light::range, "m, point lights")
      .field("shadows", &Light::shadows, "None, Hard or Soft")
      .field("shadowStrength", &Light::shadowStrength, "0..1")
      .field("cullingMask", &Light::cullingMask, "bit n: light layer n");
}

// These settings are static and outlast any scene. The values repeat the header's initialisers, so
// change both together.
void RenderSettings::Reset() {
  ambientLight = {0.55f, 0.59f, 0.66f, 1};
  fogMode = FogMode::Off;
  fogColor = {0.6f, 0.68f, 0.75f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 50;
  fogEndDistance = 400;
  skyTopColor = {0.28f, 0.48f, 0.78f, 1};
  skyHorizonColor = {0.72f, 0.80f, 0.88f, 1};
  groundColor = {0.35f, 0.34f, 0.32f, 1};
  shadowDistance = 80;
  exposure = 1.0f;
  cloudCover = 0.35f;
}

void QualitySettings::Reset() {
  shadowResolution = 1024;
  shadowSamples = 4;
  // A 1280x720 window then draws its 3D view at 960x540, about 56% of the pixels.
  renderScale = 0.75f;
  pixelLightCount = 8;
  highlightMinGloss = 0.5f;
  vertexLighting = false;
}

}  // namespace engine

/*
 * Copies this component's light values into the scene-wide RenderSettings once, when it awakes,
 * and exposes the same values to scene data through describe. Changing a field later does not
 * alter the lighting until Awake runs again.
 */
#include "garage/showroom_look.h"

#include "platform/render/light.h"
#include "platform/scene/describe.h"

void ShowroomLook::Awake() {
  using engine::RenderSettings;
  // Has to come first: after the assignments below it would undo them. It also covers the settings
  // that are not assigned here.
  RenderSettings::Reset();
  RenderSettings::ambientLight = Ambient;
  RenderSettings::groundColor = Ground;
  RenderSettings::skyTopColor = ReflectTop;
  RenderSettings::skyHorizonColor = ReflectHorizon;
  RenderSettings::exposure = Exposure;
  RenderSettings::shadowDistance = ShadowDistance;
  RenderSettings::cloudCover = 0;  // indoors: no clouds in the paint's reflection
  RenderSettings::fogMode = engine::FogMode::Off;
}

void ShowroomLook::describe(engine::Describer<ShowroomLook>& d) {
  d.field("Ambient", &ShowroomLook::Ambient, "sRGB, light from above")
      .field("Ground", &ShowroomLook::Ground, "sRGB, bounce from the floor")
      .field("ReflectTop", &ShowroomLook::ReflectTop, "sRGB, what paint reflects from overhead")
      .field("ReflectHorizon", &ShowroomLook::ReflectHorizon, "sRGB, what paint reflects from the walls")
      .field("Exposure", &ShowroomLook::Exposure, "multiplier before the tone map")
      .field("ShadowDistance", &ShowroomLook::ShadowDistance, "m");
}

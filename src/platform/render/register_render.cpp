/*
 * Ties the words used in scene files to the render enums and component types, then adds the
 * visibility check and the picture purge to the engine's own cycle.
 */
#include "platform/render/register_render.h"

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/camera_effects.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"
#include "platform/render/trail.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"

namespace engine {

void RegisterRenderTypes() {
  // The numbers in these tables are literals, not taken from the enumerators, so reordering an
  // enum does not change them here.
  RegisterEnum<CameraClearFlags>({{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
  RegisterEnum<RenderingPath>({{"Forward", 0}, {"Deferred", 1}});
  RegisterEnum<LightType>({{"Directional", 0}, {"Point", 1}});
  RegisterEnum<LightShadows>({{"None", 0}, {"Hard", 1}, {"Soft", 2}});
  RegisterEnum<SimulationSpace>({{"Local", 0}, {"World", 1}});
  RegisterComponent<Camera>("Camera");
  RegisterComponent<VignetteAndChromaticAberration>("VignetteAndChromaticAberration");
  RegisterComponent<CameraMotionBlur>("CameraMotionBlur");
  RegisterComponent<Light>("Light");
  RegisterComponent<MeshFilter>("MeshFilter");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<ParticleSystem>("ParticleSystem");
  RegisterComponent<TrailRenderer>("TrailRenderer");

  // A second call repeats the registrations above but stops here, so the hook and the purger are
  // added once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // After LateUpdate, so camera moves made there already count in this frame's check.
  Engine::AddHook(HookPoint::AfterLateUpdate, [] { RenderWorld::UpdateVisibility(); });
  // Decoded pictures nobody holds any more are dropped with the other caches.
  Resources::AddCachePurger([] { Texture2D::PurgeUnused(); });
}

}  // namespace engine

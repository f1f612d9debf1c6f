#include "platform/render/render_world.h"

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

std::vector<Camera*>& RenderWorld::cameras() {
  static auto* v = new std::vector<Camera*>();  // never freed: components may leave it during exit
  return *v;
}
std::vector<Light*>& RenderWorld::lights() {
  static auto* v = new std::vector<Light*>();  // never freed: components may leave it during exit
  return *v;
}
std::vector<MeshRenderer*>& RenderWorld::renderers() {
  static auto* v = new std::vector<MeshRenderer*>();  // never freed: components may leave it during exit
  return *v;
}
std::vector<ParticleSystem*>& RenderWorld::particleSystems() {
  static auto* v = new std::vector<ParticleSystem*>();  // never freed: components may leave it during exit
  return *v;
}
std::vector<TrailRenderer*>& RenderWorld::trails() {
  static auto* v = new std::vector<TrailRenderer*>();  // never freed: components may leave it during exit
  return *v;
}

void RenderWorld::UpdateVisibility() {
  struct View {
    CameraFrustum frustum;
    int mask;
  };
  // At most a handful of cameras: a fixed array keeps this free of allocations.
  View views[8];
  int viewCount = 0;
  for (Camera* c : cameras()) {
    if (viewCount == 8) break;
    if (c->isActiveAndEnabled()) views[viewCount++] = {c->frustum(), c->cullingMask};
  }
  auto& list = renderers();
  // Callbacks may enable or destroy renderers; walk by index over a stable count.
  size_t n = list.size();
  Transform::BeginSteadyPass();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    MeshRenderer* r = list[i];
    if (!r->isActiveAndEnabled()) continue;
    bool seen = false;
    int layerBit = 1 << (r->gameObject()->layer & 31);
    if (viewCount > 0) {
      Bounds b = r->bounds();
      for (int v = 0; v < viewCount && !seen; ++v)
        seen = (views[v].mask & layerBit) && views[v].frustum.Intersects(b);
    }
    if (seen == r->visible_) continue;
    r->visible_ = seen;
    GameObject* go = r->gameObject();
    Transform::EndSteadyPass();  // the callbacks may move anything
    for (size_t k = 0; k < go->components().size(); ++k) {
      Component* c = go->components()[k].get();
      if (!c->isActiveAndEnabled()) continue;
      if (seen)
        c->OnBecameVisible();
      else
        c->OnBecameInvisible();
    }
    Transform::BeginSteadyPass();
  }
  Transform::EndSteadyPass();
}

}  // namespace engine

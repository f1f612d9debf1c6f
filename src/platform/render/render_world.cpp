#include "platform/render/render_world.h"

#include <algorithm>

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

namespace {
struct View {
  CameraFrustum frustum;
  int mask;
};
// At most a handful of cameras: a fixed array keeps the check free of allocations. Kept from
// one check to the next, so a renderer nobody listens to can be answered when asked.
View gViews[8];
int gViewCount = 0;

std::vector<MeshRenderer*>& WatchList() {
  static auto* v = new std::vector<MeshRenderer*>();  // never freed: components may leave it during exit
  return *v;
}
}  // namespace

const std::vector<MeshRenderer*>& RenderWorld::watched() { return WatchList(); }

bool RenderWorld::SeenByLastViews(const Bounds& box, int layer) {
  const int layerBit = 1 << (layer & 31);
  for (int v = 0; v < gViewCount; ++v)
    if ((gViews[v].mask & layerBit) && gViews[v].frustum.Intersects(box)) return true;
  return false;
}

void RenderWorld::Watch(MeshRenderer* r) {
  // Kept in the order the renderers went live, the order of renderers(): callbacks then come
  // in the order they always did, whichever object started listening first.
  auto& list = WatchList();
  auto at = std::upper_bound(list.begin(), list.end(), r->liveOrder_,
                             [](uint64_t order, const MeshRenderer* x) { return order < x->liveOrder_; });
  list.insert(at, r);
}

void RenderWorld::Unwatch(MeshRenderer* r) { Remove(WatchList(), r); }

void RenderWorld::ListenersChanged(GameObject& go) {
  for (auto& c : go.components())
    if (detail::IsA<MeshRenderer>(c.get())) static_cast<MeshRenderer*>(c.get())->RefreshWatch();
}

void RenderWorld::UpdateVisibility() {
  ++checks_;
  gViewCount = 0;
  for (Camera* c : cameras()) {
    if (gViewCount == 8) break;
    if (c->isActiveAndEnabled()) gViews[gViewCount++] = {c->frustum(), c->cullingMask};
  }
  auto& list = WatchList();
  // Callbacks may enable or destroy renderers; walk by index over a stable count.
  size_t n = list.size();
  Transform::BeginSteadyPass();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    MeshRenderer* r = list[i];
    if (!r->isActiveAndEnabled()) continue;
    const bool seen = gViewCount > 0 && SeenByLastViews(r->bounds(), r->gameObject()->layer);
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

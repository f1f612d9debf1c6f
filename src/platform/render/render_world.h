// The render components that are live (enabled on active objects), kept in
// lists as they enable and disable so the renderer never searches the scene,
// and the visibility check that tells objects when every camera lost them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Bounds;
class Camera;
class GameObject;
class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

class RenderWorld {
 public:
  static std::vector<Camera*>& cameras();
  static std::vector<Light*>& lights();
  static std::vector<MeshRenderer*>& renderers();
  static std::vector<ParticleSystem*>& particleSystems();
  static std::vector<TrailRenderer*>& trails();

  // Tests the renderers of objects that listen (a component with its own
  // OnBecameVisible/OnBecameInvisible) against every enabled camera; a renderer
  // that was seen and is now seen by none gets OnBecameInvisible on its object's
  // components, one that comes into view OnBecameVisible. Runs after LateUpdate.
  // Nobody hears the others change, so they are answered when asked
  // (MeshRenderer::isVisible) against the views of the last check.
  static void UpdateVisibility();
  // Live renderers on listening objects, in the order they went live.
  static const std::vector<MeshRenderer*>& watched();
  // Checks run so far; a renderer that went live after the last one was not yet seen.
  static uint64_t visibilityChecks() { return checks_; }
  // Whether a box meets one of the last check's views on one of `layer`'s cameras.
  static bool SeenByLastViews(const Bounds& box, int layer);

  template <class T>
  static void Add(std::vector<T*>& list, T* item) {
    for (T* x : list)
      if (x == item) return;
    list.push_back(item);
  }
  template <class T>
  static void Remove(std::vector<T*>& list, T* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == item) {
        list.erase(list.begin() + static_cast<long>(i));
        return;
      }
  }

 private:
  friend class MeshRenderer;
  static void Watch(MeshRenderer* r);
  static void Unwatch(MeshRenderer* r);
  static void ListenersChanged(GameObject& go);
  static inline uint64_t checks_ = 0;
  static inline uint64_t nextLiveOrder_ = 0;
};

}  // namespace engine

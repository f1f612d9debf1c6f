// The render components that are live (enabled on active objects), kept in
// lists as they enable and disable so the renderer never searches the scene,
// and the visibility check that tells objects when every camera lost them.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Camera;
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

  // Tests every renderer against every camera; a renderer that was seen and
  // is now seen by none gets OnBecameInvisible on its object's components,
  // one that comes into view OnBecameVisible. Runs after LateUpdate.
  static void UpdateVisibility();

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
};

}  // namespace engine

// Rows of the log console, made once and reused: drawing the list after a filter change or a
// clear reuses the rows instead of creating objects.
#pragma once

#include <vector>

#include "platform/core/object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class GameObjectPool {
 public:
  GameObjectPool() = default;
  GameObjectPool(engine::GameObject* prefab, engine::Transform* parent, int poolSize, bool growable);

  // Makes `Capacity` inactive rows.
  void Init();
  // The first inactive row, a new one when none is free and the pool may grow, else null.
  engine::GameObject* GetGameObject();
  // Grows to `newSize` rows (never shrinks).
  void ResizePool(int newSize);
  engine::GameObject* AddGameObjectToPool();

  bool Growable = true;
  int Capacity = 0;
  const std::vector<engine::Ref<engine::GameObject>>& objects() const { return pool_; }

 private:
  engine::Ref<engine::GameObject> prefab_;
  engine::Ref<engine::GameObject> parent_;  // new rows go under it
  std::vector<engine::Ref<engine::GameObject>> pool_;
};

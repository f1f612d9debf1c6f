/*
 * Rows are lent by their active flag alone: GetGameObject hands out an inactive one, the caller
 * activates it to claim it and deactivates it to give it back.
 */
#include "debug/game_object_pool.h"

#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"

GameObjectPool::GameObjectPool(engine::GameObject* prefab, engine::Transform* parent, int poolSize, bool growable)
    : Growable(growable), Capacity(poolSize), prefab_(prefab), parent_(parent ? parent->gameObject() : nullptr) {}

void GameObjectPool::Init() { ResizePool(Capacity); }

engine::GameObject* GameObjectPool::GetGameObject() {
  for (const auto& r : pool_)
    if (engine::GameObject* go = r.get(); go && !go->activeSelf()) return go;
  return Growable ? AddGameObjectToPool() : nullptr;
}

void GameObjectPool::ResizePool(int newSize) {
  // Stops at the first failed creation; without a prefab the size would never grow and the loop
  // would not end.
  while (static_cast<int>(pool_.size()) < newSize)
    if (!AddGameObjectToPool()) break;
  if (newSize > Capacity) Capacity = newSize;
}

engine::GameObject* GameObjectPool::AddGameObjectToPool() {
  engine::GameObject* prefab = prefab_.get();
  if (!prefab) return nullptr;
  engine::GameObject* go = engine::Instantiate(prefab, parent_ ? &parent_->transform() : nullptr);
  if (!go) return nullptr;
  go->SetActive(false);
  pool_.emplace_back(go);
  // Keeps Capacity at or above the real count: growing past 301 rows makes it 302.
  if (static_cast<int>(pool_.size()) > Capacity) Capacity = static_cast<int>(pool_.size());
  return go;
}

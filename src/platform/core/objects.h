// Creating, finding and destroying objects: the calls game code uses.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace engine {

// Removes an object (with its children) or a component at the end of the
// frame, or after `delaySeconds` of game time.
void Destroy(Object* o, float delaySeconds = 0);
inline void Destroy(const Ref<GameObject>& r, float delaySeconds = 0) { Destroy(r.get(), delaySeconds); }
// Removes it now, with its OnDisable and OnDestroy callbacks.
void DestroyImmediate(Object* o);
// Keeps a root object (and its children) across single scene loads.
void DontDestroyOnLoad(GameObject* go);

// Copies `original` (a template or any object) with its children and
// components; references inside the copied tree point into the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* componentOfOriginal, Transform* parent = nullptr) {
  if (!componentOfOriginal) return nullptr;
  const GameObject* src = componentOfOriginal->gameObject();
  GameObject* copy = Instantiate(src, parent);
  if (!copy) return nullptr;
  // Same position in the component list of the same object.
  auto& a = src->components();
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].get() == componentOfOriginal && i < copy->components().size())
      return dynamic_cast<T*>(copy->components()[i].get());
  return copy->GetComponent<T>();
}

// An active object by name, or by path from a root ("Canvas/Main/BtnPlay").
GameObject* Find(std::string_view nameOrPath);
// Any object, active or not, by path from a scene root.
GameObject* FindByPath(std::string_view path);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
// Components across the loaded scenes (active ones unless asked).
std::vector<Component*> AllComponents(bool includeInactive);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Component* c : AllComponents(includeInactive))
    if (auto* t = ComponentAs<T>(c)) out.push_back(t);
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Component* c : AllComponents(includeInactive))
    if (auto* t = ComponentAs<T>(c)) return t;
  return nullptr;
}

}  // namespace engine

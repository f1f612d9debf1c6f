// GameObject: a named node of the scene tree with a tag, a layer, an active
// flag, a Transform (or RectTransform for UI) and an ordered component list.
// Objects are created through GameObject::Create / Instantiate and removed
// with Destroy; they are never deleted by hand.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Component;
class Transform;
class RectTransform;
class Scene;
struct TypeInfo;

class GameObject final : public Object {
 public:
  // A new root object in the active scene (or a child of `parent`).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // The same with a RectTransform, for UI.
  static GameObject* CreateUI(std::string name, Transform* parent = nullptr);

  std::string tag = "Untagged";
  int layer = 0;  // 0..31

  Transform& transform() const { return *transform_; }
  RectTransform* rectTransform() const;
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Path from the scene root, "Canvas/Main/BtnPlay".
  std::string path() const;

  template <class T>
  T* AddComponent();
  // Adds a component made by the type registry (loader, inspector, scripts).
  Component* AddComponent(const TypeInfo& type);

  // Typed lookups answer "is it a T" from a table kept per pair of types (component.h).
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  // By registered type name, including registered base types ("Selectable").
  Component* GetComponentByTypeName(std::string_view typeName) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Components here with their own OnBecameVisible/OnBecameInvisible: only objects with one
  // need a visibility check each frame.
  int visibilityListeners() const { return visibilityListeners_; }
  // Told when an object gains its first such component or loses its last (the renderers keep
  // their list of objects to check with it). Not told while the object itself is destroyed.
  static inline void (*onVisibilityListenersChanged)(GameObject& go) = nullptr;

 private:
  friend class World;
  friend class Transform;
  GameObject(std::string name, bool rect);
  ~GameObject() override;
  void attach(std::unique_ptr<Component> c);

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  int visibilityListeners_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool built_ = true;        // false while a loader is still filling it in
  bool destroying_ = false;  // callbacks of its removal are running
};

}  // namespace engine

// Component and Transform complete the picture for the templates above.
#include "platform/core/component.h"

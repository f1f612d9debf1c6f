/*
 * Builds, changes and tears down scene objects together with the components they own. Create and
 * CreateUI go through World::newObject, which places the object in the tree and then announces its
 * Transform to the World. Later components enter through attach, which links them to the object
 * before the World hears of them. The Transform is the first entry in components_, and transform_
 * is a plain pointer to that same instance.
 */
#include "platform/core/game_object.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace engine {

GameObject::GameObject(std::string n, bool rect) {
  name = std::move(n);
  auto t = rect ? std::unique_ptr<Transform>(new RectTransform()) : std::make_unique<Transform>();
  transform_ = t.get();
  transform_->gameObject_ = this;
  // The flag defaults to true and NewComponent, which would work it out, is bypassed here. The
  // Transform also skips attach, so visibilityListeners_ does not count it.
  transform_->hearsVisibility_ = false;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, then own components from last to first (the Transform last).
  auto kids = transform_->children_;
  // Walks a copy, so changes to children_ while a child is deleted cannot upset the loop.
  for (Transform* ch : kids) {
    ch->gameObject()->destroying_ = true;
    delete ch->gameObject();
  }
  while (!components_.empty()) components_.pop_back();
}

GameObject* World::newObject(std::string name, bool rect, Transform* parent, Scene* scene, bool built) {
  auto* go = new GameObject(std::move(name), rect);
  go->built_ = built;
  if (parent) {
    go->transform().SetParent(parent, false);
  } else {
    // The scene argument counts only for a root; with a parent it is ignored, and null means the
    // active scene.
    addRoot(go, scene ? *scene : activeScene());
    refreshActive(go);
  }
  onAttached(&go->transform());
  return go;
}

void World::retypeTransform(GameObject* go, bool rect) {
  Transform* old = go->transform_;
  if ((dynamic_cast<RectTransform*>(old) != nullptr) == rect) return;
  if (go->built_ || go->components_.size() != 1 || !old->children_.empty()) {
    Log::Error("'{0}': only an empty, unbuilt object can change its kind of transform", go->name);
    return;
  }
  auto t = rect ? std::unique_ptr<Transform>(new RectTransform()) : std::make_unique<Transform>();
  t->gameObject_ = go;
  t->hearsVisibility_ = false;
  t->localPosition = old->localPosition;
  t->localRotation = old->localRotation;
  t->localScale = old->localScale;
  // The new transform takes the old one's place in creation order.
  t->seq_ = old->seq_;
  t->behaviourSlot_ = old->behaviourSlot_;
  // A slot of -1, the default, fails the bounds test, and a slot now holding something else is
  // left alone.
  if (old->behaviourSlot_ < behaviours_.size() && behaviours_[old->behaviourSlot_] == old)
    behaviours_[old->behaviourSlot_] = t.get();
  // The assignment below deletes the old Transform, so transform_ and behaviours_ are pointed at
  // the new one first.
  go->transform_ = t.get();
  go->components_[0] = std::move(t);
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return World::get().newObject(std::move(name), false, parent, nullptr, true);
}
GameObject* GameObject::CreateUI(std::string name, Transform* parent) {
  return World::get().newObject(std::move(name), true, parent, nullptr, true);
}

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  World::get().refreshActive(this);
}

std::string GameObject::path() const {
  std::string p = name;
  // Prepends one ancestor per turn: "BtnPlay", "Main/BtnPlay", "Canvas/Main/BtnPlay".
  for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

// Takes ownership. The listener callback runs only when the count goes from 0 to 1, not for later
// listeners.
void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // Before Awake and OnEnable: a renderer the new component enables is checked from the start.
  if (raw->hearsVisibility_ && ++visibilityListeners_ == 1 && onVisibilityListenersChanged)
    onVisibilityListenersChanged(*this);
  World::get().onAttached(raw);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  Component* c = type.create();
  // Set before attach, so code that attaching sets off already finds the registered type.
  c->typeInfo_ = &type;
  attach(std::unique_ptr<Component>(c));
  return c;
}

// Returns the first match in list order, passing over components whose type is not registered.
Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_) {
    const TypeInfo* t = c->typeInfo();
    if (t && t->isA(typeName)) return c.get();
  }
  return nullptr;
}

}  // namespace engine

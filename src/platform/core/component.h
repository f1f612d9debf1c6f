// Component: the base of every behaviour. Override the callbacks you need;
// the frame loop calls them in the order written in docs/frame-order.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class Collider;
struct Collision;
struct TypeInfo;
class Component;

namespace detail {
template <class T>
T* NewComponent();
}

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const { return gameObject_->transform(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

  // The registered type (null for a component type nobody registered).
  const TypeInfo* typeInfo() const;
  // Dense id of the dynamic type, the row of the typed-lookup table.
  int classIndex() const;

  // --- callbacks -------------------------------------------------------
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults mark themselves so the loop stops calling them.
  virtual void FixedUpdate() { skip_ |= kSkipFixed; }
  virtual void Update() { skip_ |= kSkipUpdate; }
  virtual void LateUpdate() { skip_ |= kSkipLate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnBecameInvisible() {}
  virtual void OnBecameVisible() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}

  // --- routines --------------------------------------------------------
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // --- timed calls on the game clock -------------------------------------
  void Invoke(std::function<void()> fn, float delaySeconds);
  void InvokeRepeating(std::function<void()> fn, float delaySeconds, float rateSeconds);
  template <class T>
  void Invoke(void (T::*method)(), float delaySeconds) {
    addTimer(detail::KeyOf(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds, 0);
  }
  template <class T>
  void InvokeRepeating(void (T::*method)(), float delaySeconds, float rateSeconds) {
    addTimer(detail::KeyOf(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delaySeconds,
             rateSeconds);
  }
  void CancelInvoke();
  template <class T>
  void CancelInvoke(void (T::*method)()) { cancelTimer(detail::KeyOf(method)); }
  bool IsInvoking() const;
  template <class T>
  bool IsInvoking(void (T::*method)()) const { return isInvoking(detail::KeyOf(method)); }

  // --- shortcuts to the object -------------------------------------------
  template <class T>
  T* GetComponent() const { return gameObject_->GetComponent<T>(); }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
  template <class T>
  T* AddComponent() { return gameObject_->AddComponent<T>(); }

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;
  template <class T>
  friend T* detail::NewComponent();
  void addTimer(detail::MethodKey key, std::function<void()> fn, float delay, float rate);
  void cancelTimer(const detail::MethodKey& key);
  bool isInvoking(const detail::MethodKey& key) const;

  enum : uint8_t { kSkipFixed = 1, kSkipUpdate = 2, kSkipLate = 4 };
  GameObject* gameObject_ = nullptr;
  uint64_t seq_ = 0;         // creation order: the order of every per-frame pass
  mutable int classIndex_ = -1;  // dense id of the dynamic type, for typed lookups
  mutable const TypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
  // Has its own OnBecameVisible or OnBecameInvisible, so its object needs the visibility
  // check; a component made some way that could not tell counts as one.
  bool hearsVisibility_ = true;
  uint8_t skip_ = 0;
  uint8_t passes_ = 0;  // bit per frame pass list the component is in (World::Pass)
  int routineCount_ = 0;
  size_t behaviourSlot_ = static_cast<size_t>(-1);
};

namespace detail {

// "Is a component of class row `cls` a T" is answered by dynamic_cast once per pair of types,
// then read from this table: 0 not yet asked, 1 yes, -1 no. Per-object lookups run every
// frame; walking a type hierarchy (or comparing type names) each time does not pay.
struct TypeMemo {
  // Never freed: lookups may run during the exit-time teardown.
  static inline std::vector<std::vector<int8_t>>* rows = nullptr;
};
int ClassIndexOf(const std::type_info& type);
int NewTypeQuery();
bool IsASlow(const Component* c, int cls, int query, bool (*test)(const Component*));
template <class T>
int TypeQueryId() {
  static const int id = NewTypeQuery();
  return id;
}

template <class T>
bool IsA(const Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return true;
  } else {
    const int q = TypeQueryId<T>();
    const int cls = c->classIndex();
    if (const auto* rows = TypeMemo::rows; rows && static_cast<size_t>(cls) < rows->size()) {
      const auto& row = (*rows)[static_cast<size_t>(cls)];
      if (static_cast<size_t>(q) < row.size())
        if (int8_t v = row[static_cast<size_t>(q)]) return v > 0;
    }
    return IsASlow(c, cls, q, [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; });
  }
}

// Where a class's T part sits from its Component part, for a T beside Component (an interface):
// fixed for each class, so dynamic_cast finds it once per pair of types (the cross cast walks
// the whole hierarchy, hundreds of instructions, and drivers are asked for every fixed step).
struct CrossCastMemo {
  static constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN;
  static inline std::vector<std::vector<std::ptrdiff_t>>* rows = nullptr;  // never freed, as above
};
void* CrossCastSlow(Component* c, int cls, int query, void* (*cast)(Component*));

// A component as a T once IsA said yes: a static cast when T is a component class, the
// remembered offset for interfaces beside Component.
template <class T>
T* AsA(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    return static_cast<T*>(c);
  } else {
    const int q = TypeQueryId<T>();
    const int cls = c->classIndex();
    if (const auto* rows = CrossCastMemo::rows; rows && static_cast<size_t>(cls) < rows->size()) {
      const auto& row = (*rows)[static_cast<size_t>(cls)];
      if (static_cast<size_t>(q) < row.size())
        if (const std::ptrdiff_t off = row[static_cast<size_t>(q)]; off != CrossCastMemo::kUnknown)
          return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
    }
    return static_cast<T*>(
        CrossCastSlow(c, cls, q, [](Component* x) -> void* { return dynamic_cast<T*>(x); }));
  }
}

}  // namespace detail

// `c` as a T (a component class or an interface it implements), or null: what dynamic_cast
// says, answered from the per-type tables after the first time.
template <class T>
T* ComponentAs(Component* c) {
  return c && detail::IsA<T>(c) ? detail::AsA<T>(c) : nullptr;
}

namespace detail {

// Whether T, or a class between it and Component, declares its own visibility callbacks:
// `&T::OnBecameInvisible` names Component's member only when nobody on the way overrode it.
// A callback out of reach (a private override) counts as declared.
template <class T>
constexpr bool HearsVisibility() {
  if constexpr (requires { &T::OnBecameInvisible; &T::OnBecameVisible; })
    return !std::is_same_v<decltype(&T::OnBecameInvisible), void (Component::*)()> ||
           !std::is_same_v<decltype(&T::OnBecameVisible), void (Component::*)()>;
  else
    return true;
}

// Every component type comes to life here (AddComponent<T>, the type registry), where its
// static type still says which callbacks it has.
template <class T>
T* NewComponent() {
  T* c = new T();
  static_cast<Component*>(c)->hearsVisibility_ = HearsVisibility<T>();
  return c;
}

}  // namespace detail

inline int Component::classIndex() const {
  if (classIndex_ < 0) classIndex_ = detail::ClassIndexOf(typeid(*this));
  return classIndex_;
}

template <class T>
T* GameObject::AddComponent() {
  T* c = detail::NewComponent<T>();
  attach(std::unique_ptr<Component>(c));
  return c;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (detail::IsA<T>(c.get())) return detail::AsA<T>(c.get());
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (detail::IsA<T>(c.get())) out.push_back(detail::AsA<T>(c.get()));
  return out;
}

}  // namespace engine

#include "platform/core/transform.h"

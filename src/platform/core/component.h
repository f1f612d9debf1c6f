// Component: the base of every behaviour. Override the callbacks you need;
// the frame loop calls them in the order written in docs/frame-order.md.
#pragma once

#include <functional>
#include <string>

#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class Collider;
struct Collision;
struct TypeInfo;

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
  void addTimer(detail::MethodKey key, std::function<void()> fn, float delay, float rate);
  void cancelTimer(const detail::MethodKey& key);
  bool isInvoking(const detail::MethodKey& key) const;

  enum : uint8_t { kSkipFixed = 1, kSkipUpdate = 2, kSkipLate = 4 };
  GameObject* gameObject_ = nullptr;
  mutable const TypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
  uint8_t skip_ = 0;
  int routineCount_ = 0;
  size_t behaviourSlot_ = static_cast<size_t>(-1);
};

}  // namespace engine

#include "platform/core/transform.h"

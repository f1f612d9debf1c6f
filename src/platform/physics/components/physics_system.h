// Engine-internal: the lists behind the physics components. Components are
// reached from the world's user-data words, which hold an {index,
// generation} handle of the object table, so a body outliving its
// component can never lead to freed memory.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/components/physics.h"

namespace engine {

class Collider;
class Rigidbody;
class VisibilityBounds;

namespace detail {

inline uint64_t PackRef(const Object* o) {
  return o ? (static_cast<uint64_t>(o->objectIndex()) << 32) | o->objectGeneration() : 0;
}
template <class T>
T* UnpackRef(uint64_t v) {
  if (!v) return nullptr;
  Object* o = ObjectTable::Lookup(static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v));
  return dynamic_cast<T*>(o);
}

// A list of raw pointers with O(1) removal; every member takes itself out
// before it dies, so the pointers are always live.
template <class T>
struct SlotList {
  std::vector<T*> items;
  void add(T* t, size_t& slot) {
    if (slot != static_cast<size_t>(-1)) return;
    slot = items.size();
    items.push_back(t);
  }
  template <class SlotOf>
  void remove(size_t& slot, SlotOf slotOf) {
    if (slot == static_cast<size_t>(-1)) return;
    T* last = items.back();
    items[slot] = last;
    slotOf(last) = slot;
    items.pop_back();
    slot = static_cast<size_t>(-1);
  }
};

struct PhysicsSystem {
  static PhysicsSystem& get();

  PhysicsWorld& world() { return *world_; }
  void MarkPending(Rigidbody* rb);
  void MarkPending(Collider* c);
  // Bodies first, so colliders find the body they join.
  void FlushPending();
  void SyncIn();
  void WriteOut();
  void Dispatch();
  void UpdateVisibility();

  PhysicsWorld* world_ = nullptr;
  std::vector<Ref<Rigidbody>> pendingBodies;
  std::vector<Ref<Collider>> pendingColliders;
  SlotList<Rigidbody> bodies;
  SlotList<Collider> colliders;
  std::vector<VisibilityBounds*> visibles;
  bool hasManualView = false;
  ViewVolume manualView;
  std::function<void(std::vector<ViewVolume>&)> viewProvider;
  std::function<bool(const GameObject&, Aabb*)> boundsProvider;
  std::vector<ViewVolume> views;  // reused each frame
  std::vector<Rigidbody*> scratchBodies;  // reused each step
  std::vector<Collider*> scratchColliders;
  std::vector<Ref<VisibilityBounds>> scratchVisibles;
};

}  // namespace detail
}  // namespace engine

// Every engine object (game objects and components) lives in one table of
// slots. A Ref<T> is an {index, generation} handle into that table: once the
// object is destroyed its slot's generation moves on and every Ref to it reads
// empty, so no holder can ever reach freed memory.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;

  uint32_t objectIndex() const { return index_; }
  uint32_t objectGeneration() const { return generation_; }
  // True from Destroy() until the object is removed at the end of the frame.
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class World;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
  bool destroyPending_ = false;
};

class ObjectTable {
 public:
  // Inline: every Ref read is one, many times a frame.
  static Object* Lookup(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.object : nullptr;
  }
  static size_t LiveCount();

 private:
  friend class Object;
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // Constant-initialised, so it outlives every object torn down at exit. Slot 0 is the null
  // handle, made with the first object.
  static inline std::vector<Slot> slots_;
  static std::vector<uint32_t>& freeList();
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) {
      index_ = p->objectIndex();
      generation_ = p->objectGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const {
    Object* o = ObjectTable::Lookup(index_, generation_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { index_ = generation_ = 0; }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

[[noreturn]] void NullRefFailure(const char* typeName);

template <class T>
T* Ref<T>::operator->() const {
  T* p = get();
  if (!p) NullRefFailure(typeid(T).name());
  return p;
}

}  // namespace engine

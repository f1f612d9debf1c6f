/*
 * Gives each object a table slot while it is being built and returns the slot when it is
 * destroyed, reusing freed slots before the table grows.
 */
#include "platform/core/object.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

std::vector<uint32_t>& ObjectTable::freeList() {
  static std::vector<uint32_t> f;
  return f;
}

size_t ObjectTable::LiveCount() {
  size_t n = 0;
  for (const Slot& s : slots_) n += s.object != nullptr;
  return n;
}

Object::Object() {
  auto& slots = ObjectTable::slots_;
  // Fills slot 0 first, so that no object ever gets index 0.
  if (slots.empty()) slots.emplace_back();
  auto& freeList = ObjectTable::freeList();
  if (!freeList.empty()) {
    index_ = freeList.back();
    freeList.pop_back();
  } else {
    index_ = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index_].object = this;
  generation_ = slots[index_].generation;
}

Object::~Object() {
  auto& slot = ObjectTable::slots_[index_];
  slot.object = nullptr;
  // Must change before the slot is reused, or old handles would match its next object.
  ++slot.generation;
  ObjectTable::freeList().push_back(index_);
}

void NullRefFailure(const char* typeName) {
  std::fprintf(stderr, "fatal: dereferenced an empty Ref<%s>\n", typeName);
  std::abort();
}

}  // namespace engine

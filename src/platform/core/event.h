// Multicast handler list. Handlers are added with an owner (skipped and
// dropped once the owner is destroyed) or as a closure identified by a
// Subscription token. A dispatch walks a snapshot: handlers added during it
// wait for the next dispatch, handlers removed during it are not called again.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace engine {

struct Subscription {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
template <class M>
MethodKey KeyOf(M m) {
  static_assert(sizeof(M) <= sizeof(MethodKey));
  MethodKey k{};
  std::memcpy(k.data(), &m, sizeof(M));
  return k;
}
uint64_t NextSubscriptionId();
}  // namespace detail

template <class... Args>
class Event {
 public:
  template <class T, class... P>
  void Add(T* owner, void (T::*method)(P...)) {
    auto h = std::make_shared<Handler>();
    h->owner = Ref<Object>(static_cast<Object*>(owner));
    h->hasOwner = true;
    h->key = detail::KeyOf(method);
    h->fn = [owner, method](Args... a) { (owner->*method)(a...); };
    handlers_.push_back(std::move(h));
  }
  // A closure tied to an owner: dropped with the owner, removable by owner.
  template <class F>
  Subscription Add(Object* owner, F&& fn) {
    Subscription s = Add(std::forward<F>(fn));
    handlers_.back()->owner = Ref<Object>(owner);
    handlers_.back()->hasOwner = owner != nullptr;
    return s;
  }
  Subscription Add(std::function<void(Args...)> fn) {
    auto h = std::make_shared<Handler>();
    h->fn = std::move(fn);
    h->id = detail::NextSubscriptionId();
    handlers_.push_back(h);
    return {h->id};
  }

  template <class T, class... P>
  void Remove(T* owner, void (T::*method)(P...)) {
    auto key = detail::KeyOf(method);
    Ref<Object> o(static_cast<Object*>(owner));
    erase([&](const Handler& h) { return h.hasOwner && h.owner == o && h.key == key; });
  }
  void Remove(Subscription s) {
    erase([&](const Handler& h) { return s.id != 0 && h.id == s.id; });
  }
  void RemoveOwner(Object* owner) {
    Ref<Object> o(owner);
    erase([&](const Handler& h) { return h.hasOwner && h.owner == o; });
  }
  void Clear() {
    for (auto& h : handlers_) h->alive = false;
    handlers_.clear();
  }

  void Invoke(Args... args) {
    if (handlers_.empty()) return;
    auto snapshot = handlers_;
    bool sawDead = false;
    for (auto& h : snapshot) {
      if (!h->alive) continue;
      if (h->hasOwner && !h->owner) {
        h->alive = false;
        sawDead = true;
        continue;
      }
      h->fn(args...);
    }
    if (sawDead) erase([](const Handler& h) { return !h.alive; });
  }
  void operator()(Args... args) { Invoke(args...); }

  // Live handlers (whose owners still exist).
  size_t size() const {
    size_t n = 0;
    for (auto& h : handlers_) n += h->alive && (!h->hasOwner || h->owner);
    return n;
  }
  bool empty() const { return size() == 0; }

 private:
  struct Handler {
    std::function<void(Args...)> fn;
    Ref<Object> owner;
    bool hasOwner = false;
    detail::MethodKey key{};
    uint64_t id = 0;
    bool alive = true;
  };
  template <class Pred>
  void erase(Pred pred) {
    for (size_t i = 0; i < handlers_.size();) {
      if (pred(*handlers_[i])) {
        handlers_[i]->alive = false;
        handlers_.erase(handlers_.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  std::vector<std::shared_ptr<Handler>> handlers_;
};

}  // namespace engine

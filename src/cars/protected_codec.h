// Scene files write protected numbers as the plain numbers they hold.
#pragma once

#include "platform/scene/codec.h"
#include "platform/system/protected_value.h"

namespace engine {

template <class T>
struct Codec<Protected<T>> {
  static void read(const Json& j, Protected<T>& v, LoadContext& ctx) {
    T x = v.get();
    Codec<T>::read(j, x, ctx);
    v = x;
  }
  static void write(const Protected<T>& v, Json& out) { Codec<T>::write(v.get(), out); }
  static void copy(Protected<T>& d, const Protected<T>& s, CloneContext&) { d = s.get(); }
};

}  // namespace engine

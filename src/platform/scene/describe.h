// Registering a type's fields and operations, once, for the loader, Instantiate
// and any inspector:
//
//   void GameManager::describe(Describer<GameManager>& d) {
//     d.field("Default_Player_Money", &GameManager::Default_Player_Money, "credits at first start");
//     d.method("Buy_Car", &GameManager::Buy_Car);
//   }
//   RegisterComponent<GameManager>("GameManager");
//
// A field's default is the value of its member initializer.
#pragma once

#include <string>
#include <typeindex>

#include "platform/scene/codec.h"

namespace engine {

namespace detail {
// Turns a CallArg into one parameter type of a described method: `kind` tells what argument the
// method takes, `get` extracts it at call time. The primary template has no body, so describing a
// method whose parameter has no specialization fails to compile.
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<void> {
  static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct ArgTraits<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  // A float is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; true gives 1. An argument of
  // another kind gives 0 rather than an error.
  static int get(const CallArg& a) {
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
    auto* i = std::get_if<int>(&a);
    return i ? *i : 0;
  }
};
template <>
struct ArgTraits<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  // Only an int is converted; a bool is not, so true arrives here as 0.
  static float get(const CallArg& a) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    auto* f = std::get_if<float>(&a);
    return f ? *f : 0.f;
  }
};
template <>
struct ArgTraits<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  // Any int but 0 counts as true. A float is not converted and gives false, even 1.0.
  static bool get(const CallArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    auto* b = std::get_if<bool>(&a);
    return b && *b;
  }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static std::string get(const CallArg& a) {
    auto* s = std::get_if<std::string>(&a);
    return s ? *s : std::string();
  }
};
// `get` still returns a string by value; the temporary lives until the end of the call expression,
// so the method's reference stays valid while it runs.
template <>
struct ArgTraits<const std::string&> : ArgTraits<std::string> {};
template <>
struct ArgTraits<GameObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  // Yields null both for an argument of another kind and for a Ref that holds nothing, so a method
  // taking a GameObject* must accept null.
  static GameObject* get(const CallArg& a) {
    auto* r = std::get_if<Ref<GameObject>>(&a);
    return r ? r->get() : nullptr;
  }
};
template <>
struct ArgTraits<Ref<GameObject>> {
  static constexpr ArgKind kind = ArgKind::Object;
  static Ref<GameObject> get(const CallArg& a) {
    auto* r = std::get_if<Ref<GameObject>>(&a);
    return r ? *r : Ref<GameObject>();
  }
};
// Passes everything on to the file's context and counts the faults.
struct CountingContext : LoadContext {
  explicit CountingContext(LoadContext& c) : inner(c) {}
  void error(const std::string& message) override {
    ++faults;
    inner.error(message);
  }
  void deferRef(const std::string& path, std::function<std::string(GameObject*)> assign) override {
    inner.deferRef(path, std::move(assign));
  }
  GameObject* resource(const std::string& path) override { return inner.resource(path); }
  LoadContext& inner;
  int faults = 0;
};
}  // namespace detail

template <class T>
class Describer {
 public:
  explicit Describer(TypeInfo& info) : info_(info) {}

  // `C` may be a base of T, because &T::x has the base's type when x is inherited. The three
  // functions work on untyped pointers that must point to a T exactly; a pointer to a base
  // subobject may have another address.
  template <class M, class C>
  Describer& field(const char* name, M C::*member, const char* doc = "") {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.doc = doc;
    f.read = [member](const Json& j, void* self, LoadContext& ctx) {
      Codec<M>::read(j, static_cast<T*>(self)->*member, ctx);
    };
    f.write = [member](const void* self, Json& out) { Codec<M>::write(static_cast<const T*>(self)->*member, out); };
    f.copy = [member](void* dst, const void* src, CloneContext& ctx) {
      Codec<M>::copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A number field whose content must lie within [lowest, highest]: a value outside is a fault of
  // the file, reported with the field like any other.
  template <class M, class C>
  Describer& bounded(const char* name, M C::*member, M lowest, M highest, const char* doc = "") {
    // field() fills in name, doc, write and copy; only the reader of the entry just pushed is then
    // replaced.
    field(name, member, doc);
    FieldInfo& f = info_.fields.back();
    f.read = [member, lowest, highest](const Json& j, void* self, LoadContext& ctx) {
      // The number is read into a local, so the member keeps its old value on every failure. With
      // bounds 0 and 10, a 12 is reported and the member stays as it was; 0 and 10 themselves
      // pass.
      M value = static_cast<T*>(self)->*member;
      detail::CountingContext counting(ctx);
      Codec<M>::read(j, value, counting);
      // The codec has already reported its fault through the context, so a range message on top
      // would be noise.
      if (counting.faults) return;
      if (value < lowest || value > highest) {
        ctx.error("must be between " + std::to_string(lowest) + " and " + std::to_string(highest) + ", found " +
                  std::to_string(value));
        return;
      }
      static_cast<T*>(self)->*member = value;
    };
    return *this;
  }

  template <class R, class C>
  Describer& method(const char* name, R (C::*m)()) {
    // The method's result, whatever R is, is dropped.
    add(name, ArgKind::None, [m](Component* c, const CallArg&) { (static_cast<T*>(c)->*m)(); });
    return *this;
  }
  template <class R, class C, class A>
  Describer& method(const char* name, R (C::*m)(A)) {
    using Traits = detail::ArgTraits<A>;
    add(name, Traits::kind, [m](Component* c, const CallArg& a) { (static_cast<T*>(c)->*m)(Traits::get(a)); });
    return *this;
  }

 private:
  void add(const char* name, ArgKind kind, std::function<void(Component*, const CallArg&)> fn) {
    static_assert(std::is_base_of_v<Component, T>, "operations belong to components");
    info_.methods.push_back({name, kind, std::move(fn)});
  }
  TypeInfo& info_;
};

template <class T>
concept HasDescribe = requires(Describer<T>& d) { T::describe(d); };

// Registers a component type under `name`; `Base` (registered first) lends
// its fields and operations.
template <class T, class Base = Component>
const TypeInfo& RegisterComponent(const char* name) {
  // A second registration of the same type returns here with the first description, so fields and
  // methods are not appended twice.
  TypeInfo& info = TypeRegistry::Add(name, typeid(T));
  if (info.described) return info;
  info.described = true;
  if constexpr (!std::is_same_v<Base, Component>) {
    // The loader follows this link when a field is not among the type's own, which is why Base has
    // to be in the registry by now.
    info.base = TypeRegistry::Find(std::type_index(typeid(Base)));
  }
  info.create = []() -> Component* { return detail::NewComponent<T>(); };
  // Gives the address the field functions expect: the cast from Component to T can shift the
  // pointer when T has several bases.
  info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
  if constexpr (requires(Describer<T>& d) { T::describe(d); }) {
    Describer<T> d(info);
    T::describe(d);
  }
  return info;
}

// Describes a plain struct on first use and returns the same TypeInfo afterwards. Unlike
// RegisterComponent it needs T::describe and a default constructor, and sets no base.
template <class T>
const TypeInfo& RecordType() {
  static const TypeInfo& info = [] () -> const TypeInfo& {
    TypeInfo& t = TypeRegistry::Add(detail::TypeNameOf(typeid(T)), typeid(T));
    if (!t.described) {
      t.described = true;
      t.createRecord = []() -> void* { return new T(); };
      // Pairs with createRecord: the pointer must be one that this type's createRecord returned,
      // since the delete goes through T.
      t.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
      Describer<T> d(t);
      T::describe(d);
    }
    return t;
  }();
  return info;
}

}  // namespace engine

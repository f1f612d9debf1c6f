// How each field type is read from scene JSON, written back and copied by
// Instantiate. Plain values are handled out of line (codec.cpp) so that only
// the loader compiles the JSON library; containers, references, enums and
// described records are templates over those.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"

namespace engine {

template <class T>
class Describer;

// Errors and deferred references of one file being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Logs one line naming the file, the object path and the field.
  virtual void error(const std::string& message) = 0;
  // Resolves an object path of the file once the whole tree exists; `assign`
  // returns an error text or "".
  virtual void deferRef(const std::string& path, std::function<std::string(GameObject*)> assign) = 0;
  // A template by resource path (null with an error when missing).
  virtual GameObject* resource(const std::string& path) = 0;
  // The same for a field that holds the template itself: loaders may hand out its root at once
  // and read the file only when the template is first used.
  virtual GameObject* templateReference(const std::string& path) { return resource(path); }
  void pushField(const std::string& name) { fieldPath_.push_back(name); }
  void popField() { fieldPath_.pop_back(); }
  std::string fieldPath() const;

 private:
  std::vector<std::string> fieldPath_;
};

// Maps originals to their copies while a tree is cloned.
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  // The copy of `original` if it lies in the cloned tree, else `original`.
  virtual Object* remap(Object* original) = 0;
};

// --- JSON access for the templates (implemented with the JSON library) ---
namespace json_access {
bool isNull(const Json& j);
bool isArray(const Json& j);
size_t size(const Json& j);
const Json& at(const Json& j, size_t i);
const Json* member(const Json& j, const char* key);
void setArray(Json& out);
Json& append(Json& arr);
}  // namespace json_access

// Enumerations read from their names ("FR") or numbers.
class EnumRegistry {
 public:
  static void Add(std::type_index type, std::vector<std::pair<std::string, int>> names);
  // True and sets `value` when `name` is a registered name of `type`.
  static bool Lookup(std::type_index type, const std::string& name, int& value);
  static std::string Name(std::type_index type, int value);
};
template <class E>
void RegisterEnum(std::vector<std::pair<std::string, int>> names) {
  EnumRegistry::Add(typeid(E), std::move(names));
}

template <class T, class Enable = void>
struct Codec;

#define CS_PLAIN_CODEC(T)                                           \
  template <>                                                       \
  struct Codec<T> {                                                 \
    static void read(const Json& j, T& v, LoadContext& ctx);        \
    static void write(const T& v, Json& out);                       \
    static void copy(T& d, const T& s, CloneContext&) { d = s; }    \
  };
CS_PLAIN_CODEC(int)
CS_PLAIN_CODEC(int64_t)
CS_PLAIN_CODEC(float)
CS_PLAIN_CODEC(double)
CS_PLAIN_CODEC(bool)
CS_PLAIN_CODEC(std::string)
CS_PLAIN_CODEC(Vec2)
CS_PLAIN_CODEC(Vec3)
CS_PLAIN_CODEC(Quat)
CS_PLAIN_CODEC(Color)
CS_PLAIN_CODEC(Rect)
#undef CS_PLAIN_CODEC

namespace detail {
int ReadEnum(const Json& j, std::type_index type, LoadContext& ctx);
void WriteEnum(int v, std::type_index type, Json& out);
std::string TypeNameOf(std::type_index t);
std::string ReadRefPath(const Json& j, std::string& component, std::string& resource, LoadContext& ctx);
void WriteRef(Object* o, Json& out);
// Reads `j` as a described record: each member must be a field of `type`.
void ReadRecord(const Json& j, void* self, const TypeInfo& type, LoadContext& ctx);
void WriteRecord(const void* self, const TypeInfo& type, Json& out);
void CopyRecord(void* dst, const void* src, const TypeInfo& type, CloneContext& ctx);
}  // namespace detail

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(const Json& j, E& v, LoadContext& ctx) { v = static_cast<E>(detail::ReadEnum(j, typeid(E), ctx)); }
  static void write(const E& v, Json& out) { detail::WriteEnum(static_cast<int>(v), typeid(E), out); }
  static void copy(E& d, const E& s, CloneContext&) { d = s; }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!json_access::isArray(j)) {
      ctx.error("expected an array");
      return;
    }
    size_t n = json_access::size(j);
    v.clear();
    v.resize(n);
    for (size_t i = 0; i < n; ++i) {
      ctx.pushField("[" + std::to_string(i) + "]");
      Codec<T>::read(json_access::at(j, i), v[i], ctx);
      ctx.popField();
    }
  }
  static void write(const std::vector<T>& v, Json& out) {
    json_access::setArray(out);
    for (const T& e : v) Codec<T>::write(e, json_access::append(out));
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, CloneContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) Codec<T>::copy(d[i], s[i], ctx);
  }
};

// std::vector<bool> is special in the standard library; keep it plain.
template <>
struct Codec<std::vector<bool>> {
  static void read(const Json& j, std::vector<bool>& v, LoadContext& ctx);
  static void write(const std::vector<bool>& v, Json& out);
  static void copy(std::vector<bool>& d, const std::vector<bool>& s, CloneContext&) { d = s; }
};

template <class T>
struct Codec<Ref<T>> {
  static void read(const Json& j, Ref<T>& field, LoadContext& ctx) {
    if (json_access::isNull(j)) {
      field.reset();
      return;
    }
    std::string component, resource;
    std::string path = detail::ReadRefPath(j, component, resource, ctx);
    Ref<T>* target = &field;
    auto assign = [target, component](GameObject* go) -> std::string {
      if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
        *target = Ref<T>(go);
        return {};
      } else {
        Component* c = nullptr;
        if (!component.empty()) {
          c = go->GetComponentByTypeName(component);
          if (!c) return "'" + go->path() + "' has no component " + component;
        } else {
          c = go->GetComponent<T>();
        }
        T* t = dynamic_cast<T*>(c);
        if (!t) return "'" + go->path() + "' has no " + detail::TypeNameOf(typeid(T));
        *target = Ref<T>(t);
        return {};
      }
    };
    if (!resource.empty()) {
      constexpr bool wholeTemplate = std::is_same_v<T, GameObject> || std::is_same_v<T, Object>;
      if (GameObject* asset = wholeTemplate && component.empty() ? ctx.templateReference(resource)
                                                                   : ctx.resource(resource)) {
        std::string err = assign(asset);
        if (!err.empty()) ctx.error(err);
      }
      return;
    }
    if (!path.empty()) ctx.deferRef(path, assign);
  }
  static void write(const Ref<T>& v, Json& out) {
    T* p = v.get();
    detail::WriteRef(static_cast<Object*>(p), out);
  }
  static void copy(Ref<T>& d, const Ref<T>& s, CloneContext& ctx) {
    T* p = s.get();
    d = p ? Ref<T>(static_cast<T*>(ctx.remap(static_cast<Object*>(p)))) : Ref<T>();
  }
};

template <class T>
concept DescribedRecord = requires(Describer<T>& d) { T::describe(d); } && !std::is_base_of_v<Component, T>;

template <class T>
const TypeInfo& RecordType();

template <DescribedRecord T>
struct Codec<T> {
  static void read(const Json& j, T& v, LoadContext& ctx) { detail::ReadRecord(j, &v, RecordType<T>(), ctx); }
  static void write(const T& v, Json& out) { detail::WriteRecord(&v, RecordType<T>(), out); }
  static void copy(T& d, const T& s, CloneContext& ctx) { detail::CopyRecord(&d, &s, RecordType<T>(), ctx); }
};

}  // namespace engine

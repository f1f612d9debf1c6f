// Run-time descriptions of component and record types: their fields (read
// from and written to JSON, copied by Instantiate) and their bindable
// operations (called by UI events bound in data). Each type registers once;
// see platform/scene/describe.h for how a type describes itself.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/object.h"

namespace engine {

using Json = nlohmann::json;
class Component;
class GameObject;
class LoadContext;
class CloneContext;

// The constant argument of a bound operation, or the value a widget passes.
using CallArg = std::variant<std::monostate, int, float, std::string, bool, Ref<GameObject>>;
enum class ArgKind { None, Int, Float, String, Bool, Object };
const char* ArgKindName(ArgKind k);
ArgKind KindOf(const CallArg& a);

struct FieldInfo {
  std::string name;
  std::string doc;
  // `self` is the described type itself (see TypeInfo::self).
  std::function<void(const Json& value, void* self, LoadContext& ctx)> read;
  std::function<void(const void* self, Json& out)> write;
  std::function<void(void* dst, const void* src, CloneContext& ctx)> copy;
};

struct MethodInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component*, const CallArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::function<Component*()> create;          // components only
  std::function<void*(Component*)> self;       // component -> pointer to this type
  std::function<void*()> createRecord;         // records only (for defaults)
  std::function<void(void*)> destroyRecord;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool described = false;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
  bool isA(std::string_view typeName) const;
  // Every field of this type and its bases, bases first.
  std::vector<std::pair<const TypeInfo*, const FieldInfo*>> allFields() const;
};

class TypeRegistry {
 public:
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  static TypeInfo& Add(std::string name, std::type_index type);
  static std::vector<const TypeInfo*> All();
};

}  // namespace engine

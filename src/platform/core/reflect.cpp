/*
 * Keeps the process-wide table of type descriptions and answers questions about them. Add creates
 * an entry and indexes it by name and by C++ type, and both Find overloads read those indexes.
 * Lookups on a TypeInfo climb its base links, so inherited members are found without being copied
 * into the derived type.
 */
#include "platform/core/reflect.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace engine {

const char* ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Bool: return "bool";
    case ArgKind::Object: return "object";
  }
  return "?";
}

// Relies on ArgKind listing its values in the order of the CallArg alternatives: index 3 holds a
// std::string and becomes ArgKind::String. Change both together.
ArgKind KindOf(const CallArg& a) { return static_cast<ArgKind>(a.index()); }

// The search starts at the most derived type, so a field there hides one of the same name in a
// base.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

bool TypeInfo::isA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

std::vector<std::pair<const TypeInfo*, const FieldInfo*>> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<std::pair<const TypeInfo*, const FieldInfo*>> out;
  for (const TypeInfo* t : chain)
    for (auto& f : t->fields) out.emplace_back(t, &f);
  return out;
}

namespace {
// The descriptions are held by unique_ptr so that the pointers in both maps, and those handed out,
// stay valid when the vector grows.
struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;
  std::map<std::string, TypeInfo*, std::less<>> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
};
Registry& reg() {
  static Registry r;
  return r;
}
}  // namespace

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& r = reg();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto& r = reg();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
  auto& r = reg();
  // Adding a type again returns its existing entry and ignores the new name.
  if (auto it = r.byType.find(type); it != r.byType.end()) return *it->second;
  auto t = std::make_unique<TypeInfo>();
  t->name = name;
  t->type = type;
  TypeInfo* p = t.get();
  r.types.push_back(std::move(t));
  r.byName[name] = p;
  r.byType[type] = p;
  return *p;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& t : reg().types) out.push_back(t.get());
  return out;
}

}  // namespace engine

/*
 * Converts JSON values to field values and back, reporting misfits through LoadContext. Whole
 * numbers pass through ReadWhole and tuples through ReadFloats, and these plain readers leave the
 * field unchanged when the input does not fit. The detail functions back the templates of the
 * header: enums go through the name registry, references become object paths, and records walk
 * their TypeInfo, calling the codec of each field in turn.
 */
#include "platform/scene/codec.h"

#include <cxxabi.h>

#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace engine {

// Index parts attach without a dot: "onClick", "[2]", "arg" gives "onClick[2].arg".
std::string LoadContext::fieldPath() const {
  std::string out;
  for (auto& p : fieldPath_) {
    if (!out.empty() && p[0] != '[') out += '.';
    out += p;
  }
  return out;
}

namespace json_access {
bool isNull(const Json& j) { return j.is_null(); }
bool isArray(const Json& j) { return j.is_array(); }
size_t size(const Json& j) { return j.size(); }
const Json& at(const Json& j, size_t i) { return j.at(i); }
// Null both for a missing key and for a value that is no object. The pointer leads into j and
// lives no longer than it.
const Json* member(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}
void setArray(Json& out) { out = Json::array(); }
// The reference holds only until the next append, which may move the elements, so each one must be
// filled before another is added.
Json& append(Json& arr) {
  arr.push_back(nullptr);
  return arr.back();
}
}  // namespace json_access

namespace {
const char* KindName(const Json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "a bool";
  // Integers also count as numbers in the library, so they must be tested before the general case.
  if (j.is_number_integer() || j.is_number_unsigned()) return "an integer";
  if (j.is_number()) return "a number";
  if (j.is_string()) return "a string";
  if (j.is_array()) return "an array";
  return "an object";
}
void Mismatch(const Json& j, const char* expected, LoadContext& ctx) {
  ctx.error(std::string("expected ") + expected + ", found " + KindName(j));
}

// A whole number within [lo, hi], written as an integer or as a whole float ("3" and "3.0" are
// the same number to a content author, and both must fit the field).
bool ReadWhole(const Json& j, long long lo, long long hi, long long& out, LoadContext& ctx) {
  // Must come first, since unsigned values also pass is_number_integer. 9223372036854775808 would
  // not fit a long long, so the bound is checked before the conversion; the hi < 0 test keeps a
  // negative bound from turning into a huge unsigned one.
  if (j.is_number_unsigned()) {
    const unsigned long long u = j.get<unsigned long long>();
    if (hi < 0 || u > static_cast<unsigned long long>(hi)) return ctx.error("integer out of range"), false;
    out = static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    out = j.get<long long>();
  } else if (j.is_number_float()) {
    const double d = j.get<double>();
    // 3.0 passes and 3.5 is refused. The finite test comes first because an infinity equals its
    // own floor.
    if (!std::isfinite(d) || std::floor(d) != d) return Mismatch(j, "an integer", ctx), false;
    // Beyond +-2^63 no long long holds it; the bounds of the field decide below.
    if (d < -9.2e18 || d > 9.2e18) return ctx.error("integer out of range"), false;
    out = static_cast<long long>(d);
  } else {
    return Mismatch(j, "an integer", ctx), false;
  }
  if (out < lo || out > hi) return ctx.error("integer out of range"), false;
  return true;
}
// `out` must have room for maxN values. Elements past the end of a shorter array keep what the
// caller put there, and a failure may leave `out` partly written, so it is used only on true.
bool ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, const char* what, LoadContext& ctx) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) {
    Mismatch(j, what, ctx);
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      Mismatch(j, what, ctx);
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}
}  // namespace

void Codec<int>::read(const Json& j, int& v, LoadContext& ctx) {
  long long x = 0;
  if (ReadWhole(j, INT32_MIN, INT32_MAX, x, ctx)) v = static_cast<int>(x);
}
void Codec<int>::write(const int& v, Json& out) { out = v; }

void Codec<int64_t>::read(const Json& j, int64_t& v, LoadContext& ctx) {
  if (j.is_string()) {
    // Tick counts and the like are written as decimal text; all of it must be the number.
    const std::string s = j.get<std::string>();
    size_t used = 0;
    try {
      // Text without digits throws invalid_argument, which the last catch swallows. That case and
      // trailing characters, as in "12ab" (2 of 4 used), both reach the error below.
      const long long x = std::stoll(s, &used);
      if (used == s.size()) {
        v = x;
        return;
      }
    } catch (const std::out_of_range&) {
      ctx.error("integer out of range");
      return;
    } catch (...) {
    }
    ctx.error("expected an integer");
    return;
  }
  long long x = 0;
  if (ReadWhole(j, INT64_MIN, INT64_MAX, x, ctx)) v = x;
}
void Codec<int64_t>::write(const int64_t& v, Json& out) { out = v; }

void Codec<float>::read(const Json& j, float& v, LoadContext& ctx) {
  if (!j.is_number()) return Mismatch(j, "a number", ctx);
  const double d = j.get<double>();
  // The limit is the largest finite float; converting a double beyond it would be undefined.
  // Written as a negated <= so that NaN fails too.
  if (!(std::fabs(d) <= 3.4028234663852886e38)) return ctx.error("number out of range");
  v = static_cast<float>(d);
}
void Codec<float>::write(const float& v, Json& out) { out = v; }

void Codec<double>::read(const Json& j, double& v, LoadContext& ctx) {
  if (j.is_number()) v = j.get<double>();
  else Mismatch(j, "a number", ctx);
}
void Codec<double>::write(const double& v, Json& out) { out = v; }

// Besides true and false, the integers 0 and 1 are accepted; 2 or 1.0 is a mismatch.
void Codec<bool>::read(const Json& j, bool& v, LoadContext& ctx) {
  if (j.is_boolean()) v = j.get<bool>();
  else if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) v = j.get<long long>() == 1;
  else Mismatch(j, "a bool", ctx);
}
void Codec<bool>::write(const bool& v, Json& out) { out = v; }

void Codec<std::string>::read(const Json& j, std::string& v, LoadContext& ctx) {
  if (j.is_string()) v = j.get<std::string>();
  else Mismatch(j, "a string", ctx);
}
void Codec<std::string>::write(const std::string& v, Json& out) { out = v; }

void Codec<Vec2>::read(const Json& j, Vec2& v, LoadContext& ctx) {
  float f[2];
  if (ReadFloats(j, f, 2, 2, "[x, y]", ctx)) v = {f[0], f[1]};
}
void Codec<Vec2>::write(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }

void Codec<Vec3>::read(const Json& j, Vec3& v, LoadContext& ctx) {
  float f[3];
  if (ReadFloats(j, f, 3, 3, "[x, y, z]", ctx)) v = {f[0], f[1], f[2]};
}
void Codec<Vec3>::write(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }

// Rotations are written as Euler angles in degrees; four numbers are a quaternion.
void Codec<Quat>::read(const Json& j, Quat& v, LoadContext& ctx) {
  float f[4];
  if (!ReadFloats(j, f, 3, 4, "[x, y, z] degrees or [x, y, z, w]", ctx)) return;
  // With three numbers f[3] was never set, so the size must decide before it is read. Quaternions
  // are normalized because typed-in values rarely have unit length.
  v = j.size() == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
}
void Codec<Quat>::write(const Quat& v, Json& out) {
  Vec3 e = v.eulerAngles();
  out = Json::array({e.x, e.y, e.z});
}

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
void Codec<Color>::read(const Json& j, Color& v, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    bool ok = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9);
    unsigned long x = 0;
    if (ok) {
      char* end = nullptr;
      x = std::strtoul(s.c_str() + 1, &end, 16);
      // strtoul stops at the first character that is no hex digit, so "#12G456" ends early and is
      // refused.
      ok = *end == '\0';
    }
    if (!ok) return ctx.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    // Six digits get an opaque alpha, so both forms share the shifts below: "#FF8000" becomes
    // FF8000FF, that is red 1, green 128/255, blue 0, alpha 1.
    if (s.size() == 7) x = (x << 8) | 0xFF;
    v = {((x >> 24) & 0xFF) / 255.f, ((x >> 16) & 0xFF) / 255.f, ((x >> 8) & 0xFF) / 255.f, (x & 0xFF) / 255.f};
    return;
  }
  // Three numbers leave the last entry at 1, an opaque colour.
  float f[4] = {1, 1, 1, 1};
  if (ReadFloats(j, f, 3, 4, "[r, g, b, a] or \"#RRGGBB\"", ctx)) v = {f[0], f[1], f[2], f[3]};
}
void Codec<Color>::write(const Color& v, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }

void Codec<Rect>::read(const Json& j, Rect& v, LoadContext& ctx) {
  float f[4];
  if (ReadFloats(j, f, 4, 4, "[x, y, width, height]", ctx)) v = {f[0], f[1], f[2], f[3]};
}
void Codec<Rect>::write(const Rect& v, Json& out) { out = Json::array({v.x, v.y, v.width, v.height}); }

void Codec<std::vector<bool>>::read(const Json& j, std::vector<bool>& v, LoadContext& ctx) {
  if (!j.is_array()) return Mismatch(j, "an array", ctx);
  v.clear();
  for (auto& e : j) {
    // Elements of vector<bool> are proxies that cannot bind to bool&, hence the local. A faulty
    // element is stored as false, so later ones keep their index.
    bool b = false;
    Codec<bool>::read(e, b, ctx);
    v.push_back(b);
  }
}
void Codec<std::vector<bool>>::write(const std::vector<bool>& v, Json& out) {
  out = Json::array();
  for (bool b : v) out.push_back(b);
}

// --- enums -----------------------------------------------------------------------

namespace {
// Built on first use, so enums can be registered from static initializers in whatever order these
// run.
std::map<std::type_index, std::vector<std::pair<std::string, int>>>& enumNames() {
  static std::map<std::type_index, std::vector<std::pair<std::string, int>>> m;
  return m;
}
}  // namespace

void EnumRegistry::Add(std::type_index type, std::vector<std::pair<std::string, int>> names) {
  // Registering a type again replaces its earlier names.
  enumNames()[type] = std::move(names);
}
// `value` is left alone when the type or the name is unknown.
bool EnumRegistry::Lookup(std::type_index type, const std::string& name, int& value) {
  auto it = enumNames().find(type);
  if (it == enumNames().end()) return false;
  for (auto& [n, v] : it->second)
    if (n == name) {
      value = v;
      return true;
    }
  return false;
}
// If several names share a value, the first registered wins. A value without a name comes back as
// decimal text, which WriteEnum relies on.
std::string EnumRegistry::Name(std::type_index type, int value) {
  auto it = enumNames().find(type);
  if (it != enumNames().end())
    for (auto& [n, v] : it->second)
      if (v == value) return n;
  return std::to_string(value);
}

namespace detail {

std::string TypeNameOf(std::type_index t) {
  if (const TypeInfo* info = TypeRegistry::Find(t)) return info->name;
  int status = 0;
  // The demangler returns a malloc'd buffer, so it must be released with free, not delete.
  std::unique_ptr<char, decltype(&std::free)> dem(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                                  &std::free);
  std::string s = status == 0 && dem ? dem.get() : t.name();
  if (s.rfind("engine::", 0) == 0) s = s.substr(8);
  return s;
}

// Errors yield 0, and the enum codec assigns that, so a faulty value does not keep the field's
// default. Numbers are accepted without checking that a name exists for them.
int ReadEnum(const Json& j, std::type_index type, LoadContext& ctx) {
  if (j.is_number()) {
    long long x = 0;
    return ReadWhole(j, INT32_MIN, INT32_MAX, x, ctx) ? static_cast<int>(x) : 0;
  }
  if (j.is_string()) {
    int v = 0;
    if (EnumRegistry::Lookup(type, j.get<std::string>(), v)) return v;
    ctx.error("unknown " + TypeNameOf(type) + " value \"" + j.get<std::string>() + "\"");
    return 0;
  }
  Mismatch(j, "an enumeration name or number", ctx);
  return 0;
}

void WriteEnum(int v, std::type_index type, Json& out) {
  std::string n = EnumRegistry::Name(type, v);
  // Digits back from Name mean there is no name: an unnamed 7 is written as the number 7, since
  // ReadEnum would refuse the string "7".
  if (n == std::to_string(v)) out = v;
  else out = n;
}

// Returns the object path, or sets `resource` and returns an empty path. When both are empty there
// is nothing to assign, and the Ref codec leaves the field as it is.
std::string ReadRefPath(const Json& j, std::string& component, std::string& resource, LoadContext& ctx) {
  if (j.is_string()) return j.get<std::string>();  // shorthand: "Canvas/Top/Name"
  if (!j.is_object()) {
    Mismatch(j, "a reference {\"ref\": path} or {\"res\": name}", ctx);
    return {};
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "ref" && k != "component" && k != "res") {
      ctx.error("unknown reference member \"" + k + "\"");
      return {};
    }
    // Checked for all members here, so the get<std::string> calls below cannot throw.
    if (!it->is_string()) {
      ctx.error("reference member \"" + k + "\" must be a string");
      return {};
    }
  }
  // Taken before "res" is handled, because a component can be picked from a resource as well as
  // from an object. If both "res" and "ref" are given, "res" wins.
  if (auto it = j.find("component"); it != j.end()) component = it->get<std::string>();
  if (auto it = j.find("res"); it != j.end()) {
    resource = it->get<std::string>();
    return {};
  }
  auto it = j.find("ref");
  if (it == j.end()) {
    ctx.error("reference without \"ref\" or \"res\"");
    return {};
  }
  return it->get<std::string>();
}

void WriteRef(Object* o, Json& out) {
  if (!o) {
    // Reads back as a cleared reference.
    out = nullptr;
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    out = Json{{"ref", go->path()}};
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    // The type name is written too, so that reading picks this component by name rather than the
    // first one of a fitting type.
    const TypeInfo* t = c->typeInfo();
    out = Json{{"ref", c->gameObject()->path()}, {"component", t ? t->name : std::string("?")}};
  }
}

// Fields the JSON does not mention keep their current values. An unknown member is reported under
// its own name and the rest are still read.
void ReadRecord(const Json& j, void* self, const TypeInfo& type, LoadContext& ctx) {
  if (!j.is_object()) return ctx.error("expected an object of " + type.name + " fields, found " + KindName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = type.field(it.key());
    if (!f) {
      ctx.pushField(it.key());
      ctx.error("unknown field of " + type.name);
      ctx.popField();
      continue;
    }
    ctx.pushField(it.key());
    f->read(*it, self, ctx);
    ctx.popField();
  }
}

void WriteRecord(const void* self, const TypeInfo& type, Json& out) {
  out = Json::object();
  // Indexing creates the member, and the field's codec fills it in place.
  for (auto& f : type.fields) f.write(self, out[f.name]);
}

// Goes field by field so that references inside the record pass through ctx; assigning the whole
// struct would leave them pointing at the original tree.
void CopyRecord(void* dst, const void* src, const TypeInfo& type, CloneContext& ctx) {
  for (auto& f : type.fields) f.copy(dst, src, ctx);
}

}  // namespace detail
}  // namespace engine

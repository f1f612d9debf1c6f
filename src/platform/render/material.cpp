/*
 * Stores material properties in maps by name and shares whole materials through a registry. The
 * first lookup of a name creates the material, fills it from its JSON file if there is one, and
 * registers it; later lookups return the same object, so an edit shows wherever it is used. The
 * setters raise the version number, which tells the renderer that what it derived is stale.
 * Problems in a file's content are logged and leave a usable material.
 */
#include "platform/render/material.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/scene/resources.h"

namespace engine {

bool Material::HasProperty(const std::string& p) const {
  return floats_.count(p) || colors_.count(p) || textures_.count(p);
}

float Material::GetFloat(const std::string& p, float fallback) const {
  auto it = floats_.find(p);
  return it == floats_.end() ? fallback : it->second;
}

void Material::SetFloat(const std::string& p, float v) {
  floats_[p] = v;
  ++version_;
}

// An unset "_EmissionColor" reads as black and so adds no light.
Color Material::GetColor(const std::string& p) const {
  auto it = colors_.find(p);
  if (it != colors_.end()) return it->second;
  return p == "_Color" ? Color::white() : Color::black();
}

void Material::SetColor(const std::string& p, const Color& c) {
  colors_[p] = c;
  ++version_;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& p) const {
  auto it = textures_.find(p);
  return it == textures_.end() ? nullptr : it->second;
}

// Null removes the entry instead of storing it, so HasProperty doesn't report a texture that isn't
// there.
void Material::SetTexture(const std::string& p, std::shared_ptr<Texture> t) {
  if (t)
    textures_[p] = std::move(t);
  else
    textures_.erase(p);
  ++version_;
}

// Raises its own version instead of taking the other's, which might equal one already seen here:
// version 3 copying from version 7 becomes 4. Textures are shared, not duplicated.
void Material::CopyPropertiesFromMaterial(const Material& o) {
  if (&o == this) return;
  floats_ = o.floats_;
  colors_ = o.colors_;
  textures_ = o.textures_;
  blend = o.blend;
  unlit = o.unlit;
  ++version_;
}

// The copy has its own property maps but shares the textures. It isn't registered, so Find doesn't
// return it by its new name.
std::shared_ptr<Material> Material::Instantiate() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  m->version_ = 1;
  return m;
}

namespace {
std::unordered_map<std::string, std::shared_ptr<Material>>& registry() {
  static std::unordered_map<std::string, std::shared_ptr<Material>> r;
  return r;
}

// Alpha defaults to 1. A wrong shape is logged and gives white, while an element of the wrong
// type, such as a string, throws and is caught in ReadMaterialFile.
Color ReadColor(const nlohmann::json& j, const std::string& where) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    Color c;
    c.r = j[0].get<float>();
    c.g = j[1].get<float>();
    c.b = j[2].get<float>();
    c.a = j.size() == 4 ? j[3].get<float>() : 1.f;
    return c;
  }
  Log::Error("{0}: expected a colour [r, g, b(, a)]", where);
  return Color::white();
}

// Fills `m` from a material file's JSON; errors name the file and the member.
void ReadMaterialFile(Material& m, const std::string& file) {
  std::ifstream in(file);
  // With exceptions turned off, bad JSON or a file that can't be read gives a discarded value,
  // tested next.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("{0}: not a JSON object", file);
    return;
  }
  try {
    // The library walks members in key order, not file order, so "_Color" under "colors" overrides
    // "color". A value of the wrong type throws and ends the reading; members already applied
    // stay.
    for (auto& [k, v] : j.items()) {
      std::string where = file + ": " + k;
      if (k == "color")
        m.SetColor(ReadColor(v, where));
      else if (k == "mainTexture")
        m.SetMainTexture(Texture2D::Find(v.get<std::string>()));
      else if (k == "blend") {
        std::string b = v.get<std::string>();
        if (b == "Opaque") m.blend = BlendMode::Opaque;
        else if (b == "Transparent") m.blend = BlendMode::Transparent;
        else if (b == "Additive") m.blend = BlendMode::Additive;
        else Log::Error("{0}: unknown blend mode \"{1}\"", where, b);
      } else if (k == "unlit")
        m.unlit = v.get<bool>();
      else if (k == "floats")
        for (auto& [pk, pv] : v.items()) m.SetFloat(pk, pv.get<float>());
      else if (k == "colors")
        for (auto& [pk, pv] : v.items()) m.SetColor(pk, ReadColor(pv, where + "." + pk));
      else if (k == "textures")
        for (auto& [pk, pv] : v.items()) m.SetTexture(pk, Texture2D::Find(pv.get<std::string>()));
      else
        Log::Error("{0}: unknown member", where);
    }
  } catch (const std::exception& e) {
    Log::Error("{0}: {1}", file, e.what());
  }
}
}  // namespace

std::shared_ptr<Material> Material::Find(const std::string& name) {
  auto& r = registry();
  if (auto it = r.find(name); it != r.end()) return it->second;
  auto m = std::make_shared<Material>(name);
  std::string file = Resources::FindFile("materials/" + name, {".json"});
  if (!file.empty()) ReadMaterialFile(*m, file);
  // Stored even when no file was found, so the search isn't repeated and all users of the name
  // share one material.
  r[name] = m;
  return m;
}

void Material::Register(std::shared_ptr<Material> m) {
  // std::move is only a cast here; the pointer is moved in the assignment, after m->name has given
  // the key. Holders of a replaced material keep the old one.
  if (m) registry()[m->name] = std::move(m);
}

// Drops only the registry's references: materials in use live on, but the next Find of their name
// makes a new object.
void Material::ClearRegistry() { registry().clear(); }

std::shared_ptr<Material> Material::Default() {
  // Built once on first use and kept outside the registry, so ClearRegistry doesn't touch it. All
  // callers get the same object; instantiate it before editing.
  static std::shared_ptr<Material> d = [] {
    auto m = std::make_shared<Material>("Default-Material");
    m->SetColor(Color{0.8f, 0.8f, 0.8f, 1});
    return m;
  }();
  return d;
}

}  // namespace engine

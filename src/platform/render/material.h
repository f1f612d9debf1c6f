// Materials: a colour, a main texture and named float, colour and texture
// properties that the renderer's one lit shader reads. Materials are shared
// by name ("Body"); a renderer that edits its own copy holds an instance
// named "Body (Instance)", so code can tell the two apart by name.
//
// Properties the renderer reads: "_Color" (colour), "_MainTex" (texture),
// "_Glossiness" 0..1 (specular sharpness, default 0.3), "_Metallic" 0..1
// (default 0), "_EmissionColor" (colour added unlit, default black).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace engine {

enum class BlendMode {
  Opaque,       // depth-written, drawn first
  Transparent,  // alpha blended, drawn back to front after opaque
  Additive,     // added light (glows, sparks)
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string n) : name(std::move(n)) {}
  std::string name;
  BlendMode blend = BlendMode::Opaque;
  bool unlit = false;  // ignores lights and fog (UI-like surfaces, name plates)

  // --- the usual properties ---
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  // --- named properties ---
  bool HasProperty(const std::string& prop) const;
  float GetFloat(const std::string& prop, float fallback = 0) const;
  void SetFloat(const std::string& prop, float v);
  Color GetColor(const std::string& prop) const;  // white for "_Color" when unset, else black
  void SetColor(const std::string& prop, const Color& c);
  std::shared_ptr<Texture> GetTexture(const std::string& prop) const;
  void SetTexture(const std::string& prop, std::shared_ptr<Texture> t);

  // Takes every property (colours, floats, textures) and the blend mode of
  // `other`; the name stays.
  void CopyPropertiesFromMaterial(const Material& other);
  // A copy named "<name> (Instance)" for one renderer to edit.
  std::shared_ptr<Material> Instantiate() const;

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }
  // Changes with every edit (the renderer caches what it derives).
  uint64_t version() const { return version_; }

  // The shared material of that name: a file content/resources/materials/<name>.json
  // ({"color": [r,g,b,a], "mainTexture": "name", "blend": "Transparent",
  // "floats": {"_Glossiness": 0.8}, "colors": {...}}) when there is one, else a
  // white material created on first use.
  static std::shared_ptr<Material> Find(const std::string& name);
  // Registers `m` as the shared material of its name (replacing any earlier one).
  static void Register(std::shared_ptr<Material> m);
  static void ClearRegistry();
  // The material renderers without one draw with (plain light grey).
  static std::shared_ptr<Material> Default();

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;
using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine

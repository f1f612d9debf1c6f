// How scene files name materials, textures and meshes. Include this where a
// component describes a field of one of these types.
//
//   "material": "Body"                         the shared material "Body"
//   "material": {"name": "Glow", "color": [1, 0.5, 0, 1], "mainTexture": "sparks",
//                "blend": "Additive", "unlit": true, "floats": {"_Glossiness": 0.9}}
//   "texture":  "Liveries/Stripes"            a picture by resource name
//   "target":   {"width": 512, "height": 128} a new render texture
//
// Meshes are built in code; Instantiate shares them with the copy.
#pragma once

#include <memory>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/scene/codec.h"

namespace engine {

template <>
struct Codec<std::shared_ptr<Material>> {
  static void read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx);
  static void write(const std::shared_ptr<Material>& v, Json& out);
  static void copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, CloneContext&) { d = s; }
};

template <>
struct Codec<std::shared_ptr<Texture>> {
  static void read(const Json& j, std::shared_ptr<Texture>& v, LoadContext& ctx);
  static void write(const std::shared_ptr<Texture>& v, Json& out);
  static void copy(std::shared_ptr<Texture>& d, const std::shared_ptr<Texture>& s, CloneContext&) { d = s; }
};

template <>
struct Codec<std::shared_ptr<Texture2D>> {
  static void read(const Json& j, std::shared_ptr<Texture2D>& v, LoadContext& ctx);
  static void write(const std::shared_ptr<Texture2D>& v, Json& out);
  static void copy(std::shared_ptr<Texture2D>& d, const std::shared_ptr<Texture2D>& s, CloneContext&) { d = s; }
};

template <>
struct Codec<std::shared_ptr<RenderTexture>> {
  static void read(const Json& j, std::shared_ptr<RenderTexture>& v, LoadContext& ctx);
  static void write(const std::shared_ptr<RenderTexture>& v, Json& out);
  static void copy(std::shared_ptr<RenderTexture>& d, const std::shared_ptr<RenderTexture>& s, CloneContext&) {
    d = s;
  }
};

template <>
struct Codec<std::shared_ptr<Mesh>> {
  static void read(const Json& j, std::shared_ptr<Mesh>& v, LoadContext& ctx);
  static void write(const std::shared_ptr<Mesh>& v, Json& out);
  static void copy(std::shared_ptr<Mesh>& d, const std::shared_ptr<Mesh>& s, CloneContext&) { d = s; }
};

}  // namespace engine

/*
 * Reads materials, textures, render textures and meshes from the JSON of scene files and writes
 * them back. A string is looked up by name and gives a shared object, while a JSON object builds a
 * new one. The codec for plain Texture fields looks at the kind of JSON value and hands it to the
 * render texture or the picture codec. Mesh files are parsed here and kept in a cache by name. Bad
 * input is reported through the LoadContext.
 */
#include "platform/render/render_codecs.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/scene/resources.h"

namespace engine {

namespace {
// Builds a separate Material on each call, so two identical records give two objects that do not
// share later changes.
std::shared_ptr<Material> ReadInlineMaterial(const Json& j, LoadContext& ctx) {
  auto m = std::make_shared<Material>();
  for (auto& [k, v] : j.items()) {
    // Each push needs the popField at the end of the loop, so the branches report an error and
    // fall through rather than return.
    ctx.pushField(k);
    if (k == "name") {
      Codec<std::string>::read(v, m->name, ctx);
    } else if (k == "color") {
      Color c;
      Codec<Color>::read(v, c, ctx);
      m->SetColor(c);
    } else if (k == "mainTexture") {
      std::shared_ptr<Texture> t;
      Codec<std::shared_ptr<Texture>>::read(v, t, ctx);
      m->SetMainTexture(t);
    } else if (k == "blend") {
      // A value that is not a string matches none of the three names and ends in the same error,
      // with the blend left as it was.
      std::string b = v.is_string() ? v.get<std::string>() : "";
      if (b == "Opaque") m->blend = BlendMode::Opaque;
      else if (b == "Transparent") m->blend = BlendMode::Transparent;
      else if (b == "Additive") m->blend = BlendMode::Additive;
      else ctx.error("expected \"Opaque\", \"Transparent\" or \"Additive\"");
    } else if (k == "unlit") {
      Codec<bool>::read(v, m->unlit, ctx);
    } else if (k == "floats" && v.is_object()) {
      for (auto& [pk, pv] : v.items()) {
        // SetFloat runs whether or not the read reported an error, so f needs a defined start
        // value.
        float f = 0;
        Codec<float>::read(pv, f, ctx);
        m->SetFloat(pk, f);
      }
    } else if (k == "colors" && v.is_object()) {
      for (auto& [pk, pv] : v.items()) {
        Color c;
        Codec<Color>::read(pv, c, ctx);
        m->SetColor(pk, c);
      }
    } else if (k == "textures" && v.is_object()) {
      for (auto& [pk, pv] : v.items()) {
        std::shared_ptr<Texture> t;
        Codec<std::shared_ptr<Texture>>::read(pv, t, ctx);
        m->SetTexture(pk, t);
      }
    } else {
      // Also reached by "floats", "colors" and "textures" when their value is not an object.
      ctx.error("not a material member");
    }
    ctx.popField();
  }
  return m;
}
}  // namespace

// Null clears the field, while a value of the wrong kind reports an error and leaves v as it was.
void Codec<std::shared_ptr<Material>>::read(const Json& j, std::shared_ptr<Material>& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
  } else if (j.is_string()) {
    v = Material::Find(j.get<std::string>());
  } else if (j.is_object()) {
    v = ReadInlineMaterial(j, ctx);
  } else {
    ctx.error("expected a material name or a material record");
  }
}

// Only the name is written, for a material built from a record too; reading it back goes through
// Material::Find.
void Codec<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& v, Json& out) {
  if (v)
    out = v->name;
  else
    out = nullptr;
}

// An unknown name is no error here: Find still returns a texture, and the log entry comes when its
// pixels or size are first needed.
void Codec<std::shared_ptr<Texture2D>>::read(const Json& j, std::shared_ptr<Texture2D>& v, LoadContext& ctx) {
  if (j.is_null())
    v = nullptr;
  else if (j.is_string())
    v = Texture2D::Find(j.get<std::string>());
  else
    ctx.error("expected a texture name");
}

void Codec<std::shared_ptr<Texture2D>>::write(const std::shared_ptr<Texture2D>& v, Json& out) {
  if (v)
    out = v->name;
  else
    out = nullptr;
}

void Codec<std::shared_ptr<RenderTexture>>::read(const Json& j, std::shared_ptr<RenderTexture>& v,
                                                 LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_object()) return ctx.error("expected {\"width\": W, \"height\": H}");
  // Members left out keep these values: {"width": 512} gives a 512 x 256 target with depth 24.
  int w = 256, h = 256, depth = 24;
  if (auto* m = json_access::member(j, "width")) Codec<int>::read(*m, w, ctx);
  if (auto* m = json_access::member(j, "height")) Codec<int>::read(*m, h, ctx);
  if (auto* m = json_access::member(j, "depth")) Codec<int>::read(*m, depth, ctx);
  // The constructor stores the size unchecked, so this test is what keeps 0 or 8193 out; v then
  // keeps its old value.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return ctx.error("render texture size out of range 1..8192");
  v = std::make_shared<RenderTexture>(w, h, depth);
  if (auto* m = json_access::member(j, "name")) Codec<std::string>::read(*m, v->name, ctx);
}

void Codec<std::shared_ptr<RenderTexture>>::write(const std::shared_ptr<RenderTexture>& v, Json& out) {
  if (!v) {
    out = nullptr;
    return;
  }
  out = Json::object();
  out["width"] = v->width();
  out["height"] = v->height();
  out["depth"] = v->depth;
}

void Codec<std::shared_ptr<Texture>>::read(const Json& j, std::shared_ptr<Texture>& v, LoadContext& ctx) {
  if (j.is_object()) {
    // The codec needs a pointer of the exact type to fill. It starts out null, so a rejected size
    // leaves v null here, not at its old value.
    std::shared_ptr<RenderTexture> rt;
    Codec<std::shared_ptr<RenderTexture>>::read(j, rt, ctx);
    v = rt;
    return;
  }
  std::shared_ptr<Texture2D> t;
  Codec<std::shared_ptr<Texture2D>>::read(j, t, ctx);
  v = t;
}

void Codec<std::shared_ptr<Texture>>::write(const std::shared_ptr<Texture>& v, Json& out) {
  if (v && v->isRenderTexture())
    Codec<std::shared_ptr<RenderTexture>>::write(std::static_pointer_cast<RenderTexture>(v), out);
  else if (v)
    out = v->name;
  else
    out = nullptr;
}

namespace {

// A mesh file: content/resources/<name>.mesh, JSON {"positions": [x, y, z, ...],
// "indices": [...], "uvs": [u, v, ...] (optional)}. Smooth normals are computed on load.
// Loaded once per name and shared, so every car of a model batches with the others.
std::shared_ptr<Mesh> LoadMeshFile(const std::string& name, std::string& error) {
  // Holds successful loads until the process ends, so a mesh file changed later is not read again.
  // Failures are not stored, and the next request tries the file once more.
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string path = Resources::FindFile(name, {".mesh"});
  if (path.empty()) {
    error = "no mesh file \"" + name + ".mesh\"";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // With exceptions turned off, broken JSON gives a discarded value, which fails the is_object
  // test below.
  nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
  auto numbers = [&](const char* key, std::vector<float>& out) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_array()) return false;
    out.reserve(it->size());
    for (const auto& e : *it) {
      if (!e.is_number()) return false;
      out.push_back(e.get<float>());
    }
    return true;
  };
  std::vector<float> pos, uv, idx;
  // A remainder means an unfinished point or triangle: 10 position numbers are three points and
  // one left over.
  if (!doc.is_object() || !numbers("positions", pos) || !numbers("indices", idx) || pos.size() % 3 || idx.size() % 3) {
    error = path + ": expected \"positions\" (x, y, z...) and \"indices\" (triangles)";
    return nullptr;
  }
  // The result is ignored because uvs are optional; the size test below decides whether they are
  // used. 12 position numbers make 4 points, which need exactly 8 uv numbers.
  numbers("uvs", uv);
  auto m = std::make_shared<Mesh>();
  m->name = name;
  const size_t count = pos.size() / 3;
  for (size_t i = 0; i < count; ++i) m->positions.push_back({pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]});
  if (uv.size() == count * 2)
    for (size_t i = 0; i < count; ++i) m->uvs.push_back({uv[2 * i], uv[2 * i + 1]});
  // Indices came through the float helper, so the cast cuts off any fraction. With 4 positions, 0
  // to 3 pass and 4 fails, before the mesh can reach the cache.
  for (float f : idx) {
    if (f < 0 || f >= static_cast<float>(count)) {
      error = path + ": index " + std::to_string(static_cast<long>(f)) + " is past the " + std::to_string(count) +
              " positions";
      return nullptr;
    }
    m->indices.push_back(static_cast<uint32_t>(f));
  }
  // Has to follow the loops above, since normals are worked out from finished positions and
  // triangles.
  m->RecalculateNormals();
  m->MarkChanged();
  // Cars and props draw these as they stand; colliders come from their own fields.
  m->drawOnly = true;
  cache[name] = m;
  return m;
}

}  // namespace

void Codec<std::shared_ptr<Mesh>>::read(const Json& j, std::shared_ptr<Mesh>& v, LoadContext& ctx) {
  // Unlike the other codecs, null keeps the mesh already there; write puts out null for every
  // mesh, so reading that back clears nothing.
  if (j.is_null()) return;
  if (!j.is_string()) return ctx.error("expected the name of a mesh file (content/resources/<name>.mesh)");
  std::string error;
  v = LoadMeshFile(j.get<std::string>(), error);
  if (!v) ctx.error(error);
}

void Codec<std::shared_ptr<Mesh>>::write(const std::shared_ptr<Mesh>& v, Json& out) { out = nullptr; }

}  // namespace engine

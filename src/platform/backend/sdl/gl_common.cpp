/*
 * Turns the engine's meshes and pictures into GL objects and keeps them, so a renderer can ask for
 * one at each draw and pay for an upload just when something changed. Entries are keyed by the
 * object's address and hold a weak owner: a mesh or picture is uploaded again when its owner or
 * version no longer matches, a render texture when its owner, size or depth does not. Mesh data
 * passes through Expand and Pack on its way to the buffers. The functions change GL bindings and
 * need a current context. Entries outlive their owners until purge or clear deletes them.
 */
#include "platform/backend/sdl/gl_common.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine {

namespace {
// Returns 0 and fills `error` on failure, after deleting the shader object so a failed build
// leaves nothing behind. The driver's log is cut to 2047 characters plus the terminator.
GLuint Compile(GLenum type, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint BuildProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    // The vertex shader has compiled by now but belongs to no program yet, so this early return
    // must delete it itself.
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader just marks it: GL frees it together with the program. Doing it
  // before the link check covers the failure path as well.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Expects level 0 to be uploaded by the caller to the texture bound on the active unit. Both sides
// halve, stopping at 1, until the level is 1x1: 8x2 gives 4x1, 2x1 and 1x1. A 1x1 picture skips
// the loop.
void UploadMipChain(int w, int h, int channels, const uint8_t* level0) {
  // Filtered here rather than by glGenerateMipmap: a software driver builds that from blit
  // shaders it compiles for each texture format, and keeps every compiled one for the rest of
  // the run. A 2x2 box, as the driver's own filter; odd edges repeat their last texel.
  const GLenum internal = channels == 1 ? GL_R8 : GL_RGBA8, format = channels == 1 ? GL_RED : GL_RGBA;
  std::vector<uint8_t> above(level0, level0 + static_cast<size_t>(w) * h * channels), below;
  // Rows are tightly packed. With GL's default alignment of 4, a one-channel level 2 texels wide
  // would be read as if each row took 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int level = 1; w > 1 || h > 1; ++level) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    below.resize(static_cast<size_t>(nw) * nh * channels);
    for (int y = 0; y < nh; ++y) {
      // The two source rows for output row y. The clamp matters once the height has reached 1
      // while the width still shrinks: 2 * y + 1 would be row 1, which does not exist, so row 0 is
      // used twice.
      const uint8_t* r0 = above.data() + static_cast<size_t>(std::min(2 * y, h - 1)) * w * channels;
      const uint8_t* r1 = above.data() + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w * channels;
      uint8_t* out = below.data() + static_cast<size_t>(y) * nw * channels;
      for (int x = 0; x < nw; ++x) {
        const size_t a = static_cast<size_t>(std::min(2 * x, w - 1)) * channels;
        const size_t b = static_cast<size_t>(std::min(2 * x + 1, w - 1)) * channels;
        // Each channel is averaged by itself. The + 2 rounds to nearest instead of down: 10, 11,
        // 11, 11 sum to 43, and 45 / 4 gives 11 where 43 / 4 would give 10.
        for (int c = 0; c < channels; ++c)
          out[static_cast<size_t>(x) * channels + c] =
              static_cast<uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
      }
    }
    {
      DriverClock::Scope inDriver;
      glTexImage2D(GL_TEXTURE_2D, level, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, below.data());
    }
    // The level just made becomes the source of the next one, and the swap reuses both
    // allocations. w and h must follow it, since the row offsets above are computed from the
    // source's size.
    above.swap(below);
    w = nw;
    h = nh;
  }
}

// GL's default minification filter expects mip levels, so a texture with level 0 alone, such as a
// render target, would be incomplete without the GL_LINEAR default used here.
void SetClampedLinear(GLint minFilter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

namespace {
// A unit component as a signed 10-bit field.
uint32_t Snorm10(float v) {
  // 1 becomes 511 and -1 becomes -511, which the mask below turns into 513, its 10-bit two's
  // complement form. Without the mask the sign bits of a negative x would overwrite the y and z
  // fields in Pack.
  const int q = static_cast<int>(std::lround(std::clamp(v, -1.f, 1.f) * 511.f));
  return static_cast<uint32_t>(q) & 0x3FFu;
}
MeshVertex Pack(const GpuVertex& v) {
  MeshVertex out;
  std::memcpy(out.pos, v.pos, sizeof out.pos);
  // Shifts bind tighter than |, so the three fields land side by side. Bits 30 and 31 stay zero,
  // which the attribute reads as a w of 0.
  out.normal = Snorm10(v.normal[0]) | Snorm10(v.normal[1]) << 10 | Snorm10(v.normal[2]) << 20;
  std::memcpy(out.uv, v.uv, sizeof out.uv);
  std::memcpy(out.color, v.color, sizeof out.color);
  return out;
}
}  // namespace

// The VAO records the buffer bound to GL_ARRAY_BUFFER at each pointer call, so both must be bound
// first. The packed normal is declared with 4 components because GL does not accept 3 for this
// type; normalising brings 511 back to 1.0.
void SetMeshVertexLayout() {
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
}

// Uses the same locations as SetMeshVertexLayout, so a shader's inputs fit either vertex type.
// Here the normal is three plain floats.
void SetVertexLayout() {
  const GLsizei stride = sizeof(GpuVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
}

namespace {
// Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and values above 1 give 255
// instead of wrapping.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Flat normals for meshes that bring none: each triangle gets its own corners.
void Expand(const Mesh& m, std::vector<GpuVertex>& verts, std::vector<uint32_t>& idx) {
  // Any difference in count, including no normals at all, makes the whole mesh flat shaded; a
  // partly filled normal array is not used.
  bool flat = m.normals.size() != m.positions.size();
  if (!flat) {
    verts.resize(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
      GpuVertex& v = verts[i];
      v.pos[0] = m.positions[i].x;
      v.pos[1] = m.positions[i].y;
      v.pos[2] = m.positions[i].z;
      v.normal[0] = m.normals[i].x;
      v.normal[1] = m.normals[i].y;
      v.normal[2] = m.normals[i].z;
      // Uvs and colours may be shorter than the positions: the missing ones become a default Vec2
      // and white.
      Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
      v.uv[0] = uv.x;
      v.uv[1] = uv.y;
      Color c = i < m.colors.size() ? m.colors[i] : Color::white();
      v.color[0] = Byte(c.r);
      v.color[1] = Byte(c.g);
      v.color[2] = Byte(c.b);
      v.color[3] = Byte(c.a);
    }
    idx.clear();
    for (uint32_t i : m.indices)
      if (i < m.positions.size()) idx.push_back(i);
    idx.resize(idx.size() - idx.size() % 3);
    return;
  }
  verts.clear();
  idx.clear();
  // Steps through whole triangles; one or two indices left over at the end are ignored.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t c3[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
    // Drops the whole triangle if one corner is out of range, before that corner is used to read a
    // position.
    if (c3[0] >= m.positions.size() || c3[1] >= m.positions.size() || c3[2] >= m.positions.size()) continue;
    // The cross product of two edges is perpendicular to the face, and the order of the corners
    // decides which side it points to.
    Vec3 n = Vec3::Cross(m.positions[c3[1]] - m.positions[c3[0]], m.positions[c3[2]] - m.positions[c3[0]]).normalized();
    for (uint32_t k : c3) {
      GpuVertex v;
      v.pos[0] = m.positions[k].x;
      v.pos[1] = m.positions[k].y;
      v.pos[2] = m.positions[k].z;
      v.normal[0] = n.x;
      v.normal[1] = n.y;
      v.normal[2] = n.z;
      Vec2 uv = k < m.uvs.size() ? m.uvs[k] : Vec2{};
      v.uv[0] = uv.x;
      v.uv[1] = uv.y;
      Color c = k < m.colors.size() ? m.colors[k] : Color::white();
      v.color[0] = Byte(c.r);
      v.color[1] = Byte(c.g);
      v.color[2] = Byte(c.b);
      v.color[3] = Byte(c.a);
      // The new vertex's own position in the list, taken before the push. Corners are not shared
      // here: a cube of 12 triangles with 24 vertices becomes 36 vertices, because each face needs
      // its own normal.
      idx.push_back(static_cast<uint32_t>(verts.size()));
      verts.push_back(v);
    }
  }
}
}  // namespace

// Returns null just for a null mesh; a mesh that cannot be uploaded comes back with indexCount 0,
// so callers must check both. Pass the holder's own pointer rather than a copy: the use_count test
// at the end would see 2 for a copy and keep the arrays in memory. The returned pointer belongs to
// the cache and ends with purge or clear.
GpuMesh* GpuCache::mesh(const std::shared_ptr<Mesh>& m, GLuint instanceVbo) {
  if (!m) return nullptr;
  GpuMesh& g = meshes_[m.get()];
  // A freed mesh's address can be given to a new mesh, whose version might even match. Comparing
  // the owner catches this, so the old buffers are filled again instead of being drawn as the new
  // mesh.
  bool stale = g.owner.expired() || g.owner.lock() != m;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetMeshVertexLayout();
    // The index buffer binding is part of the VAO, so it is made while the VAO is bound.
    // GL_ARRAY_BUFFER is not, which is why the next bind can switch to the instance buffer without
    // disturbing the vertex attributes already set.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // A 4x4 matrix takes four vec4 attributes: 64 bytes per instance, with columns at 0, 16, 32
    // and 48. Divisor 1 advances them once per instance instead of once per vertex.
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(4 + c);
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(static_cast<size_t>(16 * c)));
      glVertexAttribDivisor(4 + c, 1);
    }
    glBindVertexArray(0);
    stale = true;
  }
  if (stale || g.version != m->version()) {
    if (m->arraysReleased()) {
      // Only a new context asks again for a mesh whose arrays are gone (an edit would have
      // refilled them): it draws nothing rather than a wrong or empty buffer.
      Log::ErrorOnce("mesh-released:" + m->name, "Mesh \"" + m->name +
                                                    "\" cannot be uploaded again: its arrays were freed after the first upload");
      // Recording version and owner stops this branch from running at each draw; it is tried again
      // when the version changes.
      g.indexCount = 0;
      g.version = m->version();
      g.owner = m;
      return &g;
    }
    // Scratch for this upload only: kept across uploads it would hold the largest mesh's
    // copy for the rest of the run.
    std::vector<GpuVertex> verts;
    std::vector<uint32_t> idx;
    Expand(*m, verts, idx);
    // Stored packed (see MeshVertex) with 16-bit indices where they reach: a software driver
    // keeps every buffer in main memory, and reads less of it per vertex.
    std::vector<MeshVertex> packed(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) packed[i] = Pack(verts[i]);
    verts = {};
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    {
      DriverClock::Scope inDriver;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(MeshVertex)), packed.data(),
                   GL_STATIC_DRAW);
    }
    // The VAO must be bound before the index upload below, because GL_ELEMENT_ARRAY_BUFFER then
    // means this mesh's index buffer.
    glBindVertexArray(g.vao);
    // With 65536 vertices the largest index is 65535, the last one that fits in 16 bits. Draw
    // calls must pass this type along with the count.
    g.indexType = packed.size() <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    {
      DriverClock::Scope inDriver;
      if (g.indexType == GL_UNSIGNED_SHORT) {
        const std::vector<uint16_t> shorts(idx.begin(), idx.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2), shorts.data(), GL_STATIC_DRAW);
      } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
      }
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(idx.size());
    g.version = m->version();
    g.owner = m;
    // A software driver keeps its own copy of every buffer in main memory, so the mesh's
    // arrays would be a second one. Only the filter holding it alone (use count 1) means no
    // script or collider can read or edit them later.
    if (m->drawOnly || m.use_count() == 1) m->ReleaseArrays();
  }
  return &g;
}

// Made on first use, which leaves it bound to the active texture unit. GL_NEAREST needs no mip
// levels, so the single texel is a complete texture.
GLuint GpuCache::white() {
  if (!white_) {
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

// `t` must not be null: both callers check first. Render textures get storage and a framebuffer,
// other textures get their pixels. Either way an upload leaves the texture bound on the active
// unit.
GpuTexture* GpuCache::upload(const std::shared_ptr<Texture>& t) {
  GpuTexture& g = textures_[t.get()];
  bool stale = g.owner.expired() || g.owner.lock() != t;
  if (t->isRenderTexture()) {
    // A side of at least 1, since a framebuffer attachment of size zero is incomplete.
    int w = std::max(1, t->width()), h = std::max(1, t->height());
    // The depth the texture asks for: none, 16 bits (half the memory, for short views) or 24.
    const int bits = static_cast<const RenderTexture*>(t.get())->depth;
    const int depthBits = bits <= 0 ? 0 : bits <= 16 ? 16 : 24;
    // The version is not compared here: the contents come from drawing, so just a new owner, size
    // or depth calls for new storage.
    if (stale || !g.tex || g.width != w || g.height != h || g.depthBits != depthBits) {
      if (!g.tex) glGenTextures(1, &g.tex);
      if (!g.fbo) glGenFramebuffers(1, &g.fbo);
      glBindTexture(GL_TEXTURE_2D, g.tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      SetClampedLinear();
      if (depthBits) {
        if (!g.depth) glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w, h);
      } else if (g.depth) {
        glDeleteRenderbuffers(1, &g.depth);
        g.depth = 0;
      }
      // This can run in the middle of a pass, when a material samples a render texture for the
      // first time, so the framebuffer being drawn into is remembered and bound again.
      GLint prev = 0;
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prev);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
      // With no depth buffer g.depth is 0, which detaches one left from an earlier setting.
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      // New storage has undefined contents; clearing gives transparent black to a draw that
      // samples it before a camera has rendered.
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prev));
      g.width = w;
      g.height = h;
      g.depthBits = depthBits;
      g.owner = t;
    }
    return &g;
  }
  auto* pic = static_cast<Texture2D*>(t.get());
  if (stale || !g.tex || g.version != t->version()) {
    // Must come before width() and height(), as loading the picture may set them.
    const std::vector<uint8_t>& px = pic->pixels();  // loads a named picture on first use
    int w = pic->width(), h = pic->height();
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    // Four bytes per texel: 64x64 needs exactly 16384. An empty or mismatched picture takes the
    // white texel below, so GL never reads past the end of the array.
    if (w > 0 && h > 0 && px.size() == static_cast<size_t>(w) * h * 4) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      {
        DriverClock::Scope inDriver;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      }
      // Has to follow level 0 and come before the pixels are released, as it filters from the same
      // array. The mipmap filter set next needs the full chain.
      UploadMipChain(w, h, 4, px.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      // A picture read from a file can be read again; its decoded copy need not stay beside the GPU's.
      pic->ReleaseFilePixels();
    } else {
      const uint8_t white[4] = {255, 255, 255, 255};
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The picture's own size, which may be 0 in the fallback. Storing the version there too means
    // a failed picture is not tried again until its version changes.
    g.width = w;
    g.height = h;
    g.version = t->version();
    g.owner = t;
  }
  return &g;
}

GLuint GpuCache::texture(const std::shared_ptr<Texture>& t) {
  if (!t) return white();
  GpuTexture* g = upload(t);
  return g ? g->tex : white();
}

GLuint GpuCache::texture(const std::shared_ptr<Texture2D>& t) { return texture(std::static_pointer_cast<Texture>(t)); }

GpuTexture* GpuCache::renderTarget(const std::shared_ptr<RenderTexture>& rt) {
  if (!rt) return nullptr;
  return upload(std::static_pointer_cast<Texture>(rt));
}

// erase returns the next entry, so the iterator moves on by itself after a deletion. Mesh names
// need no zero test because GL ignores 0 in these calls.
int GpuCache::purge() {
  int freed = 0;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      GpuTexture& g = it->second;
      if (g.tex) glDeleteTextures(1, &g.tex);
      if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
      if (g.depth) glDeleteRenderbuffers(1, &g.depth);
      it = textures_.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed;
}

// Deletes the copies even while their owners live; they are uploaded again on the next request. A
// mesh whose arrays were released cannot be, and draws nothing from then on.
void GpuCache::clear() {
  for (auto& [k, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  meshes_.clear();
  for (auto& [k, g] : textures_) {
    if (g.tex) glDeleteTextures(1, &g.tex);
    if (g.fbo) glDeleteFramebuffers(1, &g.fbo);
    if (g.depth) glDeleteRenderbuffers(1, &g.depth);
  }
  textures_.clear();
  if (white_) glDeleteTextures(1, &white_);
  white_ = 0;
}

}  // namespace engine

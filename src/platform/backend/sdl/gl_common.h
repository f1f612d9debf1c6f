// Internal to the window backend: GL helpers and the caches of GPU copies of
// meshes and textures, shared by the 3D and the UI renderers.
#pragma once

#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/math.h"

namespace engine {

class Mesh;
class Texture;
class Texture2D;
class RenderTexture;

// Wall time spent inside the GL calls that carry the driver's own work (draws, uploads, clears,
// blits, read-back, the swap). A software driver does its vertex work inside the draw call on
// this thread, so this is what splits a frame's submission into our code and the driver's.
// State calls (binds, uniforms) are not timed: a clock read costs about what they do, and
// leaving them on our side keeps our share an upper bound.
class DriverClock {
 public:
  // ms inside timed calls since the last take.
  static double TakeMs() {
    const double ms = static_cast<double>(ns_) / 1e6;
    ns_ = 0;
    return ms;
  }
  // Times its own lifetime as driver work.
  class Scope {
   public:
    Scope() : start_(std::chrono::steady_clock::now()) {}
    ~Scope() {
      ns_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::chrono::steady_clock::time_point start_;
  };

 private:
  static inline int64_t ns_ = 0;
};

// Compiles and links a program; 0 with `error` set on failure.
GLuint BuildProgram(const char* vertexSrc, const char* fragmentSrc, std::string& error);

// Interleaved vertex of every 3D mesh (36 bytes).
struct GpuVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};
// Sets the attribute layout of GpuVertex (locations 0..3) on the bound VAO/VBO.
void SetVertexLayout();
// A mesh's vertex as uploaded (28 bytes): the normal in 10 bits a component is finer than
// the lighting shows, and a quarter of the buffer's memory goes.
struct MeshVertex {
  float pos[3];
  uint32_t normal;  // x, y, z signed-normalised in bits 0..9, 10..19, 20..29
  float uv[2];      // full floats: tiling ground uvs run into the hundreds
  uint8_t color[4];
};
// The same locations for MeshVertex.
void SetMeshVertexLayout();
// Levels 1.. of the bound 2D texture down to 1x1, each the 2x2 average of the one above, from
// its level 0 (w x h texels of `channels` bytes: 1 for GL_R8, 4 for GL_RGBA8).
void UploadMipChain(int w, int h, int channels, const uint8_t* level0);
// Linear magnification, edges clamped, on the bound 2D texture; `minFilter` as the texture's mips allow.
void SetClampedLinear(GLint minFilter = GL_LINEAR);

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  GLenum indexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT when every index fits
  uint64_t version = 0;
  std::weak_ptr<Mesh> owner;
};

struct GpuTexture {
  GLuint tex = 0;
  GLuint fbo = 0, depth = 0;  // render textures only
  int depthBits = 0;          // of `depth` as made: 0 (none), 16 or 24
  int width = 0, height = 0;
  uint64_t version = 0;
  std::weak_ptr<Texture> owner;
};

class GpuCache {
 public:
  // The GPU copy of `mesh`, uploaded or refreshed as needed; the instance
  // buffer (model matrices at locations 4..7) is attached to its VAO.
  GpuMesh* mesh(const std::shared_ptr<Mesh>& mesh, GLuint instanceVbo);
  // The GL texture of a picture or render texture (white for null).
  GLuint texture(const std::shared_ptr<Texture>& t);
  GLuint texture(const std::shared_ptr<Texture2D>& t);
  // The framebuffer of a render texture, made or resized as needed.
  GpuTexture* renderTarget(const std::shared_ptr<RenderTexture>& rt);
  GLuint white();
  // Frees GPU copies whose owners are gone; how many it freed.
  int purge();
  void clear();

 private:
  GpuTexture* upload(const std::shared_ptr<Texture>& t);
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  GLuint white_ = 0;
};

}  // namespace engine

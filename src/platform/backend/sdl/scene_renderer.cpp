/*
 * Draws the active cameras of a frame, those with a render texture first and the screen ones after
 * them. For each camera it fits the sun's shadow box, collects visible items and shadow casters,
 * fills the shadow map, then draws opaque items, sky, blended items, and particles with trails.
 * Equal opaque draws merge into batches whose matrices share one instance buffer, uploaded before
 * the batches are drawn. Lit programs are chosen by a key of feature bits and built on first use.
 * drawItems fills scene_ and advances pass_ before materials are bound, because the key and the
 * uniforms depend on them.
 */
#include "platform/backend/sdl/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/backend/sdl/scene_shaders.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"
#include "platform/render/trail.h"

namespace engine {

namespace {

// Bits of a lit variant's key.
constexpr uint32_t kLitUnlit = 1, kLitGloss = 2, kLitPoints = 4, kLitVertex = 8;
constexpr int kLitTapsShift = 4;  // 2 bits: 0 none, 1 one lookup, 2 four
constexpr int kLitFogShift = 6;   // 2 bits: FogMode

Mat4 ViewMatrix(const Vec3& p, const Quat& q) { return Mat4::View(p, q); }

// Seconds since the first call, from a steady clock, so a change of the system time cannot make
// the clouds jump.
double SkyClock() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

// A cubic approximation of the sRGB to linear curve: 0 stays 0, 1 stays 1, and 0.5 becomes about
// 0.215. Input is not clamped, so colours brighter than 1 pass through it too.
float Linear(float c) { return c * c * (0.305306011f * c + 0.682171111f) + 0.012522878f * c; }
// `k` scales after the conversion, so it acts on linear light.
void UniformLinear(GLint loc, const Color& c, float k = 1.f) {
  glUniform3f(loc, Linear(c.r) * k, Linear(c.g) * k, Linear(c.b) * k);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

bool SceneRenderer::init(std::string& error) {
  // Puts the shared colour functions in place of the marker, whose 8 characters are the length
  // replaced. A source without the marker is returned unchanged.
  auto withColour = [](const char* src) {
    std::string s = src;
    size_t at = s.find("%COLOUR%");
    if (at != std::string::npos) s.replace(at, 8, kColourFns);
    return s;
  };
  const std::string skyFs = withColour(kSkyFs);
  depth_ = BuildProgram(kDepthVs, kDepthFs, error);
  if (!depth_) return false;
  sky_ = BuildProgram(kSkyVs, skyFs.c_str(), error);
  if (!sky_) return false;
  unlit_ = BuildProgram(kUnlitVs, kUnlitFs, error);
  if (!unlit_) return false;
  // The richest variant now, so a driver that cannot build it fails at start with the reason.
  // Checked, not kept: few scenes draw with every feature at once, and a software driver holds
  // about a megabyte for each linked program; it is built again on first use.
  {
    Material probe;
    probe.SetFloat("_Glossiness", 1.f);
    const uint32_t full = litKey(probe) | kLitPoints | (2u << kLitFogShift) | (2u << kLitTapsShift);
    LitProgram* p = litProgram(full);
    if (!p) {
      error = litError_;
      return false;
    }
    // litProgram leaves the new program in use, and GL puts off deleting a program that is
    // current, so it is unbound first. Erasing the entry matters as well: otherwise litProgram
    // would later hand out the deleted name.
    glUseProgram(0);
    glDeleteProgram(p->program);
    lit_.erase(full);
  }
  auto skyLoc = [this](const char* n) { return glGetUniformLocation(sky_, n); };
  sky_u_ = {skyLoc("uInvViewProj"), skyLoc("uSkyTop"),   skyLoc("uSkyHorizon"), skyLoc("uSkyGround"),
            skyLoc("uSunDir"),      skyLoc("uSunColor"), skyLoc("uExposure"),   skyLoc("uClouds"),
            skyLoc("uCloudShift"),  skyLoc("uFogMode"),  skyLoc("uFogColor"),   skyLoc("uCloudTex")};
  // Sampler units are stored in the program and do not change, so setting them once here is
  // enough. glUniform1i needs the program in use.
  glUseProgram(sky_);
  glUniform1i(sky_u_.cloudTex, 0);
  glUseProgram(unlit_);
  glUniform1i(glGetUniformLocation(unlit_, "uTex"), 0);
  glUseProgram(0);

  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamVbo_);
  // The streaming VAO records streamVbo_ through these pointer calls. The buffer's storage can be
  // replaced later without setting the layout again, as the name stays the same.
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetVertexLayout();
  glBindVertexArray(0);

  makeCloudTexture();
  if (!ensureShadowMap(QualitySettings::shadowResolution)) {
    error = "shadow framebuffer incomplete";
    return false;
  }
  items_.reserve(1024);
  // Counted in floats: 16 * 1024 holds 1024 matrices of 16.
  instanceData_.reserve(16 * 1024);
  stream_.reserve(4096);
  order_.reserve(1024);
  return true;
}

// Needs the context still current. Handles return to 0 so that a second call deletes nothing and
// init can start afresh; shadowSize_ goes with them, or ensureShadowMap would take the old size as
// still valid.
void SceneRenderer::shutdown() {
  for (GLuint p : {depth_, sky_, unlit_})
    if (p) glDeleteProgram(p);
  for (auto& [key, p] : lit_)
    if (p.program) glDeleteProgram(p.program);
  lit_.clear();
  depth_ = sky_ = unlit_ = 0;
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (cloudTex_) glDeleteTextures(1, &cloudTex_);
  instanceVbo_ = streamVbo_ = skyVao_ = streamVao_ = shadowFbo_ = shadowTex_ = cloudTex_ = 0;
  shadowSize_ = 0;
}

bool SceneRenderer::ensureShadowMap(int size) {
  // A power of two the driver can hold; the presets ask for 1024 or 2048.
  int want = 256;
  while (want < size && want < 4096) want *= 2;
  // Doubling from 256 turns a request of 1500 into 2048 and stops at 4096. renderCamera asks for
  // each camera with shadows, so an unchanged size must return here without touching GL.
  if (want == shadowSize_ && shadowTex_) return true;
  if (!shadowTex_) glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits: the sun's box is a few hundred metres deep, so a step is a few millimetres, well
  // under the bias; 24 bits would be stored in 32 and double the map's memory.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, want, want, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  SetClampedLinear();
  // The sampler returns the result of a depth comparison instead of the depth itself, as a shadow
  // sampler in GLSL requires. Together with linear filtering, drivers commonly blend neighbouring
  // comparisons, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // The framebuffer has no colour attachment. Without these two calls OpenGL 3.3 would report it
  // incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadowSize_ = want;
  return ok;
}

void SceneRenderer::makeCloudTexture() {
  // Smooth value noise, tiling every 64 cells of 4 texels: the sky reads it twice instead of
  // hashing eight lattice points per pixel, which a software rasteriser pays for on every
  // pixel of sky.
  constexpr int kSize = 256, kCell = 4, kCells = kSize / kCell;
  // Hashes a grid point to a value in 0..1. The modulo makes cell 64 the same as cell 0, so the
  // interpolation across the right and bottom edges meets the opposite edge and the texture
  // repeats without a seam.
  auto lattice = [](int x, int y) {
    uint32_t h = static_cast<uint32_t>(x % kCells) * 374761393u + static_cast<uint32_t>(y % kCells) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
  };
  std::vector<uint8_t> px(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int cx = x / kCell, cy = y / kCell;
      float fx = static_cast<float>(x % kCell) / kCell, fy = static_cast<float>(y % kCell) / kCell;
      // Smoothstep flattens the slope at the grid points, so cell borders do not show as creases:
      // 0.25 becomes 0.0625 * 2.5 = 0.156, while 0 and 0.5 stay put.
      fx = fx * fx * (3 - 2 * fx);
      fy = fy * fy * (3 - 2 * fy);
      const float a = lattice(cx, cy), b = lattice(cx + 1, cy), c = lattice(cx, cy + 1), d = lattice(cx + 1, cy + 1);
      // Blends along x on the upper and lower side of the cell, then between the two along y.
      const float v = (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
      px[static_cast<size_t>(y) * kSize + x] = Byte(v);
    }
  glGenTextures(1, &cloudTex_);
  glBindTexture(GL_TEXTURE_2D, cloudTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
  UploadMipChain(kSize, kSize, 1, px.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Repeat is what lets the drifting sky coordinates run past the edge of the tile.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Fills items_, order_ and casters_ for one camera. `light` is null when there are no shadows,
// which leaves casters_ empty. The lists hold raw pointers into meshes, materials and renderers,
// so they are good just for the drawing that follows directly; order_ also points into items_,
// which must not grow after it is built.
void SceneRenderer::collect(Camera& cam, const CameraFrustum& f, const CameraFrustum* light, FrameStats& stats) {
  auto started = std::chrono::steady_clock::now();
  items_.clear();
  casters_.clear();
  Vec3 camPos = cam.transform().position();
  for (MeshRenderer* r : RenderWorld::renderers()) {
    if (!r->isActiveAndEnabled()) continue;
    GameObject* go = r->gameObject();
    // The & 31 keeps the shift inside a 32-bit mask: layer 33 is tested as layer 1.
    if (!(cam.cullingMask & (1 << (go->layer & 31)))) continue;
    MeshFilter* mf = r->filter();
    if (!mf) continue;
    const std::shared_ptr<Mesh>& mesh = mf->mesh();
    if (!mesh || mesh->triangleCount() == 0) continue;
    const Bounds wb = r->bounds();
    const bool seen = f.Intersects(wb);
    // Casters are found in the sun's own volume: one beside or behind the camera can still
    // throw its shadow into view, and one far down the road cannot, whatever the camera sees.
    const bool casts = light && r->castShadows && light->Intersects(wb);
    if (!seen && !casts) {
      ++stats.culled;
      continue;
    }
    const Mat4& model = r->transform().worldMatrix();
    // The address of the pointer is kept, not a copy of it. A copy would raise the mesh's use
    // count, and GpuCache::mesh would no longer see a sole holder whose arrays it may release.
    auto* meshRef = const_cast<std::shared_ptr<Mesh>*>(&mesh);
    bool opaqueShown = false;
    if (seen) {
      float dist = (wb.center() - camPos).length();
      // Distance to the box itself: the chunk under the camera is near whatever its centre.
      Vec3 q{std::clamp(camPos.x, wb.min.x, wb.max.x), std::clamp(camPos.y, wb.min.y, wb.max.y),
             std::clamp(camPos.z, wb.min.z, wb.max.z)};
      // Clamping the camera position into the box gives its nearest point, or the camera itself
      // when inside, where the distance is 0. A box 45 m away has 45 / 30 = 1.5 and falls in band
      // 1. The upper limit keeps the value within 16 bits.
      const uint16_t band = static_cast<uint16_t>(std::min((q - camPos).length() / 30.f, 60000.f));
      auto addItem = [&](const MaterialPtr* mref) {
        Material* m = mref && *mref ? mref->get() : Material::Default().get();
        uint8_t pass = m->blend == BlendMode::Opaque ? 0 : (m->blend == BlendMode::Transparent ? 1 : 2);
        opaqueShown = opaqueShown || pass == 0;
        items_.push_back({mesh.get(), meshRef, m, mref, model, dist, pass, band});
      };
      if (r->sharedMaterials.empty())
        addItem(nullptr);
      else
        // Every material draws the mesh once: a second, transparent material
        // lays an overlay (dirt, decals) over the first.
        for (const MaterialPtr& m : r->sharedMaterials) addItem(&m);
    } else {
      // A caster outside the view adds no items, so its materials are checked just for an opaque
      // one. A null entry or an empty list counts as opaque.
      for (const MaterialPtr& m : r->sharedMaterials) opaqueShown = opaqueShown || !m || m->blend == BlendMode::Opaque;
      opaqueShown = opaqueShown || r->sharedMaterials.empty();
    }
    // Only what is drawn opaque casts (a glass pane or a decal does not).
    if (casts && opaqueShown) casters_.push_back({mesh.get(), meshRef, model});
  }
  // Opaque: near to far in 30 m bands (what is drawn first hides what is behind it from the
  // shader), within a band by material then mesh so equal draws merge into one instanced
  // call; blended ones back to front.
  order_.clear();
  // Sorting pointers avoids moving whole items with their matrices. They are taken after items_
  // has stopped growing, since a reallocation would leave them dangling.
  for (const Item& it : items_) order_.push_back(&it);
  std::sort(order_.begin(), order_.end(), [](const Item* a, const Item* b) {
    // Transparent items (pass 1) come wholly before additive ones (pass 2), whatever their
    // distance; distance orders items just within a pass. Material and mesh addresses serve for
    // grouping, so the order among groups has no meaning.
    if (a->pass != b->pass) return a->pass < b->pass;
    if (a->pass == 0) {
      if (a->band != b->band) return a->band < b->band;
      if (a->material != b->material) return a->material < b->material;
      return a->meshKey < b->meshKey;
    }
    return a->distance > b->distance;
  });
  // Depth does not care for materials: casters merge by mesh alone.
  std::sort(casters_.begin(), casters_.end(), [](const Caster& a, const Caster& b) { return a.meshKey < b.meshKey; });
  stats.prepareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Must run after the batches are complete and before drawBatches, which reads the matrices from
// this buffer. It binds the buffer itself, because GpuCache::mesh may have left another one bound
// while batches were built.
void SceneRenderer::uploadInstances() {
  if (batches_.empty()) return;
  // One upload for the whole pass: a buffer respecified per draw costs the driver an
  // allocation each time, and a software driver keeps every one alive until the frame is done.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  {
    DriverClock::Scope inDriver;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);
  }
}

// Draws each batch with one instanced call. With materials, the program and the material's state
// are set again just when the material or its version differs from the previous batch; without
// them the caller's program stays in use.
void SceneRenderer::drawBatches(bool withMaterials, FrameStats& stats) {
  if (batches_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const Material* current = nullptr;
  const LitProgram* program = nullptr;
  uint64_t version = 0;
  for (const Batch& b : batches_) {
    if (withMaterials && (b.material != current || b.material->version() != version)) {
      const LitProgram* p = bindLit(*b.material);
      current = b.material;
      version = b.material->version();
      program = p;
      if (p) setMaterial(*p, *b.material);
    }
    // The variant could not be built. The batch is skipped instead of being drawn with whatever
    // program was bound before.
    if (withMaterials && !program) continue;
    glBindVertexArray(b.gpu->vao);
    // OpenGL 3.3 has no draw call with a first instance, so the matrix attributes are pointed at
    // the batch's start: for first = 10 the columns begin at bytes 640, 656, 672 and 688. The
    // pointers stay in the mesh's VAO, so they must be set for each batch, and instanceVbo_ must
    // be bound while they are.
    const size_t base = static_cast<size_t>(b.first) * 64;
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 64,
                            reinterpret_cast<void*>(base + 16 * static_cast<size_t>(c)));
    {
      DriverClock::Scope inDriver;
      glDrawElementsInstanced(GL_TRIANGLES, b.gpu->indexCount, b.gpu->indexType, nullptr, static_cast<GLsizei>(b.count));
    }
    stats.drawCalls += 1;
    // Counts instances too: 36 indices drawn 10 times add 120 triangles.
    stats.triangles += static_cast<int>(b.gpu->indexCount / 3 * b.count);
  }
  glBindVertexArray(0);
}

// Relies on casters_ being sorted by mesh: each run of equal meshes becomes one batch. It leaves
// the shadow framebuffer and viewport in place, so renderCamera binds the camera's own target
// afterwards.
void SceneRenderer::shadowPass(const Mat4& lightViewProj, FrameStats& stats) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // glClear obeys both the scissor and the depth mask. Left over from other drawing, either could
  // keep old depths in the map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  {
    DriverClock::Scope inDriver;
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, by a part that grows with the slope and a constant
  // part, so that lit surfaces do not shadow themselves in stripes.
  glPolygonOffset(1.5f, 3.f);
  glUseProgram(depth_);
  glUniformMatrix4fv(glGetUniformLocation(depth_, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
  batches_.clear();
  instanceData_.clear();
  const Mesh* current = nullptr;
  GpuMesh* gm = nullptr;
  for (const Caster& c : casters_) {
    if (c.meshKey != current) {
      current = c.meshKey;
      // Looked up once per run of equal meshes. If there is nothing to draw, gm stays null and the
      // other casters of that mesh are skipped, so their matrices do not end up in the previous
      // batch.
      gm = cache_.mesh(*c.mesh, instanceVbo_);
      if (gm && gm->indexCount > 0)
        batches_.push_back({gm, nullptr, static_cast<uint32_t>(instanceData_.size() / 16), 0});
      else
        gm = nullptr;
    }
    if (!gm) continue;
    instanceData_.insert(instanceData_.end(), c.model.m, c.model.m + 16);
    ++batches_.back().count;
  }
  uploadInstances();
  drawBatches(false, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Packs what changes the shader's source into one number. Gloss, point lights, four taps and fog
// mode 2 give 2 + 4 + 32 + 128 = 166. Unlit materials return early and share one program whatever
// the lights, shadows and fog. The tap and light counts come from scene_, so that must be up to
// date.
uint32_t SceneRenderer::litKey(const Material& m) const {
  if (m.unlit) return kLitUnlit;
  uint32_t key = 0;
  const float gloss = m.GetFloat("_Glossiness", 0.3f);
  const bool perVertex = QualitySettings::vertexLighting;
  if (perVertex) key |= kLitVertex;
  // Highlights get their own variant just above the quality level's threshold, and not with
  // per-vertex lighting, so duller materials use a cheaper shader.
  if (!perVertex && gloss > 0.01f && gloss >= QualitySettings::highlightMinGloss) key |= kLitGloss;
  key |= static_cast<uint32_t>(scene_.taps == 0 ? 0 : scene_.taps == 1 ? 1 : 2) << kLitTapsShift;
  if (scene_.pointCount > 0) key |= kLitPoints;
  key |= static_cast<uint32_t>(std::clamp(static_cast<int>(RenderSettings::fogMode), 0, 2)) << kLitFogShift;
  return key;
}

// Returns the variant for a key, building it on first use. A failure is remembered in the entry,
// so it costs one attempt and one log line instead of one for each draw. For key 166, (166 >> 4) &
// 3 is 2, which means 4 taps, and (166 >> 6) & 3 is fog mode 2.
SceneRenderer::LitProgram* SceneRenderer::litProgram(uint32_t key) {
  LitProgram& p = lit_[key];
  if (p.program) return &p;
  if (p.failed) return nullptr;
  std::string defines = "#version 330 core\n";
  if (key & kLitUnlit) defines += "#define UNLIT\n";
  if (key & kLitGloss) defines += "#define GLOSS\n";
  if (key & kLitPoints) defines += "#define POINT_LIGHTS\n";
  if (key & kLitVertex) defines += "#define VERTEX_LIT\n";
  const uint32_t taps = (key >> kLitTapsShift) & 3u;
  defines += "#define SHADOW_TAPS " + std::to_string(taps == 0 ? 0 : taps == 1 ? 1 : 4) + "\n";
  defines += "#define FOG " + std::to_string((key >> kLitFogShift) & 3u) + "\n";
  std::string fs = kLitFs;
  const size_t at = fs.find("%COLOUR%");
  if (at != std::string::npos) fs.replace(at, 8, kColourFns);
  std::string error;
  // The defines go in front of both sources because #version has to be the first line GLSL sees.
  // Both stages get the same set, so their inputs and outputs agree.
  p.program = BuildProgram((defines + kLitVs).c_str(), (defines + fs).c_str(), error);
  if (!p.program) {
    p.failed = true;
    // The first 18 characters are the #version line with its line break; the message shows just
    // the defines.
    litError_ = "lit shader " + defines.substr(18) + ": " + error;
    Log::Error("Renderer: {0}", litError_);
    return nullptr;
  }
  const GLuint g = p.program;
  auto loc = [g](const char* n) { return glGetUniformLocation(g, n); };
  p.viewProj = loc("uViewProj");
  p.lightViewProj = loc("uLightViewProj");
  p.color = loc("uColor");
  p.emission = loc("uEmission");
  p.gloss = loc("uGloss");
  p.metal = loc("uMetal");
  p.sunDir = loc("uSunDir");
  p.sunColor = loc("uSunColor");
  p.ambient = loc("uAmbient");
  p.camPos = loc("uCamPos");
  p.shadowStrength = loc("uShadowStrength");
  p.fogParams = loc("uFogParams");
  p.fogColor = loc("uFogColor");
  p.pointCount = loc("uPointCount");
  p.pointPos = loc("uPointPos");
  p.pointColor = loc("uPointColor");
  p.exposure = loc("uExposure");
  p.skyTop = loc("uSkyTop");
  p.skyHorizon = loc("uSkyHorizon");
  p.skyGround = loc("uSkyGround");
  glUseProgram(g);
  glUniform1i(loc("uMainTex"), 0);
  glUniform1i(loc("uShadowMap"), 1);
  // drawItems raises pass_ before drawing, so 0 marks a program that still needs the scene's
  // uniforms.
  p.pass = 0;
  return &p;
}

// Makes the material's variant current, or returns null if it cannot be built. Uniforms belong to
// a program, so each variant needs its own copy of the scene's values; the pass number stored in
// it tells whether it has them already.
SceneRenderer::LitProgram* SceneRenderer::bindLit(const Material& m) {
  LitProgram* p = litProgram(litKey(m));
  if (!p) return nullptr;
  glUseProgram(p->program);
  if (p->pass == pass_) return p;
  // The scene's uniforms, once per pass for each variant it draws with (locations a variant
  // does not use are -1, which GL ignores).
  const SceneUniforms& u = scene_;
  glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, u.viewProj.m);
  glUniformMatrix4fv(p->lightViewProj, 1, GL_FALSE, u.lightViewProj.m);
  glUniform3f(p->camPos, u.camPos.x, u.camPos.y, u.camPos.z);
  glUniform3f(p->sunDir, u.toSun.x, u.toSun.y, u.toSun.z);
  UniformLinear(p->sunColor, u.sunColor);
  UniformLinear(p->ambient, RenderSettings::ambientLight);
  glUniform1f(p->shadowStrength, u.shadowStrength);
  glUniform3f(p->fogParams, RenderSettings::fogDensity, RenderSettings::fogStartDistance,
              RenderSettings::fogEndDistance);
  UniformLinear(p->fogColor, RenderSettings::fogColor);
  glUniform1f(p->exposure, RenderSettings::exposure);
  UniformLinear(p->skyTop, RenderSettings::skyTopColor);
  UniformLinear(p->skyHorizon, RenderSettings::skyHorizonColor);
  UniformLinear(p->skyGround, RenderSettings::groundColor);
  glUniform1i(p->pointCount, u.pointCount);
  if (u.pointCount) {
    glUniform4fv(p->pointPos, u.pointCount, u.pointPos);
    glUniform3fv(p->pointColor, u.pointCount, u.pointColor);
  }
  p->pass = pass_;
  return p;
}

// `p` must be the program in use. It also sets blending and depth writing: blended surfaces test
// against depth but do not write it, so one does not hide another drawn later. drawItems puts both
// back at the end.
void SceneRenderer::setMaterial(const LitProgram& p, const Material& m) {
  Color c = m.color();
  glUniform4f(p.color, c.r, c.g, c.b, c.a);
  UniformLinear(p.emission, m.GetColor("_EmissionColor"));
  glUniform1f(p.gloss, std::clamp(m.GetFloat("_Glossiness", 0.3f), 0.f, 1.f));
  glUniform1f(p.metal, std::clamp(m.GetFloat("_Metallic", 0.f), 0.f, 1.f));
  // Unit 0 is made active before the texture is looked up, because an upload inside the cache
  // binds to the active unit and would otherwise replace the shadow map on unit 1.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cache_.texture(m.mainTexture()));
  switch (m.blend) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    case BlendMode::Transparent:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

// Fills scene_ with packed arrays for the shader: position and range in four floats, linear colour
// times intensity in three. Squared distances are enough for ranking and save a square root per
// light.
void SceneRenderer::gatherPointLights(const Vec3& camPos) {
  // The nearest to the camera, as many as the quality allows (at most eight).
  nearLights_.clear();
  for (Light* l : RenderWorld::lights())
    if (l->type == LightType::Point && l->isActiveAndEnabled())
      nearLights_.push_back({(l->transform().position() - camPos).sqrLength(), l});
  // The setting is clamped before the cast, as a negative count would turn into a huge unsigned
  // number.
  const size_t keep =
      std::min<size_t>(nearLights_.size(), static_cast<size_t>(std::clamp(QualitySettings::pixelLightCount, 0, 8)));
  // Orders just the first `keep` lights: with 20 lights and a limit of 4, the other 16 stay
  // unsorted.
  std::partial_sort(nearLights_.begin(), nearLights_.begin() + static_cast<std::ptrdiff_t>(keep), nearLights_.end(),
                    [](const auto& a, const auto& b) { return a.first < b.first; });
  int pc = 0;
  float* pos = scene_.pointPos;
  float* col = scene_.pointColor;
  for (size_t i = 0; i < keep; ++i) {
    const Light* l = nearLights_[i].second;
    Vec3 p = l->transform().position();
    pos[pc * 4] = p.x;
    pos[pc * 4 + 1] = p.y;
    pos[pc * 4 + 2] = p.z;
    // A light with no range still passes a positive one to the shader.
    pos[pc * 4 + 3] = std::max(0.01f, l->range);
    col[pc * 3] = Linear(l->color.r) * l->intensity;
    col[pc * 3 + 1] = Linear(l->color.g) * l->intensity;
    col[pc * 3 + 2] = Linear(l->color.b) * l->intensity;
    ++pc;
  }
  scene_.pointCount = pc;
}

// Runs twice per camera, with the sky between: once for opaque items and once for blended ones.
// Each run starts a new pass, so programs reload the scene's uniforms. Batches are built first,
// which does the mesh uploads before the shared instance buffer is filled.
void SceneRenderer::drawItems(Camera& cam, const Mat4& viewProj, const Mat4& lightViewProj, bool shadows,
                              bool blended, FrameStats& stats) {
  ++pass_;
  scene_.viewProj = viewProj;
  scene_.lightViewProj = lightViewProj;
  scene_.camPos = cam.transform().position();
  Light* sun = Light::sun();
  // The values used without a sun: light from straight above, but black and without shadow.
  scene_.toSun = {0, 1, 0};
  scene_.sunColor = {0, 0, 0, 1};
  scene_.shadowStrength = 0;
  if (sun) {
    scene_.toSun = -(sun->transform().forward()).normalized();
    float k = sun->intensity;
    scene_.sunColor = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
    scene_.shadowStrength = std::clamp(sun->shadowStrength, 0.f, 1.f);
  }
  scene_.taps = shadows ? (QualitySettings::shadowSamples <= 1 ? 1 : 4) : 0;
  gatherPointLights(scene_.camPos);
  // The shadow map stays on unit 1 through the pass; setMaterial changes unit 0.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  batches_.clear();
  instanceData_.clear();
  const Item* prev = nullptr;
  for (const Item* it : order_) {
    if ((it->pass != 0) != blended) continue;
    // Transparent and additive draws are not merged: they must keep their order.
    const bool same = prev && it->pass == 0 && it->material == prev->material && it->meshKey == prev->meshKey;
    if (!same) {
      GpuMesh* gm = cache_.mesh(*it->mesh, instanceVbo_);
      // Cleared until a batch really exists. If this mesh has nothing to draw, an equal item after
      // it must not count itself into an earlier batch.
      prev = nullptr;
      if (!gm || gm->indexCount == 0) continue;
      batches_.push_back({gm, it->material, static_cast<uint32_t>(instanceData_.size() / 16), 0});
      prev = it;
    }
    instanceData_.insert(instanceData_.end(), it->model.m, it->model.m + 16);
    ++batches_.back().count;
  }
  uploadInstances();
  drawBatches(true, stats);
  // Blended materials turn depth writing off, and a later glClear would then leave the depth
  // buffer untouched.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws one triangle without vertex data. It lies at the far plane, where the cleared depth is
// also 1, so GL_LEQUAL is needed for it to show and GL_LESS would reject it. Depth writing is off,
// as the sky hides nothing.
void SceneRenderer::drawSky(const Mat4& invViewProj) {
  glUseProgram(sky_);
  glUniformMatrix4fv(sky_u_.invViewProj, 1, GL_FALSE, invViewProj.m);
  UniformLinear(sky_u_.skyTop, RenderSettings::skyTopColor);
  UniformLinear(sky_u_.skyHorizon, RenderSettings::skyHorizonColor);
  UniformLinear(sky_u_.skyGround, RenderSettings::groundColor);
  Light* sun = Light::sun();
  Vec3 toSun = sun ? -(sun->transform().forward()).normalized() : Vec3{0, 1, 0};
  Color sc = sun ? sun->color : Color::black();
  glUniform3f(sky_u_.sunDir, toSun.x, toSun.y, toSun.z);
  UniformLinear(sky_u_.sunColor, sc);
  glUniform1f(sky_u_.exposure, RenderSettings::exposure);
  glUniform1f(sky_u_.clouds, std::clamp(RenderSettings::cloudCover, 0.f, 1.f));
  // Clouds drift with real time, slowly enough to read as weather.
  glUniform1f(sky_u_.cloudShift, static_cast<float>(std::fmod(SkyClock(), 4000.0) * 0.004));
  glUniform1i(sky_u_.fogMode, static_cast<int>(RenderSettings::fogMode));
  UniformLinear(sky_u_.fogColor, RenderSettings::fogColor);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cloudTex_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(skyVao_);
  {
    DriverClock::Scope inDriver;
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glDepthMask(GL_TRUE);
}

// Draws one camera into its render texture, or into `screenFbo` when it has none. The order is
// fixed: collecting supplies the casters to the shadow pass, and that pass must finish before the
// items sample the map.
void SceneRenderer::renderCamera(Camera& cam, GLuint screenFbo, int w, int h, FrameStats& stats) {
  GLuint fbo = screenFbo;
  int fw = w, fh = h;
  if (cam.targetTexture) {
    GpuTexture* rt = cache_.renderTarget(cam.targetTexture);
    if (!rt) return;
    fbo = rt->fbo;
    fw = rt->width;
    fh = rt->height;
    cam.targetTexture->renderCount += 1;
  }
  // Display holds the drawable size; the camera's aspect follows what it draws into.
  Rect pr = cam.rect;
  // Size is the difference of two rounded edges, not a rounded width, so neighbouring views meet
  // exactly: at 1281 pixels the left half covers 0..639 and the right half starts at 640 with 641
  // pixels.
  int vx = static_cast<int>(std::clamp(pr.x, 0.f, 1.f) * fw), vy = static_cast<int>(std::clamp(pr.y, 0.f, 1.f) * fh);
  int vw = static_cast<int>(std::clamp(pr.x + pr.width, 0.f, 1.f) * fw) - vx;
  int vh = static_cast<int>(std::clamp(pr.y + pr.height, 0.f, 1.f) * fh) - vy;
  if (vw <= 0 || vh <= 0) return;

  Mat4 view = cam.worldToCameraMatrix();
  Mat4 proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  CameraFrustum fr = CameraFrustum::FromMatrix(viewProj);

  // The sun's shadow map covers a sphere in front of the camera.
  Light* sun = Light::sun();
  // The map is requested last, so no texture is made while the sun is missing, casts no shadows or
  // the shadow distance is 0.
  bool shadows = sun && sun->shadows != LightShadows::None && RenderSettings::shadowDistance > 0 &&
                 ensureShadowMap(QualitySettings::shadowResolution);
  Mat4 lightViewProj;
  CameraFrustum lightVolume;
  if (shadows) {
    // The sphere reaches from the camera to the shadow distance: 100 m gives a radius of 50 with
    // its centre 50 m ahead. The minimum of 1 keeps the texel size below from becoming zero.
    float radius = std::max(1.f, RenderSettings::shadowDistance * 0.5f);
    Vec3 centre = cam.transform().position() + cam.transform().forward() * radius;
    Quat lq = sun->transform().rotation();
    Vec3 ldir = lq * Vec3::forward();
    // Snap the centre to shadow-map texels so edges do not crawl as the camera moves.
    Mat4 lv = ViewMatrix(Vec3{}, lq);
    Vec3 lc = lv.transformPoint(centre);
    // The map spans the sphere's diameter: 100 m over 2048 texels is about 0.049 m each. The grid
    // is fixed in the world because `lv` has the sun's rotation but no camera position. Depth
    // along the sun is not snapped, as it does not move edges sideways.
    float texel = 2 * radius / static_cast<float>(shadowSize_);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Vec3 snapped = lv.inverse().transformPoint(lc);
    // The eye sits three radii back and the box is six deep, so the sphere fills its middle third.
    // With a radius of 50 it lies between 100 and 200 m from the eye, leaving room for casters
    // between it and the sun.
    Vec3 eye = snapped - ldir * (radius * 3);
    lightViewProj = Mat4::Ortho(-radius, radius, -radius, radius, 0.1f, radius * 6) * ViewMatrix(eye, lq);
    lightVolume = CameraFrustum::FromMatrix(lightViewProj);
  }
  collect(cam, fr, shadows ? &lightVolume : nullptr, stats);
  if (shadows) shadowPass(lightViewProj, stats);

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  // The viewport does not limit glClear, the scissor does: without it a split-screen camera would
  // wipe its neighbour.
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox: {
      DriverClock::Scope inDriver;
      // Colour is left alone, since the sky will cover the pixels that no opaque item does.
      glClear(GL_DEPTH_BUFFER_BIT);
    } break;
    case CameraClearFlags::SolidColor: {
      const Color& c = cam.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      {
        DriverClock::Scope inDriver;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      break;
    }
    case CameraClearFlags::Depth: {
      DriverClock::Scope inDriver;
      glClear(GL_DEPTH_BUFFER_BIT);
    } break;
    case CameraClearFlags::Nothing:
      break;
  }
  drawItems(cam, viewProj, lightViewProj, shadows, false, stats);
  // The sky after the opaque scene, at the far plane: only the pixels it shows are shaded.
  if (cam.clearFlags == CameraClearFlags::Skybox) drawSky(viewProj.inverse());
  drawItems(cam, viewProj, lightViewProj, shadows, true, stats);
  drawParticlesAndTrails(cam, viewProj, stats);
  glDisable(GL_SCISSOR_TEST);
}

// Returns whether a screen camera was active; if not, `screenFbo` has not been cleared.
bool SceneRenderer::renderAll(GLuint screenFbo, int w, int h, FrameStats& stats) {
  bool any = false;
  // Render textures first, so a screen camera showing one sees this frame's picture.
  cameras_.clear();
  for (Camera* c : RenderWorld::cameras())
    if (c->isActiveAndEnabled()) cameras_.push_back(c);
  // Lower depth draws first, so higher ones end up on top. The stable sort keeps cameras of equal
  // depth in their listed order instead of letting them swap between frames.
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cameras_)
    if (c->targetTexture) renderCamera(*c, screenFbo, w, h, stats);
  for (Camera* c : cameras_)
    if (!c->targetTexture) {
      // The whole screen is cleared once, before the first screen camera, so areas outside the
      // cameras' rectangles are black. Later cameras must not repeat it, or they would erase the
      // earlier ones.
      if (!any) {
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        {
          DriverClock::Scope inDriver;
          glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
      }
      renderCamera(*c, screenFbo, w, h, stats);
      any = true;
    }
  return any;
}

}  // namespace engine

#include "platform/backend/sdl/scene_renderer.h"
#include "platform/backend/sdl/scene_shaders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"
#include "platform/render/trail.h"

namespace engine {

namespace {

Mat4 ViewMatrix(const Vec3& p, const Quat& q) { return Mat4::View(p, q); }

double SkyClock() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

float Linear(float c) { return c * c * (0.305306011f * c + 0.682171111f) + 0.012522878f * c; }
void UniformLinear(GLint loc, const Color& c, float k = 1.f) {
  glUniform3f(loc, Linear(c.r) * k, Linear(c.g) * k, Linear(c.b) * k);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

void SetVert(GpuVertex& v, const Vec3& p, float u, float w, const Color& c) {
  v.pos[0] = p.x; v.pos[1] = p.y; v.pos[2] = p.z;
  v.normal[0] = 0; v.normal[1] = 1; v.normal[2] = 0;
  v.uv[0] = u; v.uv[1] = w;
  v.color[0] = Byte(c.r); v.color[1] = Byte(c.g); v.color[2] = Byte(c.b); v.color[3] = Byte(c.a);
}

}  // namespace

bool SceneRenderer::init(std::string& error) {
  auto withColour = [](const char* src) {
    std::string s = src;
    size_t at = s.find("%COLOUR%");
    if (at != std::string::npos) s.replace(at, 8, kColourFns);
    return s;
  };
  const std::string litFs = withColour(kLitFs), skyFs = withColour(kSkyFs);
  lit_ = BuildProgram(kLitVs, litFs.c_str(), error);
  if (!lit_) return false;
  depth_ = BuildProgram(kDepthVs, kDepthFs, error);
  if (!depth_) return false;
  sky_ = BuildProgram(kSkyVs, skyFs.c_str(), error);
  if (!sky_) return false;
  unlit_ = BuildProgram(kUnlitVs, kUnlitFs, error);
  if (!unlit_) return false;
#define LOC(name) u_.name = glGetUniformLocation(lit_, "u" #name)
  u_.viewProj = glGetUniformLocation(lit_, "uViewProj");
  u_.lightViewProj = glGetUniformLocation(lit_, "uLightViewProj");
  u_.mainTex = glGetUniformLocation(lit_, "uMainTex");
  u_.shadowMap = glGetUniformLocation(lit_, "uShadowMap");
  u_.color = glGetUniformLocation(lit_, "uColor");
  u_.emission = glGetUniformLocation(lit_, "uEmission");
  u_.gloss = glGetUniformLocation(lit_, "uGloss");
  u_.metal = glGetUniformLocation(lit_, "uMetal");
  u_.sunDir = glGetUniformLocation(lit_, "uSunDir");
  u_.sunColor = glGetUniformLocation(lit_, "uSunColor");
  u_.ambient = glGetUniformLocation(lit_, "uAmbient");
  u_.camPos = glGetUniformLocation(lit_, "uCamPos");
  u_.unlit = glGetUniformLocation(lit_, "uUnlit");
  u_.shadows = glGetUniformLocation(lit_, "uShadows");
  u_.shadowStrength = glGetUniformLocation(lit_, "uShadowStrength");
  u_.fogMode = glGetUniformLocation(lit_, "uFogMode");
  u_.fogParams = glGetUniformLocation(lit_, "uFogParams");
  u_.fogColor = glGetUniformLocation(lit_, "uFogColor");
  u_.receive = glGetUniformLocation(lit_, "uReceive");
  u_.pointCount = glGetUniformLocation(lit_, "uPointCount");
  u_.pointPos = glGetUniformLocation(lit_, "uPointPos");
  u_.pointColor = glGetUniformLocation(lit_, "uPointColor");
  u_.exposure = glGetUniformLocation(lit_, "uExposure");
  u_.skyTop = glGetUniformLocation(lit_, "uSkyTop");
  u_.skyHorizon = glGetUniformLocation(lit_, "uSkyHorizon");
  u_.skyGround = glGetUniformLocation(lit_, "uSkyGround");
#undef LOC
  glUseProgram(lit_);
  glUniform1i(u_.mainTex, 0);
  glUniform1i(u_.shadowMap, 1);
  glUseProgram(unlit_);
  glUniform1i(glGetUniformLocation(unlit_, "uTex"), 0);
  glUseProgram(0);

  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetVertexLayout();
  glBindVertexArray(0);

  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    error = "shadow framebuffer incomplete";
    return false;
  }
  items_.reserve(1024);
  instanceData_.reserve(16 * 1024);
  stream_.reserve(4096);
  order_.reserve(1024);
  return true;
}

void SceneRenderer::shutdown() {
  for (GLuint p : {lit_, depth_, sky_, unlit_})
    if (p) glDeleteProgram(p);
  lit_ = depth_ = sky_ = unlit_ = 0;
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  instanceVbo_ = streamVbo_ = skyVao_ = streamVao_ = shadowFbo_ = shadowTex_ = 0;
}

void SceneRenderer::collect(Camera& cam, const CameraFrustum& f, FrameStats& stats) {
  auto started = std::chrono::steady_clock::now();
  items_.clear();
  Vec3 camPos = cam.transform().position();
  for (MeshRenderer* r : RenderWorld::renderers()) {
    if (!r->isActiveAndEnabled()) continue;
    GameObject* go = r->gameObject();
    if (!(cam.cullingMask & (1 << (go->layer & 31)))) continue;
    MeshFilter* mf = r->filter();
    if (!mf) continue;
    const std::shared_ptr<Mesh>& mesh = mf->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    Mat4 model = r->transform().localToWorldMatrix();
    Bounds wb = mesh->bounds().Transformed(model);
    if (!f.Intersects(wb)) {
      ++stats.culled;
      continue;
    }
    float dist = (wb.center() - camPos).length();
    // Distance to the box itself: the chunk under the camera is near whatever its centre.
    Vec3 q{std::clamp(camPos.x, wb.min.x, wb.max.x), std::clamp(camPos.y, wb.min.y, wb.max.y),
           std::clamp(camPos.z, wb.min.z, wb.max.z)};
    const uint16_t band = static_cast<uint16_t>(std::min((q - camPos).length() / 30.f, 60000.f));
    auto addItem = [&](const MaterialPtr* mref) {
      Material* m = mref && *mref ? mref->get() : Material::Default().get();
      uint8_t pass = m->blend == BlendMode::Opaque ? 0 : (m->blend == BlendMode::Transparent ? 1 : 2);
      items_.push_back({mesh.get(), const_cast<std::shared_ptr<Mesh>*>(&mesh), m, mref, model, dist,
                        r->castShadows, pass, band});
    };
    if (r->sharedMaterials.empty())
      addItem(nullptr);
    else
      // Every material draws the mesh once: a second, transparent material
      // lays an overlay (dirt, decals) over the first.
      for (const MaterialPtr& m : r->sharedMaterials) addItem(&m);
  }
  // Opaque: near to far in 30 m bands (what is drawn first hides what is behind it from the
  // shader), within a band by material then mesh so equal draws merge into one instanced
  // call; blended ones back to front.
  order_.clear();
  for (const Item& it : items_) order_.push_back(&it);
  std::sort(order_.begin(), order_.end(), [](const Item* a, const Item* b) {
    if (a->pass != b->pass) return a->pass < b->pass;
    if (a->pass == 0) {
      if (a->band != b->band) return a->band < b->band;
      if (a->material != b->material) return a->material < b->material;
      return a->meshKey < b->meshKey;
    }
    return a->distance > b->distance;
  });
  stats.prepareMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void SceneRenderer::flushInstances(GpuMesh* gm, size_t count, FrameStats& stats) {
  if (!gm || count == 0 || gm->indexCount == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 64), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * 64), instanceData_.data());
  glBindVertexArray(gm->vao);
  glDrawElementsInstanced(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  stats.drawCalls += 1;
  stats.triangles += static_cast<int>(gm->indexCount / 3 * count);
}

void SceneRenderer::shadowPass(Camera& cam, const Mat4& lightViewProj, FrameStats& stats) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.f);
  glUseProgram(depth_);
  glUniformMatrix4fv(glGetUniformLocation(depth_, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
  // Shadow casters grouped by mesh only: the material does not matter for depth.
  const Mesh* current = nullptr;
  GpuMesh* gm = nullptr;
  size_t n = 0;
  instanceData_.clear();
  for (const Item* it : order_) {
    if (it->pass != 0 || !it->castShadows) continue;
    if (it->meshKey != current) {
      flushInstances(gm, n, stats);
      instanceData_.clear();
      n = 0;
      current = it->meshKey;
      gm = cache_.mesh(*it->mesh, instanceVbo_);
    }
    instanceData_.insert(instanceData_.end(), it->model.m, it->model.m + 16);
    ++n;
  }
  flushInstances(gm, n, stats);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::setMaterial(const Material& m) {
  Color c = m.color();
  glUniform4f(u_.color, c.r, c.g, c.b, c.a);
  UniformLinear(u_.emission, m.GetColor("_EmissionColor"));
  glUniform1f(u_.gloss, std::clamp(m.GetFloat("_Glossiness", 0.3f), 0.f, 1.f));
  glUniform1f(u_.metal, std::clamp(m.GetFloat("_Metallic", 0.f), 0.f, 1.f));
  glUniform1i(u_.unlit, m.unlit ? 1 : 0);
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

void SceneRenderer::drawItems(Camera& cam, const Mat4& viewProj, const Mat4& lightViewProj, bool shadows,
                              bool blended, FrameStats& stats) {
  glUseProgram(lit_);
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, lightViewProj.m);
  Vec3 cp = cam.transform().position();
  glUniform3f(u_.camPos, cp.x, cp.y, cp.z);
  Light* sun = Light::sun();
  Vec3 toSun{0, 1, 0};
  Color sunColor{0, 0, 0, 1};
  float strength = 0;
  if (sun) {
    toSun = -(sun->transform().forward()).normalized();
    float k = sun->intensity;
    sunColor = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
    strength = sun->shadowStrength;
  }
  glUniform3f(u_.sunDir, toSun.x, toSun.y, toSun.z);
  UniformLinear(u_.sunColor, sunColor);
  UniformLinear(u_.ambient, RenderSettings::ambientLight);
  glUniform1i(u_.shadows, shadows ? 1 : 0);
  glUniform1f(u_.shadowStrength, std::clamp(strength, 0.f, 1.f));
  glUniform1i(u_.fogMode, static_cast<int>(RenderSettings::fogMode));
  glUniform3f(u_.fogParams, RenderSettings::fogDensity, RenderSettings::fogStartDistance,
              RenderSettings::fogEndDistance);
  UniformLinear(u_.fogColor, RenderSettings::fogColor);
  glUniform1f(u_.exposure, RenderSettings::exposure);
  UniformLinear(u_.skyTop, RenderSettings::skyTopColor);
  UniformLinear(u_.skyHorizon, RenderSettings::skyHorizonColor);
  UniformLinear(u_.skyGround, RenderSettings::groundColor);
  // Up to eight point lights, in the order they were enabled.
  float pos[32] = {};
  float col[24] = {};
  int pc = 0;
  for (Light* l : RenderWorld::lights()) {
    if (pc == 8) break;
    if (l->type != LightType::Point || !l->isActiveAndEnabled()) continue;
    Vec3 p = l->transform().position();
    pos[pc * 4] = p.x; pos[pc * 4 + 1] = p.y; pos[pc * 4 + 2] = p.z; pos[pc * 4 + 3] = std::max(0.01f, l->range);
    col[pc * 3] = Linear(l->color.r) * l->intensity; col[pc * 3 + 1] = Linear(l->color.g) * l->intensity;
    col[pc * 3 + 2] = Linear(l->color.b) * l->intensity;
    ++pc;
  }
  glUniform1i(u_.pointCount, pc);
  if (pc) {
    glUniform4fv(u_.pointPos, pc, pos);
    glUniform3fv(u_.pointColor, pc, col);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  const Material* currentMat = nullptr;
  const Mesh* currentMesh = nullptr;
  uint64_t currentVersion = 0;
  GpuMesh* gm = nullptr;
  size_t n = 0;
  instanceData_.clear();
  bool receive = true;
  glUniform1i(u_.receive, 1);
  for (const Item* it : order_) {
    if ((it->pass != 0) != blended) continue;
    // Transparent and additive draws are not merged: they must keep their order.
    bool same = it->pass == 0 && it->material == currentMat && it->meshKey == currentMesh &&
                it->material->version() == currentVersion;
    if (!same) {
      flushInstances(gm, n, stats);
      instanceData_.clear();
      n = 0;
      if (it->material != currentMat || it->material->version() != currentVersion) {
        setMaterial(*it->material);
        currentMat = it->material;
        currentVersion = it->material->version();
      }
      currentMesh = it->meshKey;
      gm = cache_.mesh(*it->mesh, instanceVbo_);
    }
    instanceData_.insert(instanceData_.end(), it->model.m, it->model.m + 16);
    ++n;
  }
  flushInstances(gm, n, stats);
  (void)receive;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::drawSky(const Mat4& invViewProj) {
  glUseProgram(sky_);
  auto loc = [this](const char* n) { return glGetUniformLocation(sky_, n); };
  glUniformMatrix4fv(loc("uInvViewProj"), 1, GL_FALSE, invViewProj.m);
  const Color &t = RenderSettings::skyTopColor, &h = RenderSettings::skyHorizonColor, &g = RenderSettings::groundColor;
  UniformLinear(loc("uSkyTop"), t);
  UniformLinear(loc("uSkyHorizon"), h);
  UniformLinear(loc("uSkyGround"), g);
  Light* sun = Light::sun();
  Vec3 toSun = sun ? -(sun->transform().forward()).normalized() : Vec3{0, 1, 0};
  Color sc = sun ? sun->color : Color::black();
  glUniform3f(loc("uSunDir"), toSun.x, toSun.y, toSun.z);
  UniformLinear(loc("uSunColor"), sc);
  glUniform1f(loc("uExposure"), RenderSettings::exposure);
  glUniform1f(loc("uClouds"), std::clamp(RenderSettings::cloudCover, 0.f, 1.f));
  // Clouds drift with real time, slowly enough to read as weather.
  glUniform1f(loc("uCloudShift"), static_cast<float>(std::fmod(SkyClock(), 4000.0) * 0.004));
  glUniform1i(loc("uFogMode"), static_cast<int>(RenderSettings::fogMode));
  UniformLinear(loc("uFogColor"), RenderSettings::fogColor);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::drawParticlesAndTrails(Camera& cam, const Mat4& viewProj, FrameStats& stats) {
  Quat cq = cam.transform().rotation();
  Vec3 right = cq * Vec3::right(), up = cq * Vec3::up();
  Vec3 camPos = cam.transform().position();
  glUseProgram(unlit_);
  glUniformMatrix4fv(glGetUniformLocation(unlit_, "uViewProj"), 1, GL_FALSE, viewProj.m);
  GLint mode = glGetUniformLocation(unlit_, "uMode");
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  auto flush = [&]() {
    if (stream_.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream_.size() * sizeof(GpuVertex)), stream_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream_.size()));
    stats.drawCalls += 1;
    stats.triangles += static_cast<int>(stream_.size() / 3);
    stream_.clear();
  };
  auto bindLook = [&](const Material* m, int fallbackMode) {
    std::shared_ptr<Texture> tex = m ? m->mainTexture() : nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache_.texture(tex));
    glUniform1i(mode, tex ? 0 : fallbackMode);
    if (m && m->blend == BlendMode::Additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  };

  // Trails first: they lie on the ground under the smoke.
  for (TrailRenderer* t : RenderWorld::trails()) {
    if (!t->isActiveAndEnabled() || t->pointCount() < 2) continue;
    if (!(cam.cullingMask & (1 << (t->gameObject()->layer & 31)))) continue;
    bindLook(t->material.get(), 2);
    Color base = t->material ? t->material->color() : t->color;
    if (t->material) base = {base.r * t->color.r, base.g * t->color.g, base.b * t->color.b, base.a * t->color.a};
    const auto& pts = t->points();
    for (size_t i = 1; i < pts.size(); ++i) {
      const TrailPoint &a = pts[i - 1], &b = pts[i];
      if (b.breakBefore) continue;
      Vec3 dir = b.position - a.position;
      if (dir.sqrLength() < 1e-8f) continue;
      Vec3 sideA = Vec3::Cross(a.normal, dir).normalized() * (a.width * 0.5f);
      Vec3 sideB = Vec3::Cross(b.normal, dir).normalized() * (b.width * 0.5f);
      Color ca{base.r, base.g, base.b, base.a * a.alpha}, cb{base.r, base.g, base.b, base.a * b.alpha};
      GpuVertex q[6];
      SetVert(q[0], a.position - sideA, 0, 0, ca);
      SetVert(q[1], a.position + sideA, 1, 0, ca);
      SetVert(q[2], b.position + sideB, 1, 1, cb);
      q[3] = q[0];
      q[4] = q[2];
      SetVert(q[5], b.position - sideB, 0, 1, cb);
      stream_.insert(stream_.end(), q, q + 6);
    }
    flush();
  }

  for (ParticleSystem* ps : RenderWorld::particleSystems()) {
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
    if (!(cam.cullingMask & (1 << (ps->gameObject()->layer & 31)))) continue;
    bindLook(ps->material.get(), 1);
    Color tint = ps->material ? ps->material->color() : Color::white();
    bool local = ps->simulationSpace == SimulationSpace::Local;
    Mat4 toWorld = local ? ps->transform().localToWorldMatrix() : Mat4{};
    for (const Particle& p : ps->particles()) {
      float t = p.age / p.lifetime;
      float size = p.size * (1 + (ps->endSizeMultiplier - 1) * t) * 0.5f;
      const Color& e = ps->endColor;
      Color c{p.color.r * (1 + (e.r - 1) * t) * tint.r, p.color.g * (1 + (e.g - 1) * t) * tint.g,
              p.color.b * (1 + (e.b - 1) * t) * tint.b, p.color.a * (1 + (e.a - 1) * t) * tint.a};
      Vec3 centre = local ? toWorld.transformPoint(p.position) : p.position;
      if (Vec3::Dot(centre - camPos, cq * Vec3::forward()) < 0) continue;  // behind the camera
      float cs = std::cos(p.rotation) * size, sn = std::sin(p.rotation) * size;
      Vec3 ax = right * cs + up * sn, ay = up * cs - right * sn;
      GpuVertex q[6];
      SetVert(q[0], centre - ax - ay, 0, 0, c);
      SetVert(q[1], centre + ax - ay, 1, 0, c);
      SetVert(q[2], centre + ax + ay, 1, 1, c);
      q[3] = q[0];
      q[4] = q[2];
      SetVert(q[5], centre - ax + ay, 0, 1, c);
      stream_.insert(stream_.end(), q, q + 6);
    }
    flush();
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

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
  int vx = static_cast<int>(std::clamp(pr.x, 0.f, 1.f) * fw), vy = static_cast<int>(std::clamp(pr.y, 0.f, 1.f) * fh);
  int vw = static_cast<int>(std::clamp(pr.x + pr.width, 0.f, 1.f) * fw) - vx;
  int vh = static_cast<int>(std::clamp(pr.y + pr.height, 0.f, 1.f) * fh) - vy;
  if (vw <= 0 || vh <= 0) return;

  Mat4 view = cam.worldToCameraMatrix();
  Mat4 proj = cam.projectionMatrix();
  Mat4 viewProj = proj * view;
  CameraFrustum fr = CameraFrustum::FromMatrix(viewProj);
  collect(cam, fr, stats);

  // The sun's shadow map covers a sphere in front of the camera.
  Light* sun = Light::sun();
  bool shadows = sun && sun->shadows != LightShadows::None && RenderSettings::shadowDistance > 0;
  Mat4 lightViewProj;
  if (shadows) {
    float radius = std::max(1.f, RenderSettings::shadowDistance * 0.5f);
    Vec3 centre = cam.transform().position() + cam.transform().forward() * radius;
    Quat lq = sun->transform().rotation();
    Vec3 ldir = lq * Vec3::forward();
    // Snap the centre to shadow-map texels so edges do not crawl as the camera moves.
    Mat4 lv = ViewMatrix(Vec3{}, lq);
    Vec3 lc = lv.transformPoint(centre);
    float texel = 2 * radius / shadowSize_;
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    Vec3 snapped = lv.inverse().transformPoint(lc);
    Vec3 eye = snapped - ldir * (radius * 3);
    lightViewProj = Mat4::Ortho(-radius, radius, -radius, radius, 0.1f, radius * 6) * ViewMatrix(eye, lq);
    shadowPass(cam, lightViewProj, stats);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor: {
      const Color& c = cam.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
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

bool SceneRenderer::renderAll(GLuint screenFbo, int w, int h, FrameStats& stats) {
  bool any = false;
  // Render textures first, so a screen camera showing one sees this frame's picture.
  cameras_.clear();
  for (Camera* c : RenderWorld::cameras())
    if (c->isActiveAndEnabled()) cameras_.push_back(c);
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* c : cameras_)
    if (c->targetTexture) renderCamera(*c, screenFbo, w, h, stats);
  for (Camera* c : cameras_)
    if (!c->targetTexture) {
      if (!any) {
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      renderCamera(*c, screenFbo, w, h, stats);
      any = true;
    }
  return any;
}

}  // namespace engine

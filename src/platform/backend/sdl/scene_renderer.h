// Internal to the window backend: the forward renderer of the 3D scene.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/gl_common.h"
#include "platform/backend/sdl/window_backend.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace engine {

class SceneRenderer {
 public:
  explicit SceneRenderer(GpuCache& cache) : cache_(cache) {}
  bool init(std::string& error);
  void shutdown();
  // Draws every enabled camera in depth order: those with a target texture
  // into it, the others into `screenFbo` (size w x h). False when no camera drew to the screen.
  bool renderAll(GLuint screenFbo, int w, int h, FrameStats& stats);
  // One camera now (render-to-texture on demand).
  void renderCamera(Camera& cam, GLuint screenFbo, int w, int h, FrameStats& stats);

 private:
  struct Item {
    const Mesh* meshKey;
    std::shared_ptr<Mesh>* mesh;  // points into the filter; valid for the frame
    Material* material;
    const MaterialPtr* materialRef;
    Mat4 model;
    float distance;  // m from the camera (transparent sorting)
    uint8_t pass;    // 0 opaque, 1 transparent, 2 additive
    uint16_t band;   // 30 m bands of distance to the bounds, opaque drawn near to far
  };
  struct Caster {
    const Mesh* meshKey;
    std::shared_ptr<Mesh>* mesh;
    Mat4 model;
  };
  // One instanced draw: `count` model matrices from `first` in the pass's instance buffer.
  struct Batch {
    GpuMesh* gpu;
    Material* material;  // null in the shadow pass
    uint32_t first, count;
  };
  // The camera's visible items, and with `light` the shadow casters inside the sun's volume.
  void collect(Camera& cam, const CameraFrustum& f, const CameraFrustum* light, FrameStats& stats);
  void shadowPass(const Mat4& lightViewProj, FrameStats& stats);
  // The opaque items, or the blended ones.
  void drawItems(Camera& cam, const Mat4& viewProj, const Mat4& lightViewProj, bool shadows, bool blended,
                 FrameStats& stats);
  void drawSky(const Mat4& invViewProj);
  void drawParticlesAndTrails(Camera& cam, const Mat4& viewProj, FrameStats& stats);
  // A variant of the lit program (see scene_shaders.cpp) and its uniforms.
  struct LitProgram {
    GLuint program = 0;
    bool failed = false;  // did not compile: its draws are skipped, the error logged once
    uint32_t pass = 0;    // the drawItems call whose scene uniforms it holds
    GLint viewProj = -1, lightViewProj = -1, color = -1, emission = -1, gloss = -1, metal = -1, sunDir = -1,
          sunColor = -1, ambient = -1, camPos = -1, shadowStrength = -1, fogParams = -1, fogColor = -1,
          pointCount = -1, pointPos = -1, pointColor = -1, exposure = -1, skyTop = -1, skyHorizon = -1,
          skyGround = -1;
  };
  // What every lit variant drawn in one drawItems call shares.
  struct SceneUniforms {
    Mat4 viewProj, lightViewProj;
    Vec3 camPos, toSun;
    Color sunColor;
    float shadowStrength = 0;
    int taps = 0;        // shadow lookups per pixel, 0 without a shadow map
    int pointCount = 0;  // lamps in pointPos / pointColor
    float pointPos[32] = {};
    float pointColor[24] = {};
  };
  // The variant's key: its defines packed into bits.
  uint32_t litKey(const Material& m) const;
  LitProgram* litProgram(uint32_t key);
  // Binds the variant for `m`; with the scene's uniforms set once per pass. Null when it
  // cannot be drawn.
  LitProgram* bindLit(const Material& m);
  void setMaterial(const LitProgram& p, const Material& m);
  // The pass's instances in one upload; then its batches, as often as the pass needs them.
  void uploadInstances();
  void drawBatches(bool withMaterials, FrameStats& stats);
  bool ensureShadowMap(int size);
  void makeCloudTexture();
  void gatherPointLights(const Vec3& camPos);

  GpuCache& cache_;
  GLuint depth_ = 0, sky_ = 0, unlit_ = 0;
  std::unordered_map<uint32_t, LitProgram> lit_;
  SceneUniforms scene_;
  uint32_t pass_ = 0;      // counts drawItems calls
  std::string litError_;  // why the last lit variant did not build
  GLuint instanceVbo_ = 0, skyVao_ = 0;
  GLuint streamVao_ = 0, streamVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0, cloudTex_ = 0;
  int shadowSize_ = 0;  // texels per side of the shadow map as made (QualitySettings::shadowResolution)
  std::vector<Item> items_;
  std::vector<Caster> casters_;
  std::vector<Batch> batches_;
  std::vector<float> instanceData_;
  std::vector<GpuVertex> stream_;
  std::vector<const Item*> order_;
  std::vector<Camera*> cameras_;
  std::vector<std::pair<float, const class Light*>> nearLights_;
  // Uniform locations of the sky program.
  struct {
    GLint invViewProj, skyTop, skyHorizon, skyGround, sunDir, sunColor, exposure, clouds, cloudShift, fogMode, fogColor,
        cloudTex;
  } sky_u_{};
};

}  // namespace engine

// Internal to the window backend: the forward renderer of the 3D scene.
#pragma once

#include <memory>
#include <string>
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
    bool castShadows;
    uint8_t pass;    // 0 opaque, 1 transparent, 2 additive
    uint16_t band;   // 30 m bands of distance to the bounds, opaque drawn near to far
  };
  void collect(Camera& cam, const CameraFrustum& f, FrameStats& stats);
  void shadowPass(Camera& cam, const Mat4& lightViewProj, FrameStats& stats);
  // The opaque items, or the blended ones.
  void drawItems(Camera& cam, const Mat4& viewProj, const Mat4& lightViewProj, bool shadows, bool blended,
                 FrameStats& stats);
  void drawSky(const Mat4& invViewProj);
  void drawParticlesAndTrails(Camera& cam, const Mat4& viewProj, FrameStats& stats);
  void setMaterial(const Material& m);
  void flushInstances(GpuMesh* gm, size_t count, FrameStats& stats);

  GpuCache& cache_;
  GLuint lit_ = 0, depth_ = 0, sky_ = 0, unlit_ = 0;
  GLuint instanceVbo_ = 0, skyVao_ = 0;
  GLuint streamVao_ = 0, streamVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 2048;
  std::vector<Item> items_;
  std::vector<float> instanceData_;
  std::vector<GpuVertex> stream_;
  std::vector<const Item*> order_;
  std::vector<Camera*> cameras_;
  // Uniform locations of the lit program.
  struct {
    GLint viewProj, lightViewProj, mainTex, shadowMap, color, emission, gloss, metal, sunDir, sunColor, ambient,
        camPos, unlit, shadows, shadowStrength, fogMode, fogParams, fogColor, receive, pointCount, pointPos,
        pointColor, exposure, skyTop, skyHorizon, skyGround;
  } u_{};
};

}  // namespace engine

// Cameras: where the 3D view is seen from. Cameras draw in order of `depth`
// (lowest first); each covers its viewport rectangle of the screen, or its
// target texture when it has one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine {

template <class T>
class Describer;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class RenderingPath { Forward, Deferred };  // the renderer is forward either way; kept for settings

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The six planes of a view volume, normals pointing inwards. (Physics has
// its own for the same job; this one keeps render free of physics.)
struct CameraFrustum {
  Vec3 normal[6];
  float d[6] = {};
  Vec3 absNormal[6];  // |normal| per axis, for the box test
  static CameraFrustum FromMatrix(const Mat4& viewProjection);
  // True when any part of the box may be inside (conservative).
  bool Intersects(const Bounds& box) const;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;     // degrees, vertical
  float nearClipPlane = 0.3f; // m
  float farClipPlane = 1000;  // m
  float depth = 0;            // draw order among cameras, lowest first
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  // for SolidColor
  int cullingMask = -1;  // bits: bit n set draws objects on layer n (-1 = all)
  Rect rect{0, 0, 1, 1};      // viewport, fractions of the screen (origin lower-left)
  bool orthographic = false;
  float orthographicSize = 5;  // m, half the view height when orthographic
  RenderingPath renderingPath = RenderingPath::Forward;
  std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

  // The camera tagged "MainCamera" that is enabled, else the enabled camera
  // drawn first; null when there is none.
  static Camera* main();
  // Enabled cameras on active objects, in drawing order.
  static std::vector<Camera*> allCameras();

  // Size of what the camera draws into, pixels.
  Rect pixelRect() const;
  float aspect() const;
  // World to view space (OpenGL convention: looks down -Z, +X right).
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;
  CameraFrustum frustum() const;

  // Screen pixels (origin lower-left) with z = metres in front of the camera.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // Viewport fractions 0..1 with z = metres in front of the camera.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  // A screen pixel with z = metres in front of the camera, back to the world.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Ray ScreenPointToRay(Vec2 screenPixel) const;
  Ray ViewportPointToRay(Vec2 viewport) const;

  // Renders this camera now (render-to-texture on demand); false headless.
  bool Render();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
  static void describe(Describer<Camera>& d);
};

}  // namespace engine

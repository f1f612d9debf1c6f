// Image effects a camera carries: components on the camera's object whose enabled flag switches
// them. They are plain state; the window backend applies them to the 3D view of the camera that
// draws to the screen (not to the interface drawn over it), headless runs only keep them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

template <class T>
class Describer;
class Camera;

// Darkened, colour-fringed corners: the view's edges fade towards `color`, and red and blue are
// sampled apart from green in proportion to the distance from the centre, like a real lens.
class VignetteAndChromaticAberration : public Component {
 public:
  float intensity = 0.45f;          // 0..1: how dark the very corners get
  float smoothness = 0.55f;         // 0..1: width of the fade from the clear middle to the edge
  float roundness = 1;              // 1 a circle on any aspect, 0 follows the screen's shape
  float chromaticAberration = 0.006f;  // fraction of the screen's width red and blue part at the corners
  Color color{0, 0, 0, 1};          // what the edges fade to

  // The one on `cam`'s object when it is enabled on an active object, else null.
  static VignetteAndChromaticAberration* On(const Camera* cam);
  static void describe(Describer<VignetteAndChromaticAberration>& d);
};

// Camera motion blur by frame accumulation: each frame is blended with what the screen showed
// before, so whatever moves across the view smears along its path while what the camera follows
// (the car) stays sharp.
class CameraMotionBlur : public Component {
 public:
  // 0..0.95: share of the previous picture kept at 60 frames per second; slower frames keep
  // less, so the trail lasts the same time at any frame rate.
  float blurAmount = 0.5f;

  static CameraMotionBlur* On(const Camera* cam);
  static void describe(Describer<CameraMotionBlur>& d);
};

}  // namespace engine

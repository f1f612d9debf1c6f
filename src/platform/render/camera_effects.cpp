/*
 * Looks up the image effects on a camera's object and describes their fields. Both lookups go
 * through one template and search anew on each call, so switching an effect on or off shows at the
 * next lookup.
 */
#include "platform/render/camera_effects.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"

namespace engine {

namespace {
// Null stands for no camera, no such component or a disabled one alike, so callers need a single
// test. The pointer is borrowed from the object.
template <class T>
T* EnabledOn(const Camera* cam) {
  if (!cam) return nullptr;
  T* e = cam->gameObject()->GetComponent<T>();
  return e && e->isActiveAndEnabled() ? e : nullptr;
}
}  // namespace

VignetteAndChromaticAberration* VignetteAndChromaticAberration::On(const Camera* cam) {
  return EnabledOn<VignetteAndChromaticAberration>(cam);
}

CameraMotionBlur* CameraMotionBlur::On(const Camera* cam) { return EnabledOn<CameraMotionBlur>(cam); }

// The values in brackets repeat the defaults in the header; change both together. A
// chromaticAberration of 0.006 on a 1280 pixel wide screen is about 7.7 pixels.
void VignetteAndChromaticAberration::describe(Describer<VignetteAndChromaticAberration>& d) {
  d.field("intensity", &VignetteAndChromaticAberration::intensity, "0..1, darkness of the corners (0.45)")
      .field("smoothness", &VignetteAndChromaticAberration::smoothness, "0..1, width of the fade (0.55)")
      .field("roundness", &VignetteAndChromaticAberration::roundness, "1 round, 0 the screen's shape (1)")
      .field("chromaticAberration", &VignetteAndChromaticAberration::chromaticAberration,
             "fraction of the width red and blue part at the corners (0.006)")
      .field("color", &VignetteAndChromaticAberration::color, "colour the edges fade to (black)");
}

void CameraMotionBlur::describe(Describer<CameraMotionBlur>& d) {
  // At 0.5 and 60 fps a picture's share halves with each frame: 0.5, 0.25, 0.125.
  d.field("blurAmount", &CameraMotionBlur::blurAmount, "0..0.95, previous picture kept at 60 fps (0.5)");
}

}  // namespace engine

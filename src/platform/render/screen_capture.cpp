/*
 * Passes a screenshot request to the engine's backend and logs the reason when there is no backend
 * or it fails.
 */
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/render_device.h"

namespace engine {

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  Backend* b = Engine::backend();
  std::string error = "no backend";
  if (b && b->captureScreenshot(path, error)) return true;
  Log::Warning("Screenshot {0} not taken: {1}", path, error);
  return false;
}

}  // namespace engine

/*
 * Runs the engine a counted number of fixed-length frames, stopping early on a quit request.
 */
#include "platform/backend/headless/headless_backend.h"

#include <cmath>

namespace engine {

bool HeadlessBackend::pollEvents() {
  Gamepads::Publish();
  return true;
}

int HeadlessBackend::runFrames(int frames) {
  int n = 0;
  for (; n < frames && !Engine::quitRequested(); ++n) Engine::Frame(frameTime);
  return n;
}

int HeadlessBackend::runFor(double seconds) {
  // Whole frames: 1 s at 1/60 s is exactly 60 frames.
  int frames = static_cast<int>(std::llround(seconds / frameTime));
  // 0.005 s at 1/60 s rounds to 0 frames, so it is raised to 1.
  if (frames == 0 && seconds > 0) frames = 1;
  return runFrames(frames);
}

}  // namespace engine

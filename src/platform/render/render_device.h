// What the window backend offers the render components beyond drawing the
// frame: reading pixels back and rendering one camera on demand. Headless
// runs have no device and these calls report that nothing was drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Camera;

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  // RGBA8 pixels of the frame drawn last, bottom row first: readable from the end of its
  // drawing (a routine waiting for EndOfFrame) until the window shows it; false without one.
  virtual bool ReadScreenPixels(int x, int y, int w, int h, std::vector<uint8_t>& out) = 0;
  // Renders `camera` now, into its target texture or onto the screen.
  virtual bool RenderCamera(Camera& camera) = 0;

  static RenderDevice* current() { return current_; }
  // The window backend installs itself; nullptr when it goes away.
  static void Set(RenderDevice* d) { current_ = d; }

 private:
  static inline RenderDevice* current_ = nullptr;
};

// Screenshots of the whole window.
class ScreenCapture {
 public:
  // Writes the next finished frame as PNG to `path` (created or replaced).
  // False, with the reason logged, when the backend draws nothing.
  static bool CaptureScreenshot(const std::string& path);
};

}  // namespace engine

// The desktop window: an SDL2 window with an OpenGL 3.3 core context that
// samples devices into engine::Input, draws the 3D scene and the UI, plays
// the mixer through SDL audio and serves the Screen settings. Nothing here
// is visible to game code except this header, which names no SDL or GL type.
#pragma once

#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace engine {

class Screen;

struct WindowOptions {
  int width = 1280, height = 720;  // pixels of the window (windowed)
  bool fullscreen = false;
  int msaa = 2;  // samples: 0 (off), 2, 4 or 8 (the middle preset's)
  bool vsync = true;
  std::string title = "Countersteer";
};

// What the last frame cost, for benchmarks and the frame-rate overlay.
struct FrameStats {
  double cpuMs = 0;        // engine work of the frame before drawing, ms
  double submitMs = 0;     // culling, batching and issuing the draw calls, ms of wall time
  double submitCpuMs = 0;  // the same on this thread's CPU clock (waits excluded), ms; with a
                           // software GL this includes the driver's vertex work
  double prepareMs = 0;    // of which: culling, sorting and batching in this code, ms
  double driverMs = 0;     // of submitMs: wall time inside the GL calls that do the driver's work
                           // (draws, uploads, clears, blits), ms
  double gpuMs = 0;        // the swap that shows the frame: the GPU's share, ms
  // Our own share of the submission: culling, batching and the state calls, without the time
  // the driver spends inside its draw and upload calls, ms.
  double ownSubmitMs() const { return submitMs > driverMs ? submitMs - driverMs : 0; }
  int drawCalls = 0;
  int triangles = 0;
  int culled = 0;  // renderers skipped by frustum culling
};

class WindowBackend : public Backend {
 public:
  ~WindowBackend() override;
  const char* name() const override { return "window"; }
  bool pollEvents() override;
  // Draws the frame into the window's back buffer; it is shown by present(), or as the next
  // frame is drawn. Until then screenshots and read-back see it.
  void render() override;
  // Shows the frame render() drew (nothing when it is shown already). The window loop calls
  // it after each frame's end, once routines waiting for the end of the frame have read it.
  void present();
  // Queues a capture: the next finished frame is written as PNG.
  bool captureScreenshot(const std::string& path, std::string& error) override;
  bool headless() const override { return false; }
  VirtualPad* virtualPad() override;

  Screen& screen();
  const FrameStats& lastFrame() const;
  // GL renderer and version strings, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)", "3.3 (Core Profile) Mesa 22.3.6".
  std::string glRenderer() const;
  std::string glVersion() const;
  // Frames per second the loop aims at (-1: as vsync allows, or uncapped).
  int targetFrameRate() const;
  // Writes what is queued; true when a capture was pending and written.
  bool flushScreenshot(std::string& error);
  // True while a requested screenshot waits for the next rendered frame.
  bool hasPendingScreenshot() const;
  // When set, render() skips the GL calls (benchmarks measure the engine alone).
  void setDrawing(bool on);

  struct Impl;

 private:
  friend std::unique_ptr<WindowBackend> CreateWindowBackend(const struct WindowOptions&, std::string&);
  WindowBackend();
  std::unique_ptr<Impl> impl_;
};

// Opens the window, or returns null with `error` set (no display, no GL 3.3).
// Installs the window's Screen (platform/system), the render device and the
// sound output; the backend removes them again when destroyed.
std::unique_ptr<WindowBackend> CreateWindowBackend(const WindowOptions& options, std::string& error);

// Runs Engine::Frame with real time until the game quits, the window is
// closed or `maxSeconds` of real time pass (0 = no limit). With a
// `screenshotPath` the last frame is written there as PNG before returning.
// Returns the game's exit code (1 when the screenshot could not be written).
int RunWindowLoop(WindowBackend& backend, double maxSeconds, const std::string& screenshotPath);

}  // namespace engine

// Tests that draw the game in a real window (Xvfb when no display is set: see xvfb.h), capture
// frames and check their pixels. Header only, as only window tests include it; they link cs_app
// and cs_sdl.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/register_all.h"
#include "platform/backend/sdl/window_backend.h"
#include "platform/core/engine.h"
#include "platform/render/texture.h"
#include "support/harness.h"
#include "support/xvfb.h"

namespace cstest {

// The summed distance of two colours' red, green and blue (0 to 3).
inline float ColourDistance(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// Glyph pixels in a text's rectangle: pixels far from the shade at its top-left corner. `total`,
// when given, gets the number of pixels looked at.
inline int GlyphPixels(const Texture2D& shot, const Rect& r, int* total = nullptr) {
  const Color base = shot.GetPixel(static_cast<int>(r.x + 1), static_cast<int>(r.y + 1));
  int n = 0, seen = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      n += ColourDistance(shot.GetPixel(x, y), base) > 0.6f;
      ++seen;
    }
  if (total) *total = seen;
  return n;
}

// The headless harness with a window beside it, opened only where a display is set (the test
// itself re-runs under Xvfb first). The engine draws to the window once a test hands it over
// with Engine::SetBackend(window.get()); the fixture hands nothing back but clears it at the end.
class WindowShotsTest : public ::testing::Test {
 protected:
  Harness h;
  std::unique_ptr<WindowBackend> window;
  std::string png;
  static constexpr int kFramesPerSecond = 60;
  static constexpr int kDrawnFrames = 3;  // at the end of each capture, the shot's one included

  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return;
    RegisterAllTypes();
    std::string error;
    WindowOptions wo;
    wo.vsync = false;
    window = CreateWindowBackend(wo, error);
    ASSERT_TRUE(window) << error;
    png = h.dataDir() + "/shot.png";
  }
  void TearDown() override {
    Engine::ResetWorld();
    Engine::SetBackend(nullptr);
  }

  // Runs `seconds` of the game in frames of 1/60 s of game and real time and returns the last
  // one drawn. The run is counted in frames, not by the wall clock, so a loaded machine reaches
  // the same moment of the game, only later. The software rasteriser takes tens of ms a frame,
  // so only the last few frames are drawn; what the shot shows (particles, skid marks, camera)
  // is made by the components every frame regardless. With CS_KEEP_SHOTS set a copy is kept:
  // as `keepAs` in the folder it names, or without `keepAs` as the file it names.
  Texture2D Capture(double seconds, const char* keepAs = nullptr) {
    Engine::SetBackend(window.get());
    const int frames = std::max(1, static_cast<int>(std::lround(seconds * kFramesPerSecond)));
    for (int i = 1; i < frames && !Engine::quitRequested(); ++i) {
      window->setDrawing(frames - i < kDrawnFrames);
      Engine::Frame(1.0 / kFramesPerSecond);
    }
    window->setDrawing(true);
    std::string error;
    EXPECT_TRUE(window->captureScreenshot(png, error)) << error;
    Engine::Frame(1.0 / kFramesPerSecond);  // its rendering writes the shot
    if (window->hasPendingScreenshot()) {
      EXPECT_TRUE(window->flushScreenshot(error)) << error;
    }
    EXPECT_FALSE(Engine::quitRequested()) << "the game quit while it was being drawn";
    Texture2D shot;
    EXPECT_TRUE(shot.LoadFromFile(png)) << png;
    if (const char* keep = std::getenv("CS_KEEP_SHOTS")) {
      const std::string to = keepAs ? std::string(keep) + "/" + keepAs : std::string(keep);
      std::filesystem::copy_file(png, to, std::filesystem::copy_options::overwrite_existing);
    }
    return shot;
  }
};

}  // namespace cstest

// The vignette in a real window (Xvfb when no display is set): a track's corners come out darker
// with it on than with it off, and the middle of the picture stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/register_all.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "platform/backend/sdl/window_backend.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/render/texture.h"
#include "platform/storage/data_folder.h"
#include "race/autoplay.h"
#include "settings/quality.h"
#include "support/harness.h"
#include "support/xvfb.h"

namespace {
using namespace engine;

// Mean brightness (r + g + b) of a square of `size` pixels at (x, y).
float Brightness(const Texture2D& shot, int x, int y, int size) {
  float sum = 0;
  for (int j = y; j < y + size; ++j)
    for (int i = x; i < x + size; ++i) {
      Color c = shot.GetPixel(i, j);
      sum += c.r + c.g + c.b;
    }
  return sum / static_cast<float>(size * size);
}

TEST(VignetteWindow, CornersAreDarkerWithTheVignetteOn) {
  RUN_WITH_DISPLAY("VignetteWindow.CornersAreDarkerWithTheVignetteOn");
  cstest::Harness h;
  SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
  MyPlayerPrefs::ResetForTests();
  GameEnvironment::ResetForTests();
  RegisterAllTypes();
  std::string error;
  WindowOptions wo;
  wo.vsync = false;
  std::unique_ptr<WindowBackend> window = CreateWindowBackend(wo, error);
  ASSERT_TRUE(window) << error;
  Engine::SetBackend(window.get());
  const std::string png = h.dataDir() + "/shot.png";
  auto capture = [&](double seconds) {
    EXPECT_EQ(RunWindowLoop(*window, seconds, png), 0);
    Texture2D shot;
    EXPECT_TRUE(shot.LoadFromFile(png)) << png;
    return shot;
  };

  ASSERT_TRUE(BeginFreePractice("track_1", false, error)) << error;
  Texture2D off = capture(1.5);
  Visuals* visuals = FindObjectOfType<Visuals>();
  ASSERT_NE(visuals, nullptr);
  ASSERT_EQ(visuals->Viginette_Effect, 0) << "off by default";
  visuals->Change_Visuals_Viginette();
  Texture2D on = capture(0.5);

  const int w = off.width(), hgt = off.height(), s = 24;
  const int corners[][2] = {{0, 0}, {w - s, 0}, {0, hgt - s}, {w - s, hgt - s}};
  for (const auto& c : corners) {
    SCOPED_TRACE(::testing::Message() << "corner at " << c[0] << ", " << c[1]);
    EXPECT_LT(Brightness(on, c[0], c[1], s), Brightness(off, c[0], c[1], s) * 0.85f);
  }
  EXPECT_NEAR(Brightness(on, w / 2 - s / 2, hgt / 2 - s / 2, s), Brightness(off, w / 2 - s / 2, hgt / 2 - s / 2, s), 0.15f);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Viginette_Effect"), 1);

  Engine::ResetWorld();
  Engine::SetBackend(nullptr);
  window.reset();
  MyPlayerPrefs::ResetForTests();
  GameEnvironment::ResetForTests();
}

}  // namespace

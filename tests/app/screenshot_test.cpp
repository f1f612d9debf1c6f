// The game's own scenes drawn in a real window (Xvfb when no display is set),
// captured and checked pixel by pixel: the garage, and a track with the car and
// the HUD during free practice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/autoplay.h"
#include "race/game_gui.h"
#include "support/window_shots.h"

namespace {
using namespace engine;
using cstest::ColourDistance;
using cstest::GlyphPixels;

// The engine draws to the window from the start.
struct Shots : cstest::WindowShotsTest {
  void SetUp() override {
    WindowShotsTest::SetUp();
    if (window) Engine::SetBackend(window.get());
  }
};

TEST_F(Shots, GarageShowsTheTitle) {
  RUN_WITH_DISPLAY("Shots.GarageShowsTheTitle");
  ASSERT_NE(SceneManager::LoadSceneNow("Garage"), nullptr);
  Texture2D shot = Capture(1.5);
  Text* title = FindByPath("Canvas/Title")->GetComponent<Text>();
  ASSERT_NE(title, nullptr);
  int total = 0;
  int glyphs = GlyphPixels(shot, title->screenRect(), &total);
  EXPECT_GT(glyphs, total / 100);
  EXPECT_LT(glyphs, total / 2);
}

TEST_F(Shots, TrackShowsTheCarOnTheGroundAndTheHud) {
  RUN_WITH_DISPLAY("Shots.TrackShowsTheCarOnTheGroundAndTheHud");
  std::string error;
  ASSERT_TRUE(BeginFreePractice("track_1", true, error)) << error;
  Texture2D shot = Capture(7);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  auto cars = FindObjectsOfType<VehicleController>();
  ASSERT_FALSE(cars.empty());
  Transform& car = cars.front()->transform();
  // The tail from bumper to boot lid: dark trim and the plate may match the asphalt, so the car
  // counts as drawn where some of its tail stands out from the ground.
  std::vector<Color> tail;
  for (float h : {0.4f, 0.5f, 0.6f, 0.7f, 0.8f}) {
    Vec3 px = cam->WorldToScreenPoint(car.position() + Vec3{0, h, 0});
    tail.push_back(shot.GetPixel(static_cast<int>(px.x), static_cast<int>(px.y)));
  }
  // Ground a few metres to either side of the car, where no HUD widget covers it.
  int compared = 0;
  for (float side : {-4.f, 4.f, -6.f, 6.f}) {
    Vec3 g = cam->WorldToScreenPoint(car.position() + car.right() * side);
    if (g.z <= 0 || !EventSystem::RaycastAll({g.x, g.y}).empty()) continue;
    Color ground = shot.GetPixel(static_cast<int>(g.x), static_cast<int>(g.y));
    float best = 0;
    for (const Color& body : tail) best = std::max(best, ColourDistance(body, ground));
    EXPECT_GT(best, 0.25f) << "car vs ground at " << side << " m";
    ++compared;
  }
  EXPECT_GT(compared, 0) << "no uncovered ground beside the car";
  ASSERT_TRUE(GameGUI::Instance);
  Text* speed = GameGUI::Instance->Speed.get();
  ASSERT_NE(speed, nullptr);
  int total = 0;
  int glyphs = GlyphPixels(shot, speed->screenRect(), &total);
  EXPECT_GT(glyphs, total / 200) << "the speed label shows \"" << speed->text << "\"";
}

// A small picture of the frame: the mean colour of each cell of a 16 x 9 grid.
std::vector<Color> Thumbnail(const Texture2D& shot) {
  std::vector<Color> out;
  const int gw = 16, gh = 9;
  for (int gy = 0; gy < gh; ++gy)
    for (int gx = 0; gx < gw; ++gx) {
      Color sum{0, 0, 0, 0};
      int n = 0;
      for (int y = gy * shot.height() / gh; y < (gy + 1) * shot.height() / gh; y += 4)
        for (int x = gx * shot.width() / gw; x < (gx + 1) * shot.width() / gw; x += 4) {
          Color c = shot.GetPixel(x, y);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
          ++n;
        }
      out.push_back({sum.r / n, sum.g / n, sum.b / n, 1});
    }
  return out;
}

// Share of the frame's pixels in its most common colour (quantised to 16 levels a channel).
float LargestColourShare(const Texture2D& shot) {
  std::map<int, int> counts;
  int n = 0;
  for (int y = 0; y < shot.height(); y += 3)
    for (int x = 0; x < shot.width(); x += 3) {
      Color c = shot.GetPixel(x, y);
      int key = static_cast<int>(c.r * 15.99f) * 256 + static_cast<int>(c.g * 15.99f) * 16 + static_cast<int>(c.b * 15.99f);
      ++counts[key];
      ++n;
    }
  int most = 0;
  for (auto& [k, v] : counts) most = std::max(most, v);
  return static_cast<float>(most) / n;
}

TEST_F(Shots, EveryTrackStartLooksItsOwn) {
  RUN_WITH_DISPLAY("Shots.EveryTrackStartLooksItsOwn");
  std::vector<std::vector<Color>> thumbs;
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "track_" + std::to_string(i);
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(BeginFreePractice(name, true, error)) << error;
    Texture2D shot = Capture(1.0);
    EXPECT_LT(LargestColourShare(shot), 0.5f) << "the start is mostly one colour";
    thumbs.push_back(Thumbnail(shot));
  }
  for (size_t a = 0; a < thumbs.size(); ++a)
    for (size_t b = a + 1; b < thumbs.size(); ++b) {
      float d = 0;
      for (size_t k = 0; k < thumbs[a].size(); ++k) d += ColourDistance(thumbs[a][k], thumbs[b][k]) / 3;
      d /= static_cast<float>(thumbs[a].size());
      EXPECT_GT(d, 0.03f) << "track_" << a + 1 << " and track_" << b + 1 << " look alike";
    }
}

}  // namespace

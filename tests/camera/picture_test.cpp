// Picture files and the watermark: numbering that never replaces a picture, whole-file writes,
// the width bands, and the blend at the picture's edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera/picture_file.h"
#include "camera/watermark.h"

namespace {
namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    char t[] = "/tmp/countersteer-pictures-XXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}
void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

TEST(WaterMarkBands, EachWidthFallsInItsBand) {
  const struct {
    int width, index;
  } cases[] = {{640, 0}, {999, 0}, {1000, 1}, {1299, 1}, {1300, 2}, {1899, 2}, {1900, 3}, {3840, 3}};
  for (auto c : cases) EXPECT_EQ(WaterMarkIndex(c.width), c.index) << c.width;
}

TEST(PictureFiles, NumbersFillTheFirstGapAndNeverTouchAnEarlierPicture) {
  TempDir dir;
  const fs::path folder = dir.path / "Countersteer";  // made on the first claim
  fs::path first = pictures::ClaimNumbered(folder, "screenshot", nullptr);
  EXPECT_EQ(first.filename(), "screenshot (1).png");
  ASSERT_TRUE(pictures::WriteWhole(first, {'o', 'n', 'e'}, nullptr));
  Write(folder / "screenshot (3).png", "three");
  EXPECT_EQ(pictures::ClaimNumbered(folder, "screenshot", nullptr).filename(), "screenshot (2).png");
  EXPECT_EQ(pictures::ClaimNumbered(folder, "screenshot", nullptr).filename(), "screenshot (4).png");
  EXPECT_EQ(Read(first), "one");
  EXPECT_EQ(Read(folder / "screenshot (3).png"), "three");
  for (auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().extension(), ".png") << e.path();  // no temporaries
}

TEST(PictureFiles, AFolderThatCannotBeMadeIsAnErrorNotAPicture) {
  TempDir dir;
  Write(dir.path / "taken", "a file where the folder should be");
  std::string error;
  EXPECT_TRUE(pictures::ClaimNumbered(dir.path / "taken", "screenshot", &error).empty());
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(pictures::WriteWhole(dir.path / "missing" / "a.png", {1, 2}, &error));
  EXPECT_FALSE(error.empty());
}

engine::Texture2D Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
  engine::Texture2D t;
  t.SetPixels32(w, h, std::move(px));
  return t;
}
const uint8_t* At(const engine::Texture2D& t, int x, int y) { return &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4]; }

TEST(WaterMarkBlend, BlendsByAlphaAndIsClippedAtEveryEdge) {
  const engine::Texture2D target = Solid(4, 3, 0, 0, 0, 255);
  // A watermark wider and taller than what is left of the picture, half see-through.
  const engine::Texture2D mark = Solid(3, 3, 255, 255, 255, 128);
  const struct {
    int sx, sy;
    std::vector<std::pair<int, int>> covered;  // target pixels the mark lands on
  } cases[] = {
      {2, 0, {{2, 0}, {3, 0}, {2, 1}, {3, 1}, {2, 2}, {3, 2}}},  // off the right edge: no wrap into the next row
      {-2, -2, {{0, 0}}},                                        // off the left and the bottom
      {3, 2, {{3, 2}}},                                          // off the right and the top
  };
  for (const auto& c : cases) {
    const engine::Texture2D out = AddWatermark(target, mark, c.sx, c.sy);
    ASSERT_EQ(out.width(), 4);
    ASSERT_EQ(out.height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        bool hit = false;
        for (auto [cx, cy] : c.covered) hit |= cx == x && cy == y;
        EXPECT_EQ(At(out, x, y)[0], hit ? 128 : 0) << c.sx << "," << c.sy << " at " << x << "," << y;
        EXPECT_EQ(At(out, x, y)[3], 255);  // an opaque picture stays opaque
      }
  }
  // Fully opaque watermark pixels replace the picture's; fully clear ones leave it.
  const engine::Texture2D solid = AddWatermark(target, Solid(1, 1, 10, 20, 30, 255), 1, 1);
  EXPECT_EQ(At(solid, 1, 1)[0], 10);
  EXPECT_EQ(At(solid, 1, 1)[2], 30);
  const engine::Texture2D clear = AddWatermark(target, Solid(1, 1, 255, 255, 255, 0), 1, 1);
  EXPECT_EQ(At(clear, 1, 1)[0], 0);
}

}  // namespace

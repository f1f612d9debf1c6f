// Photo mode end to end, as a player's machine runs it: the game in a window (under xvfb-run
// when no display is set) drives a race with a script that enters photo mode, takes two
// pictures and leaves; headless, the same script writes nothing and the log says why. In the
// garage a script takes a picture and leaves, and the garage is as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "platform/render/texture.h"
#include "support/shell.h"

namespace {
namespace fs = std::filesystem;

const char* kScript =
    "wait-until HUD/ShootCamBtn active\n"
    "wait 5\n"
    "press ScreenShot.CameraBtn\n"
    "wait 0.5\n"
    "dump-ui\n"
    "press ScreenShot.CameraBtn\n"
    "wait 4\n"
    "press ScreenShot.CameraBtn\n"
    "wait 2\n"
    "press ScreenShot.Exit\n"
    "wait 0.3\n"
    "dump-ui\n"
    "quit\n";

// The main page's photo button, a picture, the exit; the garage dumped before and after.
const char* kGarageScript =
    "wait-until Canvas/MainMenu/Main/Strip/Home/BtnPhoto active\n"
    "wait 6\n"
    "dump-ui\n"
    "press ScreenShot.CameraBtn\n"
    "wait 0.5\n"
    "dump-ui\n"
    "press ScreenShot.CameraBtn\n"
    "wait 3\n"
    "press ScreenShot.Exit\n"
    "wait 0.3\n"
    "dump-ui\n"
    "quit\n";

struct GameRun {
  fs::path dir, pictures, out;
  std::optional<cstest::ShellProcess> game;
  std::string where = "--track track_1 --seconds 60";  // the race; empty: the garage

  explicit GameRun(const char* tag, const char* script = kScript) {
    char t[] = "/tmp/countersteer-photo-XXXXXX";
    dir = mkdtemp(t);
    pictures = dir / "pictures";  // fresh: made by the game
    out = dir / (std::string(tag) + ".out");
    std::ofstream(dir / "photo.txt") << script;
  }
  ~GameRun() {
    game.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Starts the game; `window` under xvfb-run unless a display is set.
  void Start(bool window) {
    std::string cmd = "XDG_PICTURES_DIR='" + pictures.string() + "' XDG_STATE_HOME='" + (dir / "state").string() +
                      "' COUNTERSTEER_CONTENT='" CS_CONTENT "' ";
    // The GL driver and D-Bus (reached through SDL) keep a few blocks until exit that are not
    // ours to free; the sanitizer build's leak check skips the windowed run.
    if (window) cmd += "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" ";
    const char* d = std::getenv("DISPLAY");
    if (window && !(d && *d)) cmd += "xvfb-run -a -s '-screen 0 1280x720x24' ";
    cmd += "'" COUNTERSTEER_BIN "' " + std::string(window ? "" : "--headless ") + "--data-dir '" + (dir / "data").string() +
           "' " + where + " --script '" + (dir / "photo.txt").string() + "' >'" + out.string() +
           "' 2>&1";
    game.emplace(cmd);
  }
  // The game's exit code (-1 when it did not start or did not exit).
  int Wait() { return game->Finish().code; }
  std::string Output() const {
    std::ifstream f(out);
    return {std::istreambuf_iterator<char>(f), {}};
  }
};

std::string Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(PhotoWindow, TwoPicturesOfTheWindowWithTheWatermarkAndTheClockFrozenMeanwhile) {
  const char* d = std::getenv("DISPLAY");
  if (!(d && *d) && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no display and no xvfb-run";
  GameRun run("window");
  run.Start(true);
  const fs::path first = run.pictures / "Countersteer" / "screenshot (1).png";
  const fs::path second = run.pictures / "Countersteer" / "screenshot (2).png";
  // The first picture as it was before the second was taken.
  std::string firstBytes;
  for (int i = 0; i < 900 && firstBytes.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (fs::exists(first) && !fs::exists(second)) firstBytes = Bytes(first);
  }
  const int code = run.Wait();
  const std::string out = run.Output();
  ASSERT_EQ(code, 0) << out;
  ASSERT_FALSE(firstBytes.empty()) << out;
  ASSERT_TRUE(fs::exists(second)) << out;
  EXPECT_EQ(Bytes(first), firstBytes);  // the second shot left the first alone

  const size_t frozen = out.find("timeScale=0");
  EXPECT_NE(frozen, std::string::npos) << out;
  EXPECT_NE(out.find("timeScale=1", frozen), std::string::npos) << out;

  engine::Texture2D a, b;
  ASSERT_TRUE(a.LoadFromFile(first.string()));
  ASSERT_TRUE(b.LoadFromFile(second.string()));
  EXPECT_EQ(a.width(), 1280);
  EXPECT_EQ(a.height(), 720);
  EXPECT_EQ(b.width(), a.width());
  EXPECT_EQ(b.height(), a.height());
  // The watermark of the window's width band, its opaque pixels exactly in the lower-left corner.
  engine::Texture2D mark;
  ASSERT_TRUE(mark.LoadFromFile(std::string(CS_CONTENT) + "/resources/Camera/WaterMark_1.png"));
  int opaque = 0;
  for (int y = 0; y < mark.height(); ++y)
    for (int x = 0; x < mark.width(); ++x) {
      const engine::Color m = mark.GetPixel(x, y);
      if (m.a < 1) continue;
      ++opaque;
      const engine::Color p = a.GetPixel(x, y);
      ASSERT_NEAR(p.r, m.r, 1 / 255.f) << x << "," << y;
      ASSERT_NEAR(p.g, m.g, 1 / 255.f) << x << "," << y;
      ASSERT_NEAR(p.b, m.b, 1 / 255.f) << x << "," << y;
    }
  EXPECT_GT(opaque, 100);
}

// The dump's lines that start with `key` ("camera=", "cursor=", "timeScale="), in order.
std::vector<std::string> Lines(const std::string& out, const std::string& key) {
  std::vector<std::string> found;
  size_t at = 0;
  while ((at = out.find("\n" + key, at)) != std::string::npos) {
    const size_t end = out.find('\n', at + 1);
    found.push_back(out.substr(at + 1, end - at - 1));
    at = end;
  }
  return found;
}

TEST(PhotoWindow, InTheGarageAPictureAndTheWayOutLeaveTheShowroomAsItWas) {
  const char* d = std::getenv("DISPLAY");
  if (!(d && *d) && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no display and no xvfb-run";
  GameRun run("garage", kGarageScript);
  run.where = "";
  run.Start(true);
  const int code = run.Wait();
  const std::string out = run.Output();
  ASSERT_EQ(code, 0) << out;
  const auto camera = Lines(out, "camera="), cursor = Lines(out, "cursor="), clock = Lines(out, "timeScale=");
  ASSERT_EQ(camera.size(), 3u) << out;
  ASSERT_EQ(cursor.size(), 3u) << out;
  ASSERT_EQ(clock.size(), 3u) << out;
  EXPECT_EQ(camera[0].rfind("camera=Showroom/Showroom_Camera ", 0), 0u) << camera[0];
  EXPECT_NE(camera[1], camera[0]) << "the rig holds the camera in photo mode";
  EXPECT_EQ(camera[2], camera[0]);
  EXPECT_EQ(cursor[2], cursor[0]);
  EXPECT_EQ(clock[0], "timeScale=1");
  EXPECT_EQ(clock[1], "timeScale=0");
  EXPECT_EQ(clock[2], "timeScale=1");
  engine::Texture2D picture;
  ASSERT_TRUE(picture.LoadFromFile((run.pictures / "Countersteer" / "screenshot (1).png").string())) << out;
  EXPECT_EQ(picture.width(), 1280);
  EXPECT_EQ(picture.height(), 720);
}

TEST(PhotoWindow, HeadlessTheSameScriptWritesNoPictureAndSaysWhy) {
  GameRun run("headless");
  run.Start(false);
  const int code = run.Wait();
  const std::string out = run.Output();
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Picture not taken"), std::string::npos) << out;
  EXPECT_EQ(out.find("save!"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(run.pictures / "Countersteer" / "screenshot (1).png"));
}

}  // namespace

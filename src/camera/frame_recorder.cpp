/*
 * Records a camera to numbered PNG files with transparency. Start picks the camera and a new
 * folder, then runs Record, which for each picture lets one step of game time pass, stops the
 * clock, reads the screen over black and over white, and has Unmix join the two. Record takes over
 * the time scale and the camera's background, so it puts both back when it ends; OnDestroy
 * restores the time scale if the recorder goes earlier. InstallFrameRecorder attaches the
 * component once a suitable scene loads.
 */
#include "camera/frame_recorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/paths.h"

namespace fs = std::filesystem;

// Coverage comes from the first channel alone, and dividing by it undoes the darkening over black.
// For a half-covered white pixel, 128 over black and 255 over white give alpha 255 - 127 = 128 and
// colour (128 * 255 + 64) / 128 = 255. Alpha 0 is handled apart because it would divide by zero.
void s::Unmix(const unsigned char* black, const unsigned char* white, unsigned char* out) {
  // Over black a pixel is c*a; over white c*a + (1 - a): the difference is the background's share.
  const int alpha = std::clamp(255 - (white[0] - black[0]), 0, 255);
  out[3] = static_cast<unsigned char>(alpha);
  for (int k = 0; k < 3; ++k)
    out[k] = alpha == 0 ? 0 : static_cast<unsigned char>(std::min(255, (black[k] * 255 + alpha / 2) / alpha));
}

void s::Start() {
  main_ = GetComponent<engine::Camera>();
  if (!main_) main_ = engine::Camera::main();
  if (!main_) {
    engine::Log::Error("Frame recorder: no camera to record");
    done = true;
    return;
  }
  const fs::path base = engine::PicturesFolder();
  fs::path folder = base / folderBaseName;
  // Takes the first free name: Screenshots, then Screenshots1, Screenshots2 and so on, so earlier
  // recordings are kept.
  for (int n = 1; fs::exists(folder); ++n) folder = base / (folderBaseName + std::to_string(n));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    engine::Log::Error("Frame recorder: cannot make {0}: {1}", folder.string(), ec.message());
    done = true;
    return;
  }
  folderName = folder.string();
  savedScale_ = engine::Time::timeScale;
  StartRoutine(Record());
}

// Record may be cut off with the clock at 0, so the saved scale is put back here. After a failed
// Start `done` is set and the clock is left alone.
void s::OnDestroy() {
  if (!done && main_) engine::Time::timeScale = savedScale_;
}

engine::Routine s::Record() {
  engine::Camera* cam = main_;
  const engine::CameraClearFlags flags = cam->clearFlags;
  const engine::Color background = cam->backgroundColor;
  const int w = engine::Display::width, h = engine::Display::height;
  engine::Texture2D black(w, h), white(w, h), shot(w, h);
  while (videoFrame < framesToCapture) {
    // One recorded frame of game time passes, then the clock stands while it is drawn twice.
    const float real = std::max(1e-3f, engine::Time::unscaledDeltaTime);
    // Uses the last frame's real length to estimate the next: at 24 frames per second and 1/60 s
    // per real frame the scale is 2.5, so about 1/24 s of game time passes.
    engine::Time::timeScale = (1.f / std::max(1, frameRate)) / real;
    co_await engine::NextFrame();
    engine::Time::timeScale = 0;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->backgroundColor = engine::Color::black();
    co_await engine::EndOfFrame();
    const bool gotBlack = black.ReadPixels(0, 0, w, h);
    // Changed only after the black picture has been read; the white one then needs a whole new
    // frame to be drawn.
    cam->backgroundColor = engine::Color::white();
    co_await engine::NextFrame();
    co_await engine::EndOfFrame();
    if (!gotBlack || !white.ReadPixels(0, 0, w, h)) {
      engine::Log::Error("Frame recorder: nothing is drawn here (a window is needed)");
      // Leaves the loop rather than the routine, so the camera and clock are still restored below.
      break;
    }
    std::vector<uint8_t>& out = shot.mutablePixels();
    const std::vector<uint8_t>& b = black.pixels();
    const std::vector<uint8_t>& wp = white.pixels();
    for (size_t i = 0; i + 3 < out.size(); i += 4) Unmix(&b[i], &wp[i], &out[i]);
    char name[32];
    std::snprintf(name, sizeof name, "%04d shot.png", videoFrame);
    if (!shot.SavePNG((fs::path(folderName) / name).string())) {
      engine::Log::Error("Frame recorder: cannot write {0}", (fs::path(folderName) / name).string());
      break;
    }
    engine::Log::Info("Rendered frame {0}", videoFrame + 1);
    ++videoFrame;
  }
  cam->clearFlags = flags;
  cam->backgroundColor = background;
  engine::Time::timeScale = savedScale_;
  done = true;
  engine::Log::Info("Complete! {0} videoframes rendered. File names are 0 indexed)", videoFrame);
}

void s::describe(engine::Describer<s>& d) {
  d.field("folderBaseName", &s::folderBaseName, "output folder under the pictures folder (Screenshots)");
  d.field("frameRate", &s::frameRate, "recorded frames per second of game time (24)");
  d.field("framesToCapture", &s::framesToCapture, "frames to record (24)");
}

void InstallFrameRecorder(int frames) {
  if (frames <= 0) return;
  static engine::Subscription loaded;
  engine::SceneManager::sceneLoaded().Remove(loaded);
  loaded = engine::SceneManager::sceneLoaded().Add([frames](engine::Scene& scene, engine::LoadSceneMode) {
    // The start-up scene is a loading screen: record the first scene after it.
    if (scene.buildIndex() <= 0) return;
    engine::Camera* cam = engine::Camera::main();
    // Without a main camera the subscription stays, and the next scene loaded gets its turn.
    if (!cam) return;
    engine::SceneManager::sceneLoaded().Remove(loaded);
    s* rec = cam->gameObject()->AddComponent<s>();
    rec->framesToCapture = frames;
  });
}

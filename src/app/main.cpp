// countersteer: the game. Boots the engine, loads the start-up scene of the
// build list and runs the main loop in a window or headless.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_modes.h"
#include "app/options.h"
#include "camera/frame_recorder.h"
#include "app/register_all.h"
#include "platform/automation/script.h"
#include "platform/automation/ui_adapter.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/stores.h"
#include "platform/system/content_faults.h"
#include "platform/system/paths.h"
#include "platform/system/quit_signals.h"
#include "settings/quality.h"
#if CS_HAVE_SDL
#include "platform/backend/sdl/window_backend.h"
#endif

#ifndef CS_VERSION
#define CS_VERSION "0.0.0"
#endif

using namespace engine;

namespace {

// The log a player attaches to a bug report; its first line says which install wrote it.
void OpenLogFile() {
  std::string error;
  std::string banner = std::string("countersteer ") + CS_VERSION + " (pid " + std::to_string(::getpid()) +
                       "), content " + ContentDir().string() + ", data " + DataFolder().string();
  if (!Log::OpenFile((StateFolder() / "countersteer.log").string(), banner, &error))
    Log::Warning("No log file: {0}", error);
}

}  // namespace

int main(int argc, char** argv) {
  AppOptions opt;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), opt, error)) {
    std::fprintf(stderr, "countersteer: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (!ResolveNow(opt, error)) {
    std::fprintf(stderr, "countersteer: %s\n", error.c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("countersteer %s\n", CS_VERSION);
    return 0;
  }
  if (!opt.dataDir.empty()) SetDataFolderOverride(opt.dataDir);
  OpenLogFile();

  // A signal quits like the player does: the frame ends, the game hears the quit, the store is saved.
  InstallQuitSignals();
  Engine::AddHook(HookPoint::BeforeFrame, [] {
    if (HasContentFaults()) {
      for (const std::string& line : TakeContentFaults()) std::fprintf(stderr, "countersteer: %s\n", line.c_str());
      Engine::Quit(1);
    }
    if (const int sig = TakeQuitSignal()) {
      Log::Info("Signal {0}: quitting", sig);
      Engine::Quit(128 + sig);
    }
  });

  RegisterAllTypes();
  InstallUiDriver();
  InstallFrameRecorder(opt.recordFrames);
  ApplyStartOptions(opt);

  // Account commands are shell tools: never a window.
  bool windowed = !opt.headless && opt.account.empty() && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"));
  HeadlessBackend headless;
#if CS_HAVE_SDL
  std::unique_ptr<WindowBackend> window;
  if (windowed) {
    WindowOptions wo;
    window = CreateWindowBackend(wo, error);
    if (!window) {
      if (!opt.screenshot.empty()) {
        std::fprintf(stderr, "countersteer: --screenshot needs a window: %s\n", error.c_str());
        return 1;
      }
      Log::Warning("No window ({0}); running headless", error);
      windowed = false;
    }
  }
  if (windowed) Engine::SetBackend(window.get());
#else
  windowed = false;
#endif
  if (!windowed) {
    if (!opt.screenshot.empty()) {
      std::fprintf(stderr, "countersteer: --screenshot needs a display (try xvfb-run)\n");
      return 1;
    }
    Engine::SetBackend(&headless);
  }

  ScriptRunner script;
  if (!opt.script.empty()) {
    if (!script.load(opt.script, error)) {
      std::fprintf(stderr, "countersteer: %s\n", error.c_str());
      return 2;
    }
    script.install();
  }

  int code = 0;
  if (!StartGameMode(opt, windowed, code)) {
    if (Engine::quitRequested()) code = Engine::exitCode();  // a signal ended the mode's own drive
    Engine::SendApplicationQuit();
    // Objects go before the process's statics do (physics world, audio, caches).
    Engine::ResetWorld();
    Engine::SetBackend(nullptr);
    CloseDefaultStores();
    return code;
  }

  if (opt.fps) CreateFpsOverlay();

#if CS_HAVE_SDL
  if (windowed) {
    code = RunWindowLoop(*window, opt.seconds, opt.screenshot);
  } else
#endif
  {
    if (opt.seconds > 0)
      headless.runFor(opt.seconds);
    else
      while (!Engine::quitRequested()) headless.runFrames(60);
    code = Engine::exitCode();
  }
  FinishGameMode(opt, code);
  Engine::SendApplicationQuit();
  if (script.failed()) {
    code = 1;
  } else if (!opt.script.empty() && !script.finished()) {
    std::fprintf(stderr, "countersteer: the run ended before the script did (--seconds too short?)\n");
    code = 1;
  }
  Engine::ResetWorld();
  Engine::SetBackend(nullptr);
  CloseDefaultStores();  // saves; never left to the exit's destructors alone
  return code;
}

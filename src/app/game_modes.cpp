#include "app/game_modes.h"

#include <cstdio>

#include "app/track_run.h"
#include "events/autoplay_race.h"
#include "race/autoplay.h"
#include "environment/game_environment.h"
#include "platform/core/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/platform_info.h"

using namespace engine;

void ApplyStartOptions(const AppOptions& opt) {
  if (!opt.lang.empty()) GameEnvironment::LanguageOverride = opt.lang;
  if (!opt.platform.empty()) {
    if (auto platform = PlatformFromName(opt.platform))
      SetRuntimePlatform(*platform);
    else
      Log::Error("--platform {0}: no such platform; running as {1}", opt.platform, PlatformName(GetRuntimePlatform()));
  }
}

bool StartGameMode(const AppOptions& opt, bool windowed, int& exitCode) {
  if (!opt.track.empty() && (windowed || !opt.autoplay)) {
    // Free practice in the frame loop: the player drives, or the autopilot with --autoplay.
    std::string error;
    if (!BeginFreePractice(opt.track, opt.autoplay, error)) {
      std::fprintf(stderr, "countersteer: %s\n", error.c_str());
      exitCode = 2;
      return false;
    }
    BeginTrackRunReport(opt.track);
    return true;
  }
  if ((opt.autoplay && !opt.track.empty()) || opt.demo) {
    // Free practice: the autopilot drifts the track for the given time (90 s by default).
    std::string track = opt.track.empty() ? "track_1" : opt.track;
    double seconds = opt.secondsGiven ? opt.seconds : 90;
    if (opt.demo)
      std::printf("Demo: free practice, the autopilot drifts %s for %.0f s of game time...\n", track.c_str(), seconds);
    FreePracticeResult r = RunAutoplayFreePractice(track, seconds);
    if (!r.ok) {
      std::fprintf(stderr, "countersteer: %s\n", r.error.c_str());
      exitCode = 2;
      return false;
    }
    std::printf("%s\n", FreePracticeJson(r).c_str());
    std::fflush(stdout);
    exitCode = 0;
    return false;  // nothing more to run
  }
  if (opt.autoplay && opt.race >= 0) {
    // One race of the catalogue: briefing, race, results, payment; the outcome as one JSON line.
    std::string json;
    exitCode = RunAutoplayRace(opt.race, opt.tier.empty() ? "Easy" : opt.tier, json);
    if (exitCode == 0) {
      std::printf("%s\n", json.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "countersteer: %s\n", json.c_str());
    }
    return false;
  }
  if (opt.autoplay && opt.race < 0) {
    std::fprintf(stderr, "countersteer: --autoplay needs --track NAME (or --race ID --tier NAME)\n");
    exitCode = 2;
    return false;
  }
  const auto& build = SceneManager::buildList();
  if (build.empty()) {
    std::fprintf(stderr, "countersteer: the build list content/scenes/build.json names no scene\n");
    exitCode = 1;
    return false;
  }
  if (!SceneManager::LoadSceneNow(build.front())) {
    std::fprintf(stderr, "countersteer: the start-up scene \"%s\" did not load (see the log above)\n",
                 build.front().c_str());
    exitCode = 1;
    return false;
  }
  return true;
}

void FinishGameMode(const AppOptions& opt, int& exitCode) {
  (void)opt;
  (void)exitCode;
  // Whoever drove and however the run ended (time up, a script's quit, a failed step).
  PrintTrackRunReport();
}

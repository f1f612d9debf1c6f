#include "app/game_modes.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <cstdlib>

#include "app/options.h"
#include "app/track_run.h"
#include "environment/my_player_prefs.h"
#include "events/events_report.h"
#include "events/pro_events.h"
#include "events/special_events.h"
#include "platform/core/time.h"
#include "debug/my_debug.h"
#include "events/autoplay_race.h"
#include "race/autoplay.h"
#include "race/tandem.h"
#include "environment/game_environment.h"
#include "online/account_command.h"
#include "online/online_command.h"
#include "online/user_service.h"
#include "platform/net/http_client.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/files.h"
#include "platform/system/platform_info.h"
#include "replay/race_recorder.h"

using namespace engine;

namespace {

// JSON text of `s` in double quotes.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Loads --ghost into a recorder kept across the race's scene loads, as the online screen does
// with a downloaded ghost. False (with `error`) when the source cannot be read; a record the game
// refuses only leaves the race without a ghost (the log says why), and `ghostJson` empty.
bool LoadGhostOption(const std::string& source, std::string& ghostJson, std::string& error) {
  std::string bytes;
  if (source == "-") {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (!ghostrec::FromBase64(text, bytes)) {
      Log::Error("--ghost -: standard input is not Base64; the race runs without a ghost");
      return true;
    }
  } else if (!ReadWholeFile(source, &bytes, &error)) {
    error = "--ghost " + source + ": " + (error.empty() ? std::string("no such file") : error);
    return false;
  }
  RaceRecorder* r = RaceRecorder::Instance();
  DontDestroyOnLoad(r->gameObject());
  if (!r->LoadRecordBytes(bytes)) return true;
  ghostJson = "\"ghost\": {\"name\": " + Quoted(r->Name) + ", \"car\": " + std::to_string(r->CarId) +
              ", \"samples\": " + std::to_string(r->SampleCount()) + ", \"score\": " + std::to_string(r->Scores) + "}";
  return true;
}

// Writes the record of the run just finished, the bytes an online run would submit.
bool SaveGhostOption(const std::string& file, std::string& error) {
  RaceRecorder* r = RaceRecorder::instance.get();
  if (!r || !r->RecList) {
    error = "--save-ghost " + file + ": the run was not recorded";
    return false;
  }
  if (!WriteWholeFileAtomic(std::filesystem::absolute(file), r->RecordBytes(*r->RecList), &error)) {
    error = "--save-ghost " + file + ": " + error;
    return false;
  }
  return true;
}

// --events: waits until the garage's event pages have built (they build when they start), saves
// what their weekly resets wrote and prints them as one line.
class EventsProbe : public Component {
 public:
  void Update() override {
    if (done_) return;
    SpecialEvents* special = SpecialEvents::Instance.get();
    ProEvents* pro = ProEvents::Instance.get();
    if (special && special->built() && (!pro || pro->built())) {
      // One frame more, so every page of the scene has started.
      if (++seen_ < 2) return;
      MyPlayerPrefs::Save();
      std::printf("%s\n", EventsReportJson(special, pro).c_str());
      std::fflush(stdout);
      Engine::Quit(0);
      done_ = true;
    } else if (!done_ && Time::realtimeSinceStartup > 60) {
      std::fprintf(stderr, "countersteer: --events: the garage's event pages did not start within 60 s\n");
      Engine::Quit(1);
      done_ = true;
    }
  }

 private:
  int seen_ = 0;
  bool done_ = false;
};

}  // namespace

void ApplyStartOptions(const AppOptions& opt) {
  if (!opt.now.empty()) {
    long long ticks = 0;
    if (ParseNow(opt.now, ticks)) Clock::Set(DateTime{ticks});
  }
  if (!opt.lang.empty()) GameEnvironment::LanguageOverride = opt.lang;
  if (!opt.server.empty()) {
    UserService::ServerBase = opt.server;
  } else if (const char* env = std::getenv("COUNTERSTEER_SERVER"); env && *env) {
    if (ValidServerAddress(env))
      UserService::ServerBase = env;
    else
      Log::Error("COUNTERSTEER_SERVER is not an http:// or https:// address; the configured service is used");
  }
  if (!opt.platform.empty()) {
    if (auto platform = PlatformFromName(opt.platform))
      SetRuntimePlatform(*platform);
    else
      Log::Error("--platform {0}: no such platform; running as {1}", opt.platform, PlatformName(GetRuntimePlatform()));
  }
}

// --account: one account action against the service, then exit.
int RunAccount(const AppOptions& opt) {
  AccountCommand command{opt.account, opt.email, opt.name, ""};
  if (opt.passwordStdin) {
    std::getline(std::cin, command.password);
    if (!command.password.empty() && command.password.back() == '\r') command.password.pop_back();
  }
  if (std::string problem = CheckAccountCommand(command); !problem.empty()) {
    std::fprintf(stderr, "countersteer: %s\n", problem.c_str());
    return kAccountUsage;
  }
  std::string line;
  int code = RunAccountCommand(command, line);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return code;
}

// Lets the results screen settle for a second of frames, then writes the next drawn frame as PNG.
// Empty on success, else why not.
static std::string ShootResults(const std::string& path) {
  Backend* backend = Engine::backend();
  if (!backend || backend->headless()) return "--screenshot needs a window";
  for (int i = 0; i < 60; ++i) Engine::Frame(1.0 / 60.0);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::string error;
  if (!backend->captureScreenshot(path, error)) return "screenshot " + path + ": " + error;
  Engine::Frame(1.0 / 60.0);  // the capture is written as this frame is drawn
  if (!std::filesystem::exists(path, ec)) return "screenshot " + path + ": not written (see the log)";
  return {};
}

bool StartGameMode(const AppOptions& opt, bool windowed, int& exitCode) {
  // Headless frames would otherwise run far ahead of the network and time requests out at once.
  if (!windowed) Http::SetWaitPerPoll(16);
  if (!opt.account.empty()) {
    exitCode = RunAccount(opt);
    return false;
  }
  if (opt.online) {
    // The weekly event: one JSON line on standard output whatever the outcome.
    std::string line;
    exitCode = opt.watch.empty() ? RunOnlineAutoplay(opt.tier.empty() ? "Easy" : opt.tier, opt.ghost.empty() ? "above" : opt.ghost, line)
                                 : RunOnlineWatch(std::stoi(opt.watch), line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return false;
  }
  if (!opt.track.empty() && (windowed || !opt.autoplay)) {
    // Free practice in the frame loop: the player drives, or the autopilot with --autoplay.
    std::string error;
    if (!BeginFreePractice(opt.track, opt.autoplay, error)) {
      std::fprintf(stderr, "countersteer: %s\n", error.c_str());
      exitCode = 2;
      return false;
    }
    if (opt.tandem) {
      GameObject* host = GameObject::Create("Tandem");
      DontDestroyOnLoad(host);
      host->AddComponent<TandemRun>();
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
    std::string line;
    FreePracticeResult r;
    if (opt.tandem) {
      TandemResult t = RunAutoplayTandem(track, seconds);
      r = t.practice;
      line = TandemJson(t);
    } else {
      r = RunAutoplayFreePractice(track, seconds);
      line = FreePracticeJson(r);
    }
    if (!r.ok) {
      std::fprintf(stderr, "countersteer: %s\n", r.error.c_str());
      exitCode = 2;
      return false;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    exitCode = 0;
    return false;  // nothing more to run
  }
  if (opt.autoplay && opt.race >= 0) {
    // One race of the catalogue: briefing, race, results, payment; the outcome as one JSON line.
    std::string json, ghostJson, error;
    if (!opt.ghost.empty() && !LoadGhostOption(opt.ghost, ghostJson, error)) {
      std::fprintf(stderr, "countersteer: %s\n", error.c_str());
      exitCode = 2;
      return false;
    }
    std::string saveError;
    auto atResults = [&] {
      if (!opt.saveGhost.empty()) SaveGhostOption(opt.saveGhost, saveError);
      // In a window, --screenshot pictures the results screen: the race runs its own frames to
      // the end, so the frame loop that takes other screenshots never runs.
      if (!opt.screenshot.empty() && saveError.empty()) saveError = ShootResults(opt.screenshot);
    };
    exitCode = RunAutoplayRace(opt.race, opt.tier.empty() ? "Easy" : opt.tier, json, atResults);
    if (exitCode == 0 && !saveError.empty()) {
      json = saveError;
      exitCode = 1;
    }
    if (exitCode == 0 && !ghostJson.empty() && !json.empty() && json.back() == '}') json.insert(json.size() - 1, ", " + ghostJson);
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
  if (opt.events) {
    GameObject* host = GameObject::Create("EventsProbe");
    DontDestroyOnLoad(host);
    host->AddComponent<EventsProbe>();
  }
  const auto& build = SceneManager::buildList();
  if (build.empty()) {
    std::fprintf(stderr, "countersteer: the build list content/scenes/build.json names no scene\n");
    exitCode = 1;
    return false;
  }
  // The splash's labels translate as they wake, before the first scene's Init.
  GameEnvironment::ApplyLanguage();
  if (!SceneManager::LoadSceneNow(build.front())) {
    std::fprintf(stderr, "countersteer: the start-up scene \"%s\" did not load (see the log above)\n",
                 build.front().c_str());
    exitCode = 1;
    return false;
  }
  InstallDebugViewers(opt.console);
  return true;
}

void FinishGameMode(const AppOptions& opt, int& exitCode) {
  (void)opt;
  (void)exitCode;
  // Whoever drove and however the run ended (time up, a script's quit, a failed step).
  PrintTrackRunReport();
}

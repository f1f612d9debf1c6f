// A whole race of the catalogue played headless by the autopilot, as `countersteer --headless
// --autoplay --race 1 --tier Easy` plays it: the briefing, the track_1 load, the counter, the
// run, the results and the payment. The process stays on one core.
//   x_realtime: game seconds simulated per wall-clock second, loading included.
//   x_realtime_drive: the same from the release of the car to the results (loading left out).
//   to_release_ms: wall-clock ms from the start to the car's release (loads, briefing, counter).
// Target: at least 1,500x, and ahead of TORCS measured the same way on the same machine
// (one robot car, results-only mode, physics at 500 Hz: bench_torcs_reference times it when TORCS
// is installed); 3,000x is the stretch.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/register_all.h"
#include "environment/race_environment.h"
#include "events/autoplay_race.h"
#include "platform/automation/ui_adapter.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"

using namespace engine;

namespace {

// The drive is timed from the car's release, seen at the end of its frame.
double releasedAtGame = -1;
std::chrono::steady_clock::time_point releasedAt;

void PinToOneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cpu = sched_getcpu();
  CPU_SET(cpu < 0 ? 0 : cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

void BM_HeadlessRaceTrack1(benchmark::State& state) {
  PinToOneCore();
  Log::SetEcho(false);
  RegisterAllTypes();
  InstallUiDriver();
  HeadlessBackend backend;
  double simulated = 0, wall = 0, driveSimulated = 0, driveWall = 0, toRelease = 0;
  int run = 0;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    Engine::AddHook(HookPoint::EndOfFrame, [] {
      if (releasedAtGame < 0 && RaceEnvironment::isStart) {
        releasedAtGame = Time::time;
        releasedAt = std::chrono::steady_clock::now();
      }
    });
  }
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh save each run: the Easy tier is always open and the same race is played.
    const std::filesystem::path save = std::filesystem::temp_directory_path() /
                                       ("bench-headless-race-" + std::to_string(::getpid()) + "-" + std::to_string(run++));
    // Gone after the run, however it ends: a run leaves nothing behind in the temporary folder.
    struct RemoveAfter {
      std::filesystem::path dir;
      ~RemoveAfter() {
        Engine::ResetWorld();  // closes the save before its folder goes
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    } removeAfter{save};
    SetDataFolderOverride(save);
    Engine::ResetWorld();
    Engine::SetBackend(&backend);
    releasedAtGame = -1;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double gameStart = Time::time;
    std::string json;
    const int code = RunAutoplayRace(1, "Easy", json);
    const auto end = std::chrono::steady_clock::now();
    state.PauseTiming();
    if (code != kAutoplayRaceDone) {
      state.SkipWithError(("the race did not run: " + json).c_str());
      break;
    }
    simulated += Time::time - gameStart;
    wall += std::chrono::duration<double>(end - start).count();
    if (releasedAtGame >= 0) {
      driveSimulated += Time::time - releasedAtGame;
      driveWall += std::chrono::duration<double>(end - releasedAt).count();
      toRelease += std::chrono::duration<double>(releasedAt - start).count();
    }
    Engine::ResetWorld();
    state.ResumeTiming();
  }
  state.counters["x_realtime"] = wall > 0 ? simulated / wall : 0;
  state.counters["x_realtime_drive"] = driveWall > 0 ? driveSimulated / driveWall : 0;
  state.counters["to_release_ms"] =
      state.iterations() ? 1000 * toRelease / static_cast<double>(state.iterations()) : 0;
  state.counters["race_s"] = state.iterations() ? simulated / static_cast<double>(state.iterations()) : 0;
  state.SetLabel("target x_realtime >= 1500 and ahead of TORCS (bench_torcs_reference); stretch 3000");
  Engine::SetBackend(nullptr);
}
BENCHMARK(BM_HeadlessRaceTrack1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The templates a headless race reads before its track (the showroom's game manager, the
// catalogue, the career lists), from a cold cache each time: the loader's own share of a race.
void BM_LoadRaceTemplates(benchmark::State& state) {
  PinToOneCore();
  Log::SetEcho(false);
  RegisterAllTypes();
  for (auto _ : state) {
    state.PauseTiming();
    Engine::ResetWorld();
    state.ResumeTiming();
    for (const char* path : {"Garage/Showroom", "RaceList", "Events/CareerLists"})
      benchmark::DoNotOptimize(Resources::Load(path));
  }
  state.SetLabel("no target: part of the race above");
  Engine::ResetWorld();
}
BENCHMARK(BM_LoadRaceTemplates)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Per-frame cost of a drive's own components with one car: the drift scorer and combo bar, the
// HUD (speed, needle, drift flashes), the time limit, the lap counter, the headlights and the
// control layer. The car is a stand-in whose slip sweeps through the bands, so the cost of the
// car model and physics is left out. Target: under 0.05 ms per frame above an empty frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "environment/register_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/render/register_render.h"
#include "platform/scene/register_types.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/register_ui.h"
#include "race/car_link.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/track_triggers.h"
#include "settings/register_settings.h"

using namespace engine;

namespace {

void Fresh(HeadlessBackend& b) {
  static bool registered = false;
  Log::SetEcho(false);
  if (!registered) {
    registered = true;
    SetDataFolderOverride(std::filesystem::temp_directory_path() / ("bench-race-" + std::to_string(::getpid())));
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterEnvironmentTypes();
    RegisterSettingsTypes();
  }
  Engine::ResetWorld();
  Engine::SetBackend(&b);
  RaceEnvironment::ResetAllForTests();
}

void BM_RaceFrameOneCar(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  FakeCarLink car;
  car.object = GameObject::Create("Car");
  car.object->layer = 8;
  RaceCarLink::Use(&car);
  RaceEnvironment::isRace = true;
  RaceEnvironment::TimeSeconds = 24 * 3600;  // the countdown runs throughout
  RaceEnvironment::Score = 1 << 30;
  RaceEnvironment::Laps = 3;
  GameObject::Create("Finish")->AddComponent<LapCounter>();
  Instantiate(Resources::Load("Race/HUD"));
  Instantiate(Resources::Load("Race/RCC"));
  GameObject::Create("Level_Manager")->AddComponent<Level_Manager>();
  for (int i = 0; i < 60 * 5; ++i) Engine::Frame(1.0 / 60);  // past the start counter
  long frame = 0;
  for (auto _ : state) {
    // Slides of 2 s with 1 s of grip between them: drifts open, grow, bank and flash.
    const double t = (frame++ % 180) / 60.0;
    car.driftAngle = t < 2 ? 0.3f + 0.3f * static_cast<float>(std::sin(t * 3)) : 0.f;
    car.kmh = 60 + static_cast<float>(t) * 10;
    Engine::Frame(1.0 / 60);
  }
  state.SetLabel(RaceEnvironment::isStart ? "target < 0.05 ms/frame above BM_EmptyFrame" : "run not started!");
  RaceCarLink::Use(nullptr);
  Engine::ResetWorld();
}
BENCHMARK(BM_RaceFrameOneCar)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  Engine::ResetWorld();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

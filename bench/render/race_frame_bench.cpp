// A race frame in the window at 1280x720 with the real content: the circuit's scenery
// (road, kerbs, barriers, land, grandstands, trees), the car, the HUD, the autopilot driving.
// Runs under Xvfb with the software GL driver (./test --bench). Counters per frame:
//   own_cpu_ms      our own CPU work: the engine frame (input, physics, components, UI
//                   layout) plus culling and batching (target: under 1 ms)
//   cpu_ms          the engine frame before drawing
//   cull_batch_ms   culling, sorting and batching
//   submit_cpu_ms   issuing the draw calls on this thread's CPU clock (with a software
//                   driver this includes its vertex work)
//   frame_ms        the whole frame, software rasteriser included (target: under 16.7 ms)
//   draw_calls, triangles per frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "platform/backend/sdl/window_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "race/autoplay.h"

namespace {
using namespace engine;

struct Race {
  std::unique_ptr<WindowBackend> window;
  std::string error;
};

Race& Shared(const std::string& track) {
  static Race r = [&] {
    Race rc;
    Log::SetEcho(false);
    SetDataFolderOverride(std::filesystem::temp_directory_path() / ("bench-window-" + std::to_string(::getpid())));
    RegisterAllTypes();
    WindowOptions o;
    o.vsync = false;
    rc.window = CreateWindowBackend(o, rc.error);
    if (!rc.window) return rc;
    Engine::SetBackend(rc.window.get());
    if (!BeginFreePractice(track, true, rc.error)) {
      rc.window.reset();
      return rc;
    }
    // Past the start lights: the car is moving and the scenery streams past.
    for (int i = 0; i < 360; ++i) Engine::Frame(1.0 / 60);
    return rc;
  }();
  return r;
}

void BM_RaceWindowFrame(benchmark::State& state) {
  Race& r = Shared("track_3");
  if (!r.window) {
    state.SkipWithError(("no race: " + r.error).c_str());
    return;
  }
  double cpu = 0, prepare = 0, submitCpu = 0, frame = 0;
  double draws = 0, tris = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Engine::Frame(1.0 / 60);
    frame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const FrameStats& f = r.window->lastFrame();
    cpu += f.cpuMs;
    prepare += f.prepareMs;
    submitCpu += f.submitCpuMs;
    draws += f.drawCalls;
    tris += f.triangles;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["own_cpu_ms"] = (cpu + prepare) / n;
  state.counters["cpu_ms"] = cpu / n;
  state.counters["cull_batch_ms"] = prepare / n;
  state.counters["submit_cpu_ms"] = submitCpu / n;
  state.counters["frame_ms"] = frame / n;
  state.counters["draw_calls"] = draws / n;
  state.counters["triangles"] = tris / n;
  state.SetLabel(r.window->glRenderer());
}
BENCHMARK(BM_RaceWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

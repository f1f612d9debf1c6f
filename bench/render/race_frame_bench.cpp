// A race frame in the window at 1280x720 with the real content: the circuit's scenery
// (road, kerbs, barriers, land, grandstands, trees), the car, the HUD, the autopilot driving.
// Runs under Xvfb with the software GL driver (./test --bench). Counters per frame:
//   own_cpu_ms      our own work: the engine frame (input, physics, components, UI layout),
//                   culling, batching and the submission calls, without the time spent inside
//                   the driver's draw, upload, clear and blit calls (target: under 1 ms)
//   cpu_ms          the engine frame before drawing
//   cull_batch_ms   culling, sorting and batching
//   own_submit_ms   the submission (culling and batching included) less the time inside the driver
//   driver_ms       wall time inside the driver's draw, upload, clear and blit calls (a software
//                   driver's vertex work runs there, on this thread)
//   submit_cpu_ms   the whole submission on this thread's CPU clock, driver included
//   frame_ms        the whole frame, software rasteriser included (target: under 16.7 ms)
//   process_cpu_ms  CPU time of every thread of the process (the rasteriser's threads too):
//                   what the frame costs the machine, steadier than frame_ms when it is busy
//   draw_calls, triangles per frame
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/register_all.h"
#include "environment/game_environment.h"
#include "platform/backend/sdl/window_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/light.h"
#include "platform/storage/data_folder.h"
#include "platform/system/screen.h"
#include "race/autoplay.h"

namespace {
using namespace engine;

struct Race {
  std::unique_ptr<WindowBackend> window;
  std::string error;
};

std::string& PresetName() {
  static std::string name;
  return name;
}

const char* PresetLabel(PCQSettings p) {
  switch (p) {
    case PCQSettings::Ultra: return "Ultra";
    case PCQSettings::Hi: return "Hi";
    case PCQSettings::Low: return "Low";
    default: return "Medium";
  }
}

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
    // Set once the game has started, which applies its own first-start choice. The preset:
    // CS_BENCH_PRESET (Ultra, Hi, Medium or Low), else Medium, the first start's.
    PCQSettings preset = PCQSettings::Medium;
    if (const char* v = std::getenv("CS_BENCH_PRESET")) {
      const std::string name = v;
      preset = name == "Ultra" ? PCQSettings::Ultra
               : name == "Hi"  ? PCQSettings::Hi
               : name == "Low" ? PCQSettings::Low
                               : PCQSettings::Medium;
    }
    GameEnvironment::SetPCSetting(preset);
    PresetName() = PresetLabel(preset);
    // Single levers over the preset: CS_BENCH_MSAA (samples), CS_BENCH_RENDER_SCALE (3D pixels per
    // window pixel), CS_BENCH_SHADOW_SIZE (texels per side), CS_BENCH_SHADOW_TAPS (1 or 4),
    // CS_BENCH_HIGHLIGHT_GLOSS (materials at least this glossy keep highlights),
    // CS_BENCH_VERTEX_LIGHTING (1 or 0).
    if (const char* m = std::getenv("CS_BENCH_MSAA")) rc.window->screen().SetAntiAliasing(std::atoi(m));
    if (const char* v = std::getenv("CS_BENCH_RENDER_SCALE"))
      QualitySettings::renderScale = static_cast<float>(std::atof(v));
    if (const char* v = std::getenv("CS_BENCH_SHADOW_SIZE")) QualitySettings::shadowResolution = std::atoi(v);
    if (const char* v = std::getenv("CS_BENCH_SHADOW_TAPS")) QualitySettings::shadowSamples = std::atoi(v);
    if (const char* v = std::getenv("CS_BENCH_HIGHLIGHT_GLOSS"))
      QualitySettings::highlightMinGloss = static_cast<float>(std::atof(v));
    if (const char* v = std::getenv("CS_BENCH_VERTEX_LIGHTING")) QualitySettings::vertexLighting = std::atoi(v) != 0;
    // Past the start lights: the car is moving and the scenery streams past.
    for (int i = 0; i < 360; ++i) Engine::Frame(1.0 / 60);
    // CS_BENCH_NO_SHADOWS=1: the frame without the sun's shadow map, to see what it costs.
    if (std::getenv("CS_BENCH_NO_SHADOWS")) RenderSettings::shadowDistance = 0;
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
  auto processCpu = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  double cpu = 0, prepare = 0, ownSubmit = 0, driver = 0, submitCpu = 0, frame = 0, all = 0;
  double draws = 0, tris = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = processCpu();
    Engine::Frame(1.0 / 60);
    frame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    all += processCpu() - c0;
    const FrameStats& f = r.window->lastFrame();
    cpu += f.cpuMs;
    prepare += f.prepareMs;
    ownSubmit += f.ownSubmitMs();
    driver += f.driverMs;
    submitCpu += f.submitCpuMs;
    draws += f.drawCalls;
    tris += f.triangles;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["own_cpu_ms"] = (cpu + ownSubmit) / n;
  state.counters["cpu_ms"] = cpu / n;
  state.counters["cull_batch_ms"] = prepare / n;
  state.counters["own_submit_ms"] = ownSubmit / n;
  state.counters["driver_ms"] = driver / n;
  state.counters["submit_cpu_ms"] = submitCpu / n;
  state.counters["frame_ms"] = frame / n;
  state.counters["process_cpu_ms"] = all / n;
  state.counters["draw_calls"] = draws / n;
  state.counters["render_scale"] = QualitySettings::renderScale;
  state.counters["msaa"] = r.window->screen().antiAliasing();
  state.counters["triangles"] = tris / n;
  state.SetLabel(r.window->glRenderer() + ", " + PresetName() + "; targets own_cpu_ms < 1, frame_ms < 16.7");
}
BENCHMARK(BM_RaceWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

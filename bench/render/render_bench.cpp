// Frame cost of the window at 1280x720: one car-sized box and 200 cones on
// a ground plane, under a sun with shadows. Runs under Xvfb (./test --bench).
//
//   BM_EngineFrameWithoutDrawing   the engine's frame alone (no GL calls)
//   BM_WindowFrameObjects/N        our CPU share of the frame with N drawn objects (the
//                                  time inside the driver's draw calls left out)
//
// bench_render_null runs BM_WindowFrameObjects alone over Mesa's no-op driver (GALLIUM_NOOP),
// which takes the same GL calls and draws nothing: the frame left is ours plus the GL state
// tracking, measured without a software rasteriser's threads competing for the cores.
//   BM_WindowFrame                 the whole frame; counters split it into
//                                  cpu_ms (engine), submit_ms / submit_cpu_ms
//                                  (culling and draw submission, wall and CPU
//                                  clock), gpu_swap_ms (resolve, copy, swap)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend/sdl/window_backend.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/register_render.h"
#include "platform/scene/register_types.h"

namespace {
using namespace engine;

struct Scene {
  std::unique_ptr<WindowBackend> window;
  std::string error;
};

Scene& Shared() {
  static Scene s = [] {
    Scene sc;
    Engine::ResetWorld();
    RegisterCoreTypes();
    RegisterRenderTypes();
    WindowOptions o;
    o.vsync = false;
    o.msaa = 4;
    sc.window = CreateWindowBackend(o, sc.error);
    if (!sc.window) return sc;
    Engine::SetBackend(sc.window.get());

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 6, -14};
    cam->transform().LookAt({0, 0, 10});
    cam->AddComponent<Camera>()->farClipPlane = 500;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    auto solid = [](const char* name, const char* prim, Vec3 size, Vec3 pos, const MaterialPtr& m) {
      GameObject* go = GameObject::Create(name);
      go->transform().localPosition = pos;
      auto* f = go->AddComponent<MeshFilter>();
      f->primitive = prim;
      f->size = size;
      go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    auto asphalt = Material::Find("Asphalt");
    asphalt->SetColor({0.3f, 0.31f, 0.33f, 1});
    auto body = Material::Find("Body");
    body->SetColor({0.8f, 0.1f, 0.1f, 1});
    body->SetFloat("_Glossiness", 0.8f);
    auto cone = Material::Find("Cone");
    cone->SetColor({1, 0.45f, 0.05f, 1});
    solid("Ground", "Plane", {400, 1, 400}, {0, 0, 0}, asphalt);
    solid("Car", "Box", {1.8f, 1.3f, 4.4f}, {0, 0.65f, 0}, body);
    // Two rows of cones, a slalom down the straight and round a bend.
    for (int i = 0; i < 200; ++i) {
      float t = i * 0.08f;
      float side = (i % 2) ? 4.f : -4.f;
      Vec3 p{std::sin(t) * 30 + side, 0.35f, 8 + i * 1.5f};
      solid("Cone", "Cone", {0.4f, 0.7f, 0.4f}, p, cone);
    }
    return sc;
  }();
  return s;
}

void BM_EngineFrameWithoutDrawing(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.window) {
    state.SkipWithError(("no window: " + s.error).c_str());
    return;
  }
  s.window->setDrawing(false);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  s.window->setDrawing(true);
}
#ifndef CS_BENCH_NULL_DRIVER
BENCHMARK(BM_EngineFrameWithoutDrawing)->Unit(benchmark::kMillisecond);
#endif

void BM_WindowFrame(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.window) {
    state.SkipWithError(("no window: " + s.error).c_str());
    return;
  }
  double cpu = 0, submit = 0, submitCpu = 0, prepare = 0, gpu = 0;
  int draws = 0, culled = 0;
  for (auto _ : state) {
    Engine::Frame(1.0 / 60);
    const FrameStats& f = s.window->lastFrame();
    cpu += f.cpuMs;
    submit += f.submitMs;
    submitCpu += f.submitCpuMs;
    prepare += f.prepareMs;
    gpu += f.gpuMs;
    draws = f.drawCalls;
    culled = f.culled;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / n;
  state.counters["submit_ms"] = submit / n;
  state.counters["submit_cpu_ms"] = submitCpu / n;
  state.counters["cull_batch_ms"] = prepare / n;
  state.counters["cpu_total_ms"] = (cpu + submitCpu) / n;
  state.counters["gpu_swap_ms"] = gpu / n;
  state.counters["draw_calls"] = draws;
  state.counters["culled"] = culled;
  state.SetLabel(s.window->glRenderer());
}
#ifndef CS_BENCH_NULL_DRIVER
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

// Our own CPU time per frame (engine, culling, batching and the submission calls, not the
// driver's work) with the scene grown to N drawn objects: cones in a field ahead of the car.
// Targets: under 0.5 ms with 1,000 objects, under 2 ms with 5,000 (cpu_total_ms).
void BM_WindowFrameObjects(benchmark::State& state) {
  Scene& s = Shared();
  if (!s.window) {
    state.SkipWithError(("no window: " + s.error).c_str());
    return;
  }
  static int added = 0;
  const int want = static_cast<int>(state.range(0)) - 202;  // the ground, the car, 200 cones
  auto cone = Material::Find("Cone");
  for (; added < want; ++added) {
    GameObject* go = GameObject::Create("Field cone");
    go->transform().localPosition = {static_cast<float>(added % 80) * 1.2f - 48.f, 0.35f,
                                     20.f + static_cast<float>(added / 80) * 1.5f};
    auto* f = go->AddComponent<MeshFilter>();
    f->primitive = "Cone";
    f->size = {0.4f, 0.7f, 0.4f};
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(cone);
  }
  Engine::Frame(1.0 / 60);
  double cpu = 0, ownSubmit = 0, driver = 0, prepare = 0;
  for (auto _ : state) {
    Engine::Frame(1.0 / 60);
    const FrameStats& f = s.window->lastFrame();
    cpu += f.cpuMs;
    ownSubmit += f.ownSubmitMs();
    driver += f.driverMs;
    prepare += f.prepareMs;
  }
  const double n = static_cast<double>(state.iterations());
  // The split: the engine's frame, culling and batching, the rest of the submission, and apart
  // from them the time inside the driver's draw and upload calls (with a software driver such
  // as llvmpipe its vertex work runs there, on this thread).
  state.counters["cpu_total_ms"] = (cpu + ownSubmit) / n;
  state.counters["engine_ms"] = cpu / n;
  state.counters["cull_batch_ms"] = prepare / n;
  state.counters["own_submit_ms"] = ownSubmit / n;
  state.counters["driver_ms"] = driver / n;
  state.counters["draw_calls"] = s.window->lastFrame().drawCalls;
  std::string label = state.range(0) <= 1000 ? "target cpu_total_ms < 0.5" : "target cpu_total_ms < 2";
#ifdef CS_BENCH_NULL_DRIVER
  label += "; no-op driver";
#endif
  state.SetLabel(label);
}
BENCHMARK(BM_WindowFrameObjects)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
#ifdef CS_BENCH_NULL_DRIVER
  setenv("GALLIUM_NOOP", "1", 1);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

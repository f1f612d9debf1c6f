// Engine frame overhead. Targets: 1,000 objects with an empty Update under
// 0.1 ms per frame; 10,000 routines waiting on game time under 0.5 ms; a frame's cost follows
// the live components and the listened renderers, not every one in the world (below).
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/register_render.h"

using namespace engine;

namespace {

struct Idle : Component {
  int n = 0;
  void Update() override { benchmark::DoNotOptimize(++n); }
};

struct Sleeper : Component {
  Routine Nap() {
    while (true) co_await WaitForSeconds(3600.f);
  }
};

void Fresh(HeadlessBackend& b) {
  Log::SetEcho(false);
  Engine::ResetWorld();
  Engine::SetBackend(&b);
}

void BM_FrameWith1000Updates(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  for (int i = 0; i < 1000; ++i) GameObject::Create("o")->AddComponent<Idle>();
  Engine::Frame(1.0 / 60);  // Start runs once
  for (auto _ : state) Engine::Frame(1.0 / 60);
  state.SetLabel("target < 0.1 ms/frame");
  Engine::ResetWorld();
}
BENCHMARK(BM_FrameWith1000Updates)->Unit(benchmark::kMicrosecond);

void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  for (int i = 0; i < 100; ++i) {
    auto* s = GameObject::Create("s")->AddComponent<Sleeper>();
    for (int k = 0; k < 100; ++k) s->StartRoutine(s->Nap());
  }
  Engine::Frame(1.0 / 60);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  state.SetLabel("target < 0.5 ms/frame");
  Engine::ResetWorld();
}
BENCHMARK(BM_FrameWith10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

// A scene the size of a track: 2,600 components, of which 600 sit on active objects (each
// object a Transform, an Update, a FixedUpdate and a LateUpdate) and the rest on objects switched
// off (pop-ups, spare cars, tier dressing). Target: within 1.5x of the world that holds only
// the 600 (BM_Frame600Live).
struct Busy : Component {
  int n = 0;
  void Update() override { benchmark::DoNotOptimize(++n); }
};
struct Steady : Component {
  int n = 0;
  void FixedUpdate() override { benchmark::DoNotOptimize(++n); }
};
struct Trailing : Component {
  int n = 0;
  void LateUpdate() override { benchmark::DoNotOptimize(++n); }
};
void Populate(int live, int dormant) {
  auto fill = [](GameObject* g) {
    g->AddComponent<Busy>();
    g->AddComponent<Steady>();
    g->AddComponent<Trailing>();
  };
  GameObject* off = dormant > 0 ? GameObject::Create("Off") : nullptr;
  if (off) off->SetActive(false);
  for (int i = 0; i < live / 4; ++i) fill(GameObject::Create("live"));
  for (int i = 0; i < (dormant - 1) / 4; ++i) fill(GameObject::Create("dormant", &off->transform()));
}

// Mean seconds of one frame over `frames` frames of a fresh world of `live` + `dormant`.
double FrameSeconds(HeadlessBackend& b, int live, int dormant, int frames) {
  Fresh(b);
  Populate(live, dormant);
  Engine::Frame(1.0 / 60);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) Engine::Frame(1.0 / 60);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  Engine::ResetWorld();
  return s;
}

void BM_Frame2600With600Live(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  Populate(600, 2000);
  Engine::Frame(1.0 / 60);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  Engine::ResetWorld();
  // The same frames in both worlds, alternated so a busy machine weighs on both alike.
  double full = 0, only = 0;
  for (int round = 0; round < 5; ++round) {
    full += FrameSeconds(b, 600, 2000, 2000);
    only += FrameSeconds(b, 600, 0, 2000);
  }
  state.counters["x_of_600_only"] = only > 0 ? full / only : 0;
  state.SetLabel("target x_of_600_only <= 1.5 (BM_Frame600Live alone)");
}
BENCHMARK(BM_Frame2600With600Live)->Unit(benchmark::kMicrosecond);

void BM_Frame600Live(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  Populate(600, 0);
  Engine::Frame(1.0 / 60);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  state.SetLabel("the reference of BM_Frame2600With600Live");
  Engine::ResetWorld();
}
BENCHMARK(BM_Frame600Live)->Unit(benchmark::kMicrosecond);

// Visibility after LateUpdate: a track's 2,000 renderers of which 200 (the cones' parts) have
// a component listening for OnBecameInvisible. Target: within 1.5x of a world that holds only
// the 200 listened renderers.
struct ConeWatch : Component {
  int gone = 0;
  void OnBecameInvisible() override { ++gone; }
};
double VisibilityFrameSeconds(HeadlessBackend& b, int quiet, int listened, int frames) {
  Fresh(b);
  RegisterRenderTypes();  // the visibility hook
  GameObject* cam = GameObject::Create("Cam");
  cam->AddComponent<Camera>();
  for (int i = 0; i < quiet + listened; ++i) {
    GameObject* g = GameObject::Create("r");
    g->transform().localPosition = {static_cast<float>(i % 40) * 3.f - 60.f, 0, static_cast<float>(i / 40) * 3.f};
    g->AddComponent<MeshFilter>()->primitive = "Box";
    g->AddComponent<MeshRenderer>();
    if (i >= quiet) g->AddComponent<ConeWatch>();
  }
  Engine::Frame(1.0 / 60);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    // The camera turns, as a chase camera does, so the views change every frame.
    cam->transform().SetEulerAngles({0, static_cast<float>(i % 360), 0});
    Engine::Frame(1.0 / 60);
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  Engine::ResetWorld();
  return s;
}

void BM_VisibilityWith2000RenderersOf200Listened(benchmark::State& state) {
  HeadlessBackend b;
  double full = 0, only = 0;
  for (auto _ : state) {
    full += VisibilityFrameSeconds(b, 1800, 200, 500);
    only += VisibilityFrameSeconds(b, 0, 200, 500);
  }
  state.counters["frame_us"] = 1e6 * full / static_cast<double>(state.iterations());
  state.counters["x_of_200_only"] = only > 0 ? full / only : 0;
  state.SetLabel("target x_of_200_only <= 1.5");
}
BENCHMARK(BM_VisibilityWith2000RenderersOf200Listened)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EmptyFrame(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  Engine::ResetWorld();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

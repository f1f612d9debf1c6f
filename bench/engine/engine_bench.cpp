// Engine frame overhead. Targets: 1,000 objects with an empty Update under
// 0.1 ms per frame; 10,000 routines waiting on game time under 0.5 ms.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"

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

void BM_Frame2600With600Live(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  Populate(600, 2000);
  Engine::Frame(1.0 / 60);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  state.SetLabel("target within 1.5x of BM_Frame600Live");
  Engine::ResetWorld();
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

void BM_EmptyFrame(benchmark::State& state) {
  HeadlessBackend b;
  Fresh(b);
  for (auto _ : state) Engine::Frame(1.0 / 60);
  Engine::ResetWorld();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

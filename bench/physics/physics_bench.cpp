// Physics cost per fixed step and headless simulation speed.
//   x_realtime: simulated seconds per wall-clock second (one core).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vehicle/autopilot/drive.h"

namespace engine {
namespace {

std::string Slot(int64_t i) { return TrackPath(CS_BENCH_CONTENT_DIR, "track_" + std::to_string(i)); }

std::unique_ptr<DriveSession> Session(int64_t track, DriveStyle style = DriveStyle::Grip) {
  auto s = std::make_unique<DriveSession>();
  AutopilotParams pilot;
  pilot.style = style;
  std::string error;
  if (!s->Load(Slot(track), CarParams{}, pilot, &error)) return nullptr;
  return s;
}

// One 120 Hz step (autopilot, car, world) with one car on the track, timed
// while the car laps.
void BM_StepOneCar(benchmark::State& state) {
  auto s = Session(state.range(0));
  if (!s) {
    state.SkipWithError("track failed to load");
    return;
  }
  for (int i = 0; i < 240; ++i) s->Step();  // past the drop onto the road
  for (auto _ : state) s->Step();
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * s->dt, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepOneCar)->DenseRange(1, 11)->Unit(benchmark::kMicrosecond);

// 200 loose cones along the drift lot's racing line, a little to each side so many get hit.
std::vector<BodyId> StrewCones(DriveSession& session) {
  std::vector<BodyId> cones;
  const auto& line = session.track.racingLine;
  for (int i = 0; i < 200; ++i) {
    RacingLinePoint p = line.At(20.f + i * line.length / 200.f);
    Vec3 side = Vec3::Cross(Vec3::up(), p.tangent).normalized();
    BodyDesc d;
    d.position = p.position + side * (static_cast<float>(i % 5) - 2.f) * 1.5f + Vec3::up() * 0.36f;
    d.mass = 3.f;
    d.layer = 9;
    d.angularDamping = 0.3f;  // rubber base: a knocked cone settles instead of rolling on
    BodyId b = session.world.CreateBody(d);
    ColliderDesc c;
    c.halfExtents = {0.18f, 0.35f, 0.18f};
    c.friction = 0.8f;
    session.world.AddCollider(b, c);
    cones.push_back(b);
  }
  return cones;
}

// The drift lot strewn with 200 loose cones the car ploughs through.
void BM_StepAmong200Cones(benchmark::State& state) {
  auto s = Session(1, DriveStyle::Drift);
  if (!s) {
    state.SkipWithError("track failed to load");
    return;
  }
  std::vector<BodyId> cones = StrewCones(*s);
  for (int i = 0; i < 240; ++i) s->Step();
  for (auto _ : state) s->Step();
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * s->dt, benchmark::Counter::kIsRate);
  int moved = 0;
  for (BodyId b : cones) moved += !s->world.IsSleeping(b);
  state.counters["cones_awake"] = moved;
  // How much cone work the run held: the same run again, untimed, counting the cones awake at
  // each step. Physics changes move which cones the car meets, so compare time per awake cone.
  auto again = Session(1, DriveStyle::Drift);
  std::vector<BodyId> same = StrewCones(*again);
  for (int i = 0; i < 240; ++i) again->Step();
  double awakeSteps = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(state.iterations()); ++i) {
    again->Step();
    for (BodyId b : same) awakeSteps += !again->world.IsSleeping(b);
  }
  state.counters["cones_awake_mean"] = awakeSteps / static_cast<double>(state.iterations());
}
// A fixed number of steps, so cones_awake is the same figure from run to run (what the car
// knocked over in 50 s of driving), comparable between builds.
BENCHMARK(BM_StepAmong200Cones)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// 200 cones set out in rows beside the road, resting and asleep, while the car laps: a
// sleeping body must cost (almost) nothing. Target: within 2x of BM_StepWithoutCones.
void BM_StepWith200SleepingCones(benchmark::State& state) {
  auto s = Session(1);
  if (!s) {
    state.SkipWithError("track failed to load");
    return;
  }
  std::vector<BodyId> cones;
  const auto& line = s->track.racingLine;
  for (int i = 0; i < 200; ++i) {
    RacingLinePoint p = line.At(i * line.length / 200.f);
    Vec3 side = Vec3::Cross(Vec3::up(), p.tangent).normalized();
    BodyDesc d;
    // Well off the line on the outside, where the car does not go.
    d.position = p.position + side * (i % 2 ? 40.f : -40.f) + Vec3::up() * 0.36f;
    d.mass = 3.f;
    d.layer = 9;
    d.angularDamping = 0.3f;
    BodyId b = s->world.CreateBody(d);
    ColliderDesc c;
    c.halfExtents = {0.18f, 0.35f, 0.18f};
    c.friction = 0.8f;
    s->world.AddCollider(b, c);
    cones.push_back(b);
  }
  for (int i = 0; i < 600; ++i) s->Step();  // the drop onto the road; the cones settle and sleep
  int before = 0;
  for (BodyId b : cones) before += s->world.IsSleeping(b);
  state.counters["asleep_before"] = before;
  for (auto _ : state) s->Step();
  int asleep = 0;
  for (BodyId b : cones) asleep += s->world.IsSleeping(b);
  state.counters["cones_asleep"] = asleep;
  state.SetLabel("target within 2x of BM_StepWithoutCones");
}
BENCHMARK(BM_StepWith200SleepingCones)->Unit(benchmark::kMicrosecond);

void BM_StepWithoutCones(benchmark::State& state) {
  auto s = Session(1);
  if (!s) {
    state.SkipWithError("track failed to load");
    return;
  }
  for (int i = 0; i < 600; ++i) s->Step();
  for (auto _ : state) s->Step();
  state.SetLabel("the reference of BM_StepWith200SleepingCones");
}
BENCHMARK(BM_StepWithoutCones)->Unit(benchmark::kMicrosecond);

// A whole autopilot lap from the spawn, loading excluded.
void BM_AutopilotLap(benchmark::State& state) {
  double simulated = 0, lap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = Session(state.range(0));
    if (!s) {
      state.SkipWithError("track failed to load");
      break;
    }
    state.ResumeTiming();
    double start = -1;
    while (s->crossings < 2 && s->time < 300) {
      s->Step();
      if (start < 0 && s->crossings == 1) start = s->time;
    }
    state.PauseTiming();
    simulated += s->time;
    lap = s->time - start;
    s.reset();
    state.ResumeTiming();
  }
  state.counters["x_realtime"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["lap_s"] = lap;
}
BENCHMARK(BM_AutopilotLap)->DenseRange(1, 11)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace engine

// Ghost record costs: decoding a downloaded record and encoding a finished run, for a minute of
// ghost (about 600 samples, 10.5 KiB) and for a long session (60,000 samples).
// Target: at least 100 million samples per second each way (items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "replay/ghost_record.h"

namespace {

// Uses no random source, so the same count gives the same record. Samples lie 0.1 s apart: 600 of
// them span 60 s.
ghostrec::Record Run(int samples) {
  ghostrec::Record r;
  r.score = 2400;
  r.name = "Anonymous";
  r.side = -1;
  for (int i = 0; i < samples; ++i) {
    ghostrec::Sample s;
    const float t = 0.1f * static_cast<float>(i);
    // Integer division flips the smoke every 20 samples, that is every 2 s: on for samples 0 to
    // 19, off for 20 to 39.
    s.smoke = (i / 20) % 2 == 0;
    s.brakeLight = i % 7 == 0;
    s.dt = ghostrec::DtByte(0.1f);
    s.pos[0] = 80.f * std::cos(t * 0.05f);
    s.pos[1] = 0.03f;
    s.pos[2] = 80.f * std::sin(t * 0.05f);
    // Turns 2.9 degrees a second, close to the 0.05 rad/s (2.86 degrees) of the circle above. fmod
    // wraps the angle, so 377 becomes 17.
    s.rot[1] = ghostrec::AngleByte(std::fmod(t * 2.9f, 360.f));
    r.samples.push_back(s);
  }
  return r;
}

void BM_Decode(benchmark::State& state) {
  // Encoded before the timed loop, so the measurement holds decoding alone.
  const std::string bytes = ghostrec::Encode(Run(static_cast<int>(state.range(0))));
  ghostrec::Record out;
  std::string error;
  for (auto _ : state) {
    bool ok = ghostrec::Decode(bytes, out, error);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.samples.data());
  }
  // Items are samples, not records: 1,000 iterations of 600 samples count as 600,000.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Decode)->Arg(600)->Arg(60000);

void BM_Encode(benchmark::State& state) {
  const ghostrec::Record r = Run(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string bytes = ghostrec::Encode(r);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Counts the sample bytes alone, while BM_Decode counts the whole encoded record.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.samples.size() * ghostrec::kSampleBytes));
}
BENCHMARK(BM_Encode)->Arg(600)->Arg(60000);

void BM_Base64RoundTrip(benchmark::State& state) {
  const std::string bytes = ghostrec::Encode(Run(static_cast<int>(state.range(0))));
  std::string back;
  for (auto _ : state) {
    // One iteration goes both ways, so the rates are for the round trip, counted in bytes of the
    // record rather than of the longer Base64 text.
    const std::string text = ghostrec::ToBase64(bytes);
    bool ok = ghostrec::FromBase64(text, back);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(600);

}  // namespace

BENCHMARK_MAIN();

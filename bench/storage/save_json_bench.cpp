// The prefs tool's save-file JSON for a large file: 160,000 entries, a third of each kind.
// Target: dump (decode and JSON) and write (JSON and encode) each well under 1 s.
#include <benchmark/benchmark.h>

#include <string>

#include "app/prefs/save_json.h"

namespace {

SaveData Large() {
  SaveData d;
  for (int i = 0; i < 53334; ++i) d.SavedInt.Set("int_key_" + std::to_string(i), i);
  for (int i = 0; i < 53333; ++i) d.SavedFloat.Set("float_key_" + std::to_string(i), i * 0.5f);
  for (int i = 0; i < 53333; ++i) d.SavedString.Set("string_key_" + std::to_string(i), "value " + std::to_string(i));
  return d;
}

void BM_SaveFileDump(benchmark::State& state) {
  const std::string bytes = EncodeSaveData(Large());
  for (auto _ : state) {
    SaveData d;
    std::string error;
    DecodeSaveData(bytes, &d, &error);
    benchmark::DoNotOptimize(SaveDataToJson(d));
  }
}
BENCHMARK(BM_SaveFileDump)->Unit(benchmark::kMillisecond);

void BM_SaveFileWrite(benchmark::State& state) {
  const std::string json = SaveDataToJson(Large());
  for (auto _ : state) {
    SaveData d;
    std::string error;
    SaveDataFromJson(json, &d, &error);
    benchmark::DoNotOptimize(EncodeSaveData(d));
  }
}
BENCHMARK(BM_SaveFileWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Save store costs the game meets: a first start registering many keys, per-frame reads of
// known keys, and a game save after a session's worth of changes.
// Targets: 10,000 registrations < 50 ms in all; Save() of 1,000 changed keys < 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "environment/my_player_prefs.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/stores.h"

namespace {

namespace fs = std::filesystem;

// A fresh data folder and a registry as on a first start.
class FreshStore {
 public:
  FreshStore() : dir_(fs::temp_directory_path() / ("cs-bench-" + std::to_string(::getpid()))) { Reset(); }
  ~FreshStore() {
    MyPlayerPrefs::ResetForTests();
    engine::SetDataFolderOverride({});
    fs::remove_all(dir_);
  }
  void Reset() {
    MyPlayerPrefs::ResetForTests();
    fs::remove_all(dir_);
    engine::SetDataFolderOverride(dir_);
    engine::SecureStore::Options vaultOnly;
    vaultOnly.useSecretService = false;
    engine::SetCredentialStoreOptions(vaultOnly);
  }

 private:
  fs::path dir_;
};

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keys.push_back("Car_ID_" + std::to_string(i) + "_Owned_State");
  return keys;
}

void BM_Register10000Keys(benchmark::State& state) {
  FreshStore store;
  const auto keys = Keys(10000);
  for (auto _ : state) {
    state.PauseTiming();
    store.Reset();
    MyPlayerPrefs::Init();
    state.ResumeTiming();
    for (const auto& key : keys) MyPlayerPrefs::SetInt(key, 1);
  }
}
BENCHMARK(BM_Register10000Keys)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Read100000KnownKeys(benchmark::State& state) {
  FreshStore store;
  const auto keys = Keys(1000);
  for (const auto& key : keys) MyPlayerPrefs::SetInt(key, 7);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < 100000; ++i) sum += MyPlayerPrefs::GetInt(keys[static_cast<size_t>(i % 1000)], 0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Read100000KnownKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save1000ChangedKeys(benchmark::State& state) {
  FreshStore store;
  const auto keys = Keys(1000);
  for (const auto& key : keys) MyPlayerPrefs::SetInt(key, 0);
  MyPlayerPrefs::Save();
  int generation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++generation;
    for (const auto& key : keys) MyPlayerPrefs::SetInt(key, generation);
    state.ResumeTiming();
    MyPlayerPrefs::Save();
  }
  if (!MyPlayerPrefs::TakeProblems().empty()) state.SkipWithError("Save failed");
}
BENCHMARK(BM_Save1000ChangedKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

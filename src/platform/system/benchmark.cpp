#include "platform/system/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex g_mutex;
std::optional<float> g_posed;
std::optional<float> g_measured;

// Work units per second that make one point of score. Calibrated on the development machine
// (a 15-core x86 desktop: about 45 points); see MeasureDeviceBenchmark.
constexpr double kUnitsPerPoint = 77.0;

volatile std::uint64_t g_sink;

// One round of a game-like mix: float iterations (physics), integer hashing (logic), a sort
// (memory traffic). Returns a value that depends on all of it so nothing is optimised away.
std::uint64_t OneRound(std::vector<std::uint32_t>& scratch) {
  std::uint64_t acc = 0;
  // Float: a 48x48 escape-time grid, at most 48 iterations per point.
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      float cr = -2.f + 2.5f * static_cast<float>(x) / 48.f, ci = -1.25f + 2.5f * static_cast<float>(y) / 48.f;
      float zr = 0, zi = 0;
      int n = 0;
      while (n < 48 && zr * zr + zi * zi < 4.f) {
        float t = zr * zr - zi * zi + cr;
        zi = 2.f * zr * zi + ci;
        zr = t;
        ++n;
      }
      acc += static_cast<std::uint64_t>(n);
    }
  }
  // Integer: xorshift fill, then FNV-1a over the words.
  std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(acc);
  for (auto& v : scratch) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    v = state;
  }
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint32_t v : scratch) hash = (hash ^ v) * 1099511628211ull;
  // Memory: sort the words.
  std::sort(scratch.begin(), scratch.end());
  return acc ^ hash ^ scratch[scratch.size() / 2];
}

}  // namespace

float MeasureDeviceBenchmark() {
  using Clock = std::chrono::steady_clock;
  std::vector<std::uint32_t> scratch(4096);
  constexpr int kRounds = 4;
  double best = 1e9;
  // Best of three passes: the first may pay for page faults and a cold cache.
  for (int pass = 0; pass < 3; ++pass) {
    auto start = Clock::now();
    for (int r = 0; r < kRounds; ++r) g_sink = g_sink + OneRound(scratch);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  double roundsPerSecond = kRounds / std::max(best, 1e-6);
  return static_cast<float>(roundsPerSecond / kUnitsPerPoint);
}

float DeviceBenchmarkScore() {
  std::lock_guard lock(g_mutex);
  if (g_posed) return *g_posed;
  if (!g_measured) g_measured = MeasureDeviceBenchmark();
  return *g_measured;
}

void SetDeviceBenchmarkScore(std::optional<float> score) {
  std::lock_guard lock(g_mutex);
  g_posed = score;
}

}  // namespace engine

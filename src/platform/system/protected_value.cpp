#include "platform/system/protected_value.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace engine {

namespace {
std::function<void(const std::string&)>& reporter() {
  static std::function<void(const std::string&)> r;
  return r;
}
}  // namespace

void SetTamperReporter(std::function<void(const std::string& message)> r) { reporter() = std::move(r); }

namespace protected_detail {

uint32_t NextKey() {
  // Keys only have to differ between instances and runs; they never change what the game does,
  // so the seeded game generator (whose sequence tests rely on) is left alone.
  static uint64_t state = [] {
    std::random_device rd;
    uint64_t s = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    return s ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  // splitmix64
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  uint32_t k = static_cast<uint32_t>(z ^ (z >> 31));
  return k ? k : 0x6d2b79f5u;
}

void Report(const std::string& message) {
  if (reporter())
    reporter()(message);
  else
    std::fprintf(stderr, "[error] %s\n", message.c_str());
}

}  // namespace protected_detail

}  // namespace engine

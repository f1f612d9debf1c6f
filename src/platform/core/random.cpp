/*
 * Holds one generator state for the whole process, from which the float and int draws take their
 * bits through NextU64. Reseeding therefore restarts the sequence for all callers at once.
 */
#include "platform/core/random.h"

namespace engine {

namespace {
uint64_t gState[2] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull};
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(uint64_t seed) {
  gState[0] = SplitMix(seed);
  gState[1] = SplitMix(seed);
}

uint64_t Random::NextU64() {  // xorshift128+
  uint64_t s1 = gState[0];
  const uint64_t s0 = gState[1];
  gState[0] = s0;
  s1 ^= s1 << 23;
  gState[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return gState[1] + s0;
}

float Random::value() { return static_cast<float>(NextU64() >> 40) / static_cast<float>(1ull << 24); }

float Random::Range(float min, float max) {
  // Dividing by 2^24 - 1 lets t reach exactly 1, so max itself can come out, unlike in value().
  float t = static_cast<float>(NextU64() >> 40) / static_cast<float>((1ull << 24) - 1);
  return min + (max - min) * t;
}

int Random::Range(int min, int maxExclusive) {
  // An empty or reversed range returns min without drawing, so the sequence does not advance.
  if (maxExclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return min + static_cast<int>(NextU64() % span);
}

}  // namespace engine

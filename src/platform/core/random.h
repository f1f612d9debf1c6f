// The one seeded generator of the game. The same seed gives the same sequence
// on every machine (no standard-library distributions, whose output varies).
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  static float value();                      // [0, 1)
  static float Range(float min, float max);  // [min, max]
  static int Range(int min, int maxExclusive);
  static uint64_t NextU64();
};

}  // namespace engine

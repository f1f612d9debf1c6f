// The device benchmark: one total score for the machine, higher is faster. The game picks its
// default quality from it (above 18 = high).
#pragma once

#include <optional>

namespace engine {

// The score posed as, else the measured one (measured once per process, a few ms).
float DeviceBenchmarkScore();
void SetDeviceBenchmarkScore(std::optional<float> score);

// Runs the micro-benchmark now, whatever is cached or set: about 3 ms on a desktop. Scaled so a
// current desktop x86 core scores in the forties and a phone of the game's era near 18.
float MeasureDeviceBenchmark();

}  // namespace engine

// The automation script parser on any text: a step list or a message naming the line, never a
// crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/automation/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ScriptRunner runner;
  std::string error;
  runner.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  return 0;
}

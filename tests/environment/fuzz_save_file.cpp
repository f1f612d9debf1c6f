// The binary save file decoder on any bytes: no crash, no undefined behaviour, and whatever it
// reads back whole encodes to a file that decodes to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "environment/save_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveData decoded;
  std::string error;
  const bool whole = DecodeSaveData(std::string_view(reinterpret_cast<const char*>(data), size), &decoded, &error);
  if (!whole) return 0;
  const std::string again = EncodeSaveData(decoded);
  SaveData second;
  if (!DecodeSaveData(again, &second, &error) || EncodeSaveData(second) != again) std::abort();
  return 0;
}

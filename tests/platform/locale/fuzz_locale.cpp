// The text-table loader on any file: tables that read are used, the rest are reported; never a
// crash. The input is the English table, so every lookup goes through what it holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/locale/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path shm = "/dev/shm";
    fs::path d = (fs::is_directory(shm) ? shm : fs::temp_directory_path()) / "cs-fuzz-locale";
    fs::create_directories(d);
    return d;
  }();
  std::ofstream(dir / "en.json", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                            static_cast<std::streamsize>(size));
  engine::Localization tables(dir);
  for (const char* code : {"en", "de-AT", "zh_CHS", ""}) tables.SetLanguage(code);
  tables.Text("CR");
  tables.Texture("Flag");
  tables.Languages();
  tables.IsComplete("en");
  return 0;
}

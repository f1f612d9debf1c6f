// The fast JSON reader against the library's on any text: whatever the fast one reads, the
// library reads to the same tree (number kinds included); it never crashes or overflows its
// stack on deep nesting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/scene/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::Json quick;
  if (!engine::ParseJsonQuick(text, quick)) return 0;
  const engine::Json lib = engine::Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                                               /*ignore_comments=*/true);
  if (lib.is_discarded() || lib.dump() != quick.dump()) std::abort();
  return 0;
}

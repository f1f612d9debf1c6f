// Feeds arbitrary bytes to the ghost record decoder (as a record and as Base64 text); whatever
// it accepts must account for every byte and read back the same after encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/ghost_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ghostrec::Record r;
  ghostrec::DecodeInfo info;
  std::string error;
  if (ghostrec::Decode(data, size, r, error, &info)) {
    if (info.headerBytes + r.samples.size() * ghostrec::kSampleBytes + info.trailingBytes != size) std::abort();
    // What the decoder mended (name, side, flags) stays mended: a second pass changes nothing.
    const std::string again = ghostrec::Encode(r);
    ghostrec::Record twice;
    if (!ghostrec::Decode(again, twice, error) || !(twice == r)) std::abort();
  }
  std::string bytes;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ghostrec::FromBase64(text, bytes)) ghostrec::Decode(bytes, r, error);
  return 0;
}

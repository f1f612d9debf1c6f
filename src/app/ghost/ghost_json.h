// Ghost records as the tool's JSON: one object with the header, the sizes a decode saw and every
// sample. Floats are written in their shortest round-trip form and read back exactly.
#pragma once

#include <string>

#include "replay/ghost_record.h"

namespace ghostjson {

// {"score": ..., "name": ..., "side": ..., "car": ..., "wheel": ..., "paint": ...,
//  "headerBytes": ..., "sampleCount": ..., "trailingBytes": ..., "samples": [...]}
std::string Dump(const ghostrec::Record& r, const ghostrec::DecodeInfo& info);
// Reads that JSON (the three sizes are optional and ignored). False with `error` on anything
// that is not such a record.
bool Read(const std::string& text, ghostrec::Record& out, std::string& error);

}  // namespace ghostjson

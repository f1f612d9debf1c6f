// Reading scene and template text into JSON trees, fast. Loading a race reads about a megabyte
// of them, and the JSON library's own reader spends most of its time per character; this one
// reads well-formed files (comments allowed) several times faster into the very same tree. It
// gives up on anything it is not sure of (a fault, an unusual number, nesting past 512), and
// the library's reader then decides, with its own messages: the result never differs.
#pragma once

#include <string_view>

#include "platform/core/reflect.h"

namespace engine {

// Reads `text` into `out` (comments allowed). Throws the JSON library's parse errors.
void ParseJsonText(std::string_view text, Json& out);

// The fast path alone: true and `out` set when it read the whole text; false (and `out`
// unspecified) when the library's reader must decide.
bool ParseJsonQuick(std::string_view text, Json& out);

}  // namespace engine

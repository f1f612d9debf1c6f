// Texts of the save store and the save file as the prefs tool shows them: whatever the bytes, a
// line stays one line and a JSON document stays valid, and the bytes can be read back exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view s);

// One list line: backslash, tab, CR and LF as \\ \t \r \n; other control bytes, DEL and bytes
// that are not part of well-formed UTF-8 as \xHH.
std::string EscapeForLine(std::string_view s);

// A text that is not UTF-8, as UTF-8: backslash as \\, each stray byte as \xHH.
std::string EscapeBytes(std::string_view s);
// The inverse of EscapeBytes; nullopt for a malformed escape.
std::optional<std::string> UnescapeBytes(std::string_view s);

// A float's text that reads back to the same bits: the shortest decimal form for finite values
// ("-0" included), "Infinity", "-Infinity", "NaN" for the usual quiet NaN and "NaN(0xHHHHHHHH)"
// for any other NaN; ParseFloatText reads each of them.
std::string FloatText(float v);
std::optional<float> ParseFloatText(std::string_view s);

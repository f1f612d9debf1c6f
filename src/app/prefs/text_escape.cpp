/*
 * Converts raw bytes and floats to printable text and back. SequenceLength is the base of the byte
 * half: it tells IsUtf8 and both escapers whether a well-formed character starts at a position,
 * and a 0 makes the escapers write that one byte as \xHH. UnescapeBytes reverses EscapeBytes, and
 * ParseFloatText reverses FloatText, so the two sides of each pair must change together.
 */
#include "app/prefs/text_escape.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t n;
  std::uint32_t cp;
  // C0 and C1 could only start overlong forms, and bytes above F4 only code points past U+10FFFF,
  // so neither is accepted as a lead byte.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Catches what the lead byte lets through: E0 80 80 decodes to 0 (overlong), ED A0 80 to D800 (a
  // surrogate), F4 90 80 80 to 110000 (too large).
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendHex(std::string& out, unsigned char c) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

}  // namespace

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string EscapeForLine(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = SequenceLength(s, i);
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (n == 0 || c < 0x20 || c == 0x7F) AppendHex(out, c);
    else {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  return out;
}

// After a stray byte the scan resumes at the very next one, so valid characters behind it survive.
// Control bytes pass unchanged, unlike in EscapeForLine.
std::string EscapeBytes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenceLength(s, i);
    if (s[i] == '\\') {
      out += "\\\\";
      ++i;
    } else if (n == 0) {
      AppendHex(out, static_cast<unsigned char>(s[i]));
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::optional<std::string> UnescapeBytes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    unsigned value = 0;
    // The length is checked before s[i + 1] is read, so a text ending in \x4 is refused without
    // reading past the end.
    if (i + 3 >= s.size() || s[i + 1] != 'x') return std::nullopt;
    auto r = std::from_chars(s.data() + i + 2, s.data() + i + 4, value, 16);
    // Both digits must be used: for \x4G the parse stops after the 4. As exactly two are read,
    // \xFFA gives the byte FF and then the letter A.
    if (r.ec != std::errc() || r.ptr != s.data() + i + 4) return std::nullopt;
    out += static_cast<char>(value);
    i += 3;
  }
  return out;
}

namespace {
constexpr std::uint32_t kQuietNaN = 0x7FC00000u;
}

std::string FloatText(float v) {
  if (std::isnan(v)) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    if (bits == kQuietNaN) return "NaN";
    char buf[24];
    std::snprintf(buf, sizeof buf, "NaN(0x%08X)", bits);
    return buf;
  }
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::optional<float> ParseFloatText(std::string_view s) {
  if (s == "NaN") return std::bit_cast<float>(kQuietNaN);
  if (s == "Infinity") return std::numeric_limits<float>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  // 15 is 6 characters of prefix, 8 hex digits and the closing bracket.
  if (s.size() == 15 && s.substr(0, 6) == "NaN(0x" && s.back() == ')') {
    std::uint32_t bits = 0;
    auto r = std::from_chars(s.data() + 6, s.data() + 14, bits, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + 14) return std::nullopt;
    const float f = std::bit_cast<float>(bits);
    // Refuses bits that are an ordinary number, such as 3F800000, which is 1.0.
    if (!std::isnan(f)) return std::nullopt;
    return f;
  }
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, so 1.5x fails, as does a value outside the float range.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

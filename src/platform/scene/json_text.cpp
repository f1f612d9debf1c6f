/*
 * Parses JSON text with a strict recursive-descent reader and falls back to the nlohmann library
 * whenever that reader refuses. One pair of pointers walks the text in a single pass, and values
 * are written straight into their place in the tree. A refusal anywhere travels up as false
 * through every level and abandons the attempt, so the methods need not restore the position or
 * the partly built output. ParseJsonText then parses the same text again from the start, and it is
 * that second parse which throws on bad input.
 */
#include "platform/scene/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr int kMaxDepth = 512;  // deeper files go to the library's reader, which keeps no stack

// A recursive reader over the text. Every method returns false as soon as the input is anything
// but plain, well-formed JSON: the caller then hands the whole text to the library.
class QuickReader {
 public:
  // Keeps pointers into the caller's text and copies nothing, so the text must outlive the reader.
  explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool document(Json& out) {
    if (!skipSpace() || !value(out, 0) || !skipSpace()) return false;
    // Anything left after the first value, as in `{} x`, is a refusal.
    return p_ == end_;
  }

 private:
  // Whitespace and comments ("// to the end of the line", "/* ... */").
  bool skipSpace() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        ++p_;
      } else if (c == '/') {
        // A slash needs a second character to be a comment; a lone one at the end of the text is
        // refused.
        if (end_ - p_ < 2) return false;
        if (p_[1] == '/') {
          p_ += 2;
          while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
        } else if (p_[1] == '*') {
          p_ += 2;
          for (;;) {
            if (end_ - p_ < 2) return false;
            if (p_[0] == '*' && p_[1] == '/') break;
            ++p_;
          }
          p_ += 2;
        } else {
          return false;
        }
      } else {
        break;
      }
    }
    // Running out of text counts as success here, so callers check p_ against end_ before they
    // read the next character.
    return true;
  }

  // Picks the reader by the first character alone; that is enough, since each JSON type starts
  // differently. Whatever fits no case goes to number(), which refuses all but a digit or a minus.
  bool value(Json& out, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': return literal("true", 4) && (out = true, true);
      case 'f': return literal("false", 5) && (out = false, true);
      case 'n': return literal("null", 4) && (out = nullptr, true);
      default: return number(out);
    }
  }

  // Checks only the word itself. In `[nullx]` the null is taken, and array() then refuses the x
  // because it is neither a comma nor a bracket.
  bool literal(const char* word, long n) {
    if (end_ - p_ < n || std::string_view(p_, static_cast<size_t>(n)) != std::string_view(word, static_cast<size_t>(n)))
      return false;
    p_ += n;
    return true;
  }

  bool object(Json& out, int depth) {
    // The outermost container has depth 1, so 512 nested levels pass and the 513th is refused.
    if (depth > kMaxDepth) return false;
    ++p_;  // '{'
    out = Json::object();
    // Direct access to the map inside `out`; it stays valid because `out` is not assigned again in
    // this call.
    auto& members = *out.get_ptr<Json::object_t*>();
    if (!skipSpace() || p_ >= end_) return false;
    if (*p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      // After a comma the loop comes back here and insists on a quote, so the trailing comma in
      // `{"a":1,}` is refused.
      if (p_ >= end_ || *p_ != '"' || !string(key) || !skipSpace() || p_ >= end_ || *p_ != ':') return false;
      ++p_;
      // A repeated key keeps its last value, as the library's reader does.
      Json& slot = members[key];
      if (!skipSpace() || !value(slot, depth) || !skipSpace() || p_ >= end_) return false;
      if (*p_ == ',') {
        ++p_;
        if (!skipSpace()) return false;
        continue;
      }
      if (*p_ != '}') return false;
      ++p_;
      return true;
    }
  }

  bool array(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '['
    out = Json::array();
    auto& items = *out.get_ptr<Json::array_t*>();
    if (!skipSpace() || p_ >= end_) return false;
    if (*p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      // The element is created first and filled in place, which spares a copy of nested trees. The
      // reference from back() is used only until the next emplace_back, which may move the
      // elements.
      items.emplace_back();
      if (!value(items.back(), depth) || !skipSpace() || p_ >= end_) return false;
      if (*p_ == ',') {
        ++p_;
        if (!skipSpace()) return false;
        continue;
      }
      if (*p_ != ']') return false;
      ++p_;
      return true;
    }
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Reads four hex digits, high digit first: "20AC" gives 0x20AC. The position moves only once all
  // four are valid.
  bool hex4(unsigned& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return false;
      out = out << 4 | static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }
  // Encodes one code point in one to four bytes. 0x20AC falls in the three-byte case and becomes
  // E2 82 AC. Surrogates are dealt with in string() before the value gets here.
  static void Utf8(unsigned cp, std::string& s) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | cp >> 6);
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | cp >> 12);
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | cp >> 18);
      s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // The length of the well-formed UTF-8 sequence at p_ (RFC 3629), or 0.
  size_t utf8Length() const {
    auto at = [&](long i) { return static_cast<unsigned char>(p_[i]); };
    // The bounds test comes before the read, so a sequence cut off by the end of the text gives 0
    // and not a read past it.
    auto cont = [&](long i, unsigned lo = 0x80, unsigned hi = 0xBF) { return p_ + i < end_ && at(i) >= lo && at(i) <= hi; };
    const unsigned c = at(0);
    // The narrower second-byte ranges below keep out bad encodings: A0 after E0 and 90 after F0
    // bar overlong forms, 9F after ED bars surrogates, and 8F after F4 stops at U+10FFFF. C0, C1
    // and F5 upward match no case.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  // Expects p_ on the opening quote and leaves it behind the closing one. `s` is cleared, not
  // replaced, so object() can reuse one key buffer for all its members.
  bool string(std::string& s) {
    ++p_;  // '"'
    s.clear();
    for (;;) {
      // The plain run up to the next quote, escape or byte that needs a look.
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      s.append(run, static_cast<size_t>(p_ - run));
      if (p_ >= end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;  // control characters must be escaped
      if (c >= 0x80) {
        const size_t n = utf8Length();
        if (n == 0) return false;
        s.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (end_ - p_ < 2) return false;
      const char e = p_[1];
      p_ += 2;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            // A high surrogate counts only together with a low one written as a second escape
            // right after it.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          Utf8(cp, s);
          break;
        }
        default: return false;
      }
    }
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as the library types it: unsigned when
  // whole and not negative, signed when whole and negative, else a double.
  bool number(Json& out) {
    const char* start = p_;
    const char* q = p_;
    const bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    if (q >= end_) return false;
    // A leading zero ends the whole part. In `01` the number is 0, and the 1 left over makes the
    // caller refuse the text.
    if (*q == '0') {
      ++q;
    } else if (*q >= '1' && *q <= '9') {
      while (q < end_ && *q >= '0' && *q <= '9') ++q;
    } else {
      return false;
    }
    bool whole = true;
    if (q < end_ && *q == '.') {
      whole = false;
      ++q;
      const char* digits = q;
      while (q < end_ && *q >= '0' && *q <= '9') ++q;
      if (q == digits) return false;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      // An exponent makes the number a double even when its value is whole: `1e2` is stored as
      // 100.0, not as the integer 100.
      whole = false;
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      const char* digits = q;
      while (q < end_ && *q >= '0' && *q <= '9') ++q;
      if (q == digits) return false;
    }
    p_ = q;
    if (whole) {
      // from_chars takes the minus sign itself, so the lowest 64-bit value, whose positive twin
      // does not fit, is read correctly.
      if (negative) {
        std::int64_t v = 0;
        auto r = std::from_chars(start, q, v);
        if (r.ec == std::errc() && r.ptr == q) {
          out = v;
          return true;
        }
      } else {
        std::uint64_t v = 0;
        auto r = std::from_chars(start, q, v);
        if (r.ec == std::errc() && r.ptr == q) {
          out = v;
          return true;
        }
      }
      return false;  // beyond 64 bits: the library reads it as a double
    }
    double d = 0;
    auto r = std::from_chars(start, q, d);
    // Out of range either way (overflow is a fault, underflow a tiny number): the library decides.
    if (r.ec != std::errc() || r.ptr != q || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

bool ParseJsonQuick(std::string_view text, Json& out) { return QuickReader(text).document(out); }

void ParseJsonText(std::string_view text, Json& out) {
  if (ParseJsonQuick(text, out)) return;
  // Replaces whatever the failed quick attempt left in `out`. If this throws, that partial tree
  // stays there, so a caller must not use `out` after an exception.
  out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
}

}  // namespace engine

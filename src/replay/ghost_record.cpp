/*
 * Turns a ghost record into bytes and back, and those bytes into Base64 text and back. Encode and
 * AppendSample share WriteSample, so a sample has one layout however it is written, and Decode
 * reads the same offsets. Decode walks the data with one position, checks what is left before each
 * read, passes the name through ValidUtf8 and cuts the samples at the first bad one. The Base64
 * pair works on any bytes and knows nothing of records. No state is kept between calls.
 */
#include "replay/ghost_record.h"

#include <bit>
#include <cstring>
#include <cmath>
#include <limits>

namespace ghostrec {

namespace {

// Low eight bits of `v` truncated toward zero, for any finite v (a plain cast of a huge value
// would be undefined).
std::uint8_t LowByte(float v) {
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(static_cast<double>(v));
  // fmod keeps the sign of `t`, so a negative rest is lifted by 256. 300.7 becomes 300 and then
  // 44; -63.75, which is -90 degrees scaled, becomes -63 and then 193.
  t = std::fmod(t, 256.0);
  if (t < 0) t += 256.0;
  return static_cast<std::uint8_t>(static_cast<int>(t) & 0xFF);
}

// Shifting the value gives low byte first on any host, whatever its own byte order.
void PutU32(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>((v >> 16) & 0xFF));
  out.push_back(static_cast<char>((v >> 24) & 0xFF));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }

// Floats travel as little-endian IEEE 754 singles; on a little-endian host that is a plain copy.
float GetF32(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    float f;
    // Copied rather than read through a float pointer, because a position starts at byte 3 of a
    // sample and need not be aligned.
    std::memcpy(&f, p, 4);
    return f;
  } else {
    return std::bit_cast<float>(GetU32(p));
  }
}

void PutF32(char* p, float f) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &f, 4);
  } else {
    const std::uint32_t v = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
}

// One sample's 18 bytes at `p`.
void WriteSample(char* p, const Sample& s) {
  // Bytes 0 and 1 are the flags, 2 the time, 3 to 14 the position and 15 to 17 the rotation.
  // Decode uses the same offsets, so the two change together.
  p[0] = s.smoke ? 1 : 0;
  p[1] = s.brakeLight ? 1 : 0;
  p[2] = static_cast<char>(s.dt);
  PutF32(p + 3, s.pos[0]);
  PutF32(p + 7, s.pos[1]);
  PutF32(p + 11, s.pos[2]);
  p[15] = static_cast<char>(s.rot[0]);
  p[16] = static_cast<char>(s.rot[1]);
  p[17] = static_cast<char>(s.rot[2]);
}

// Not finite, or farther than any track: NaN fails the comparison, so it counts too.
bool Absurd(float v) { return !(std::fabs(v) <= kMaxCoordinate); }

}  // namespace

// 0.1 s gives 25.6, stored as 25 and read back as about 0.098 s. Times of a second or more wrap:
// 1.1 s gives 281, which is also stored as 25.
std::uint8_t DtByte(float seconds) { return LowByte(seconds * 256.f); }

// 90 degrees gives 63.75, stored as 63 and read back as about 88.9 degrees, so an angle can lose
// up to one step.
std::uint8_t AngleByte(float degrees) { return LowByte(degrees * kDegreesToByte); }

void AppendSample(std::string& out, const Sample& s) {
  const std::size_t at = out.size();
  out.resize(at + kSampleBytes);
  WriteSample(out.data() + at, s);
}

std::string Encode(const Record& r) {
  std::string out;
  // An upper bound: 4 bytes of score, at most 5 of prefix, the name, four 4-byte numbers and the
  // samples. The resize below therefore needs no second allocation.
  out.reserve(4 + 5 + r.name.size() + 16 + r.samples.size() * kSampleBytes);
  PutU32(out, static_cast<std::uint32_t>(r.score));
  std::uint32_t n = static_cast<std::uint32_t>(r.name.size());
  // Each byte carries seven bits, and its top bit says that another follows. A name of 300 bytes
  // gives 0xAC, 0x02; an empty name gives a single 0.
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
  out += r.name;
  PutU32(out, static_cast<std::uint32_t>(r.side));
  PutU32(out, static_cast<std::uint32_t>(r.car));
  PutU32(out, static_cast<std::uint32_t>(r.wheel));
  PutU32(out, static_cast<std::uint32_t>(r.paint));
  const std::size_t at = out.size();
  out.resize(at + r.samples.size() * kSampleBytes);
  // Taken after the resize, which may move the buffer.
  char* p = out.data() + at;
  for (const Sample& s : r.samples) {
    WriteSample(p, s);
    p += kSampleBytes;
  }
  return out;
}

// `at` never passes `size`, so `size - at` cannot wrap. On false `out` may already hold the score
// and the name, so callers must not use it; `error` is set only on false.
bool Decode(const std::uint8_t* data, std::size_t size, Record& out, std::string& error, DecodeInfo* info) {
  out = Record{};
  if (info) *info = DecodeInfo{};
  if (size < 4) {
    error = "truncated header: " + std::to_string(size) + " bytes, the score alone needs 4";
    return false;
  }
  out.score = GetI32(data);
  std::size_t at = 4;

  // Five groups carry 35 bits, so the sum is kept in 64 and checked against int32 afterwards.
  // 0xAC, 0x02 reads as 44 + 2 x 128 = 300.
  std::uint64_t length = 0;
  for (int group = 0;; ++group) {
    if (group == kMaxPrefixBytes) {
      error = "the name's length prefix runs past 5 bytes";
      return false;
    }
    if (at >= size) {
      error = "truncated header: the name's length prefix is cut at byte " + std::to_string(at);
      return false;
    }
    const std::uint8_t b = data[at++];
    length |= static_cast<std::uint64_t>(b & 0x7F) << (7 * group);
    if ((b & 0x80) == 0) break;
  }
  if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    error = "the name's length " + std::to_string(length) + " is past int32";
    return false;
  }
  // Compared with the bytes left instead of adding to `at`, so a huge length cannot overflow the
  // test.
  if (length > size - at) {
    error = "a name of " + std::to_string(length) + " bytes is longer than the " + std::to_string(size - at) +
            " bytes left";
    return false;
  }
  out.name = ValidUtf8(std::string_view(reinterpret_cast<const char*>(data + at), static_cast<std::size_t>(length)));
  // Advances by the length in the data, not by the size of `out.name`: mending can turn one bad
  // byte into three.
  at += static_cast<std::size_t>(length);

  if (size - at < 16) {
    error = "truncated header: side, car, wheel and paint need 16 bytes, " + std::to_string(size - at) + " are left";
    return false;
  }
  const std::int32_t side = GetI32(data + at);
  out.side = side > 1 ? 1 : (side < -1 ? -1 : side);
  out.car = GetI32(data + at + 4);
  out.wheel = GetI32(data + at + 8);
  out.paint = GetI32(data + at + 12);
  at += 16;
  if (info) info->headerBytes = at;

  // The division drops a cut sample: 40 bytes left give 2 samples and 4 trailing bytes. The
  // allocation that follows is thus bounded by the data's real size.
  const std::size_t whole = (size - at) / kSampleBytes;
  out.samples.resize(whole);
  std::string note;
  std::size_t kept = 0;
  for (; kept < whole; ++kept, at += kSampleBytes) {
    const std::uint8_t* p = data + at;
    Sample& s = out.samples[kept];
    s.pos[0] = GetF32(p + 3);
    s.pos[1] = GetF32(p + 7);
    s.pos[2] = GetF32(p + 11);
    // Leaving here skips the loop's step, so `at` stays on the bad sample and it counts as
    // trailing. With 5 whole samples and number 2 bad, 2 are kept and 54 bytes trail.
    if (Absurd(s.pos[0]) | Absurd(s.pos[1]) | Absurd(s.pos[2])) {
      note = "sample " + std::to_string(kept) + " has a position that is not finite or beyond 100 km; the samples end there";
      break;
    }
    s.smoke = p[0] != 0;
    s.brakeLight = p[1] != 0;
    s.dt = p[2];
    s.rot[0] = p[15];
    s.rot[1] = p[16];
    s.rot[2] = p[17];
  }
  // Also drops the partly filled sample at which the loop broke off.
  out.samples.resize(kept);
  if (info) {
    info->trailingBytes = size - at;
    // The reason for a bad position stands; a cut tail is reported only when nothing else was.
    if (note.empty() && info->trailingBytes > 0)
      note = "the last " + std::to_string(info->trailingBytes) + " bytes are an incomplete sample";
    info->note = note;
  }
  return true;
}

// --- UTF-8 ---------------------------------------------------------------------------------------

std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // The allowed range of the second byte depends on the lead, which rules out overlong forms,
    // surrogates and code points past U+10FFFF.
    int need = 0;
    // `need` stays 0 for a byte that can't begin a sequence: a lone continuation byte, 0xC0, 0xC1
    // or 0xF5 and above.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    else if (b == 0xE0) { need = 2; lo = 0xA0; }
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) need = 2;
    else if (b == 0xED) { need = 2; hi = 0x9F; }
    else if (b == 0xF0) { need = 3; lo = 0x90; }
    else if (b >= 0xF1 && b <= 0xF3) need = 3;
    else if (b == 0xF4) { need = 3; hi = 0x8F; }
    std::size_t j = i + 1;
    int got = 0;
    while (got < need && j < n) {
      const std::uint8_t c = p[j];
      const bool ok = got == 0 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      // The byte that does not fit is left for the next round. E2 82 41 gives one replacement and
      // then the letter A.
      if (!ok) break;
      ++got;
      ++j;
    }
    if (need > 0 && got == need) {
      out.append(reinterpret_cast<const char*>(p + i), j - i);
    } else {
      // One replacement for the longest valid beginning of a sequence (or the stray byte).
      out += "\xEF\xBF\xBD";
    }
    i = need > 0 ? j : i + 1;
  }
  return out;
}

// --- Base64 --------------------------------------------------------------------------------------

namespace {
// A character's index is its six-bit value; Sextet is the inverse and must agree with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v'; }
}  // namespace

std::string ToBase64(std::string_view in) {
  std::string out;
  // Rounded up to whole groups of four: 4 bytes in give 8 characters out.
  out.reserve((in.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const std::uint8_t*>(in.data());
  std::size_t i = 0;
  for (; i + 3 <= in.size(); i += 3) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::size_t rest = in.size() - i;
  // The missing low bits are zero: "M" gives "TQ==", and "Ma" below gives "TWE=".
  if (rest == 1) {
    const std::uint32_t v = p[i] << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

// Empty text is valid and gives no bytes. On false `out` may hold the quanta decoded so far.
bool FromBase64(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  int count = 0;    // sextets in the current quantum
  int padding = 0;  // '=' seen
  for (char c : text) {
    if (Space(c)) continue;
    if (c == '=') {
      // Padding only closes a quantum of two or three sextets, and nothing but padding follows.
      if (count + padding < 2) return false;
      ++padding;
      // Refuses "ABC==", which would make five places in one quantum.
      if (count + padding > 4) return false;
      continue;
    }
    if (padding > 0) return false;
    const int v = Sextet(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<char>((acc >> 16) & 0xFF));
      out.push_back(static_cast<char>((acc >> 8) & 0xFF));
      out.push_back(static_cast<char>(acc & 0xFF));
      acc = 0;
      count = 0;
    }
  }
  if (padding > 0) {
    // Refuses padding that stops short, such as "AB=".
    if (count + padding != 4) return false;
  } else if (count != 0) {
    return false;  // standard Base64 comes in whole quanta
  }
  // Two sextets hold 12 bits, of which the low 4 are filler; three hold 18, with 2 of filler.
  // "TQ==" gives 19 x 64 + 16 = 1232, and shifted by 4 that is 77, the letter M.
  if (count == 2) {
    out.push_back(static_cast<char>((acc >> 4) & 0xFF));
  } else if (count == 3) {
    out.push_back(static_cast<char>((acc >> 10) & 0xFF));
    out.push_back(static_cast<char>((acc >> 2) & 0xFF));
  }
  return true;
}

}  // namespace ghostrec

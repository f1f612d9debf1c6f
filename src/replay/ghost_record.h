// The ghost record: one run as it travels between players, as a file in the data folder and as
// Base64 text on the wire. Little-endian: int32 score, the pilot name (UTF-8 byte count in 7-bit
// groups, low group first, then the bytes), int32 side, car, wheel and paint, then 18-byte
// samples to the end of the data. There is no magic, version or checksum, so every client must
// read and write exactly this layout.
//
// Plain data and pure functions over the standard library only: the online service links this
// file alone to check and store submitted ghosts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ghostrec {

inline constexpr std::size_t kSampleBytes = 18;
// Degrees to a rotation byte and back, in single precision as every client computes them.
inline constexpr float kDegreesToByte = 255.f / 360.f;  // 0.70833331
inline constexpr float kByteToDegrees = 360.f / 255.f;  // 1.4117647
// A coordinate beyond this many metres from the origin is no track: the samples end there.
inline constexpr float kMaxCoordinate = 100000.f;
// The longest name prefix a 32-bit length needs.
inline constexpr int kMaxPrefixBytes = 5;

// One timed pose of the car.
struct Sample {
  bool smoke = false;       // at least one wheel made tyre smoke
  bool brakeLight = false;  // the brake lights were lit
  std::uint8_t dt = 0;      // time since the previous sample in 1/256 s; 0 stands for 0.1 s
  float pos[3] = {0, 0, 0};       // m, world position x, y, z
  std::uint8_t rot[3] = {0, 0, 0};  // Euler angles x, y, z, each in steps of 360/255 degrees

  // Seconds since the previous sample (0.1 when `dt` is 0).
  float Dt() const { return dt == 0 ? 0.1f : static_cast<float>(dt) / 256.f; }
  bool operator==(const Sample&) const = default;
};

struct Record {
  std::int32_t score = 0;  // the run's race score
  std::string name;        // pilot name, UTF-8
  std::int32_t side = 0;   // start side for the player who loads it: -1, 0 or 1
  std::int32_t car = 0;    // car id
  std::int32_t wheel = 0;  // wheel set id
  std::int32_t paint = 0;  // paint id
  std::vector<Sample> samples;
  bool operator==(const Record&) const = default;
};

// What a decode saw besides the record.
struct DecodeInfo {
  std::size_t headerBytes = 0;    // bytes before the first sample
  std::size_t trailingBytes = 0;  // bytes after the last sample kept (a cut sample, or samples dropped)
  std::string note;               // why samples were dropped, or empty
};

// Low eight bits of `seconds` x 256 truncated toward zero (1.0 s gives 0, read back as 0.1 s).
std::uint8_t DtByte(float seconds);
// Low eight bits of `degrees` x 255/360 truncated toward zero; 0 for a non-finite angle.
std::uint8_t AngleByte(float degrees);
inline float ByteAngle(std::uint8_t b) { return static_cast<float>(b) * kByteToDegrees; }

// The bytes of `record`: the header, then every sample in order.
std::string Encode(const Record& record);
// Appends one sample's 18 bytes.
void AppendSample(std::string& out, const Sample& s);

// Reads a record, trusting nothing. False, with `error` saying why, for a header that is cut
// short, a name length prefix of more than five groups or past int32, or a name longer than the
// data left. Otherwise the record as it stands, mended: invalid UTF-8 in the name becomes
// U+FFFD, a side outside -1..1 becomes its sign, and the samples end at the first incomplete
// one or at the first with a non-finite position or one beyond kMaxCoordinate.
bool Decode(const std::uint8_t* data, std::size_t size, Record& out, std::string& error,
            DecodeInfo* info = nullptr);
inline bool Decode(std::string_view bytes, Record& out, std::string& error, DecodeInfo* info = nullptr) {
  return Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, error, info);
}

// Standard Base64 (RFC 4648 alphabet, '=' padding).
std::string ToBase64(std::string_view bytes);
// Decodes standard Base64; ASCII whitespace (line breaks of a pasted text) is skipped. False for
// any other character outside the alphabet, misplaced padding or a length that is not whole.
bool FromBase64(std::string_view text, std::string& bytes);

// `text` with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace ghostrec

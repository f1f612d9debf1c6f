// The ghost record against byte vectors written out by hand from the format table, its round
// trips, and every way a record from outside can be wrong.
#include "replay/ghost_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using ghostrec::Decode;
using ghostrec::DecodeInfo;
using ghostrec::Encode;
using ghostrec::Record;
using ghostrec::Sample;

// Takes ints so that values above 0x7F can be written plainly, and appends them one by one so that
// zero bytes do not end the string.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Score 1000, side -1, car 2, wheel 3, paint 4 around `name`'s prefix and bytes.
std::string Header(const std::string& prefixAndName) {
  // Numbers are 32-bit, low byte first: 1000 is 0x3E8, hence E8 03 00 00, and -1 is four FF bytes.
  // The name sits between the score and the other four numbers.
  return Bytes({0xE8, 0x03, 0, 0}) + prefixAndName +
         Bytes({0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
}

// Must hold the same values as the bytes in Header, since the tests compare one with the other.
Record HeaderRecord(const std::string& name) {
  Record r;
  r.score = 1000;
  r.name = name;
  r.side = -1;
  r.car = 2;
  r.wheel = 3;
  r.paint = 4;
  return r;
}

TEST(GhostRecord, HeadersAreWrittenByteForByte) {
  struct Case {
    const char* what;
    std::string name;
    std::string prefix;
  } cases[] = {
      {"empty name", "", Bytes({0})},
      {"short name", "Ann", Bytes({3})},
      {"127 bytes: one group", std::string(127, 'x'), Bytes({0x7F})},
      {"128 bytes: two groups, low first", std::string(128, 'x'), Bytes({0x80, 0x01})},
      {"multi-byte name counts bytes", "Zo\xC3\xAB", Bytes({4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string want = Header(c.prefix + c.name);
    // Each case is checked in both directions against the hand-written bytes, so an encoder and
    // decoder that share a mistake cannot agree their way past it.
    EXPECT_EQ(Encode(HeaderRecord(c.name)), want);
    Record back;
    DecodeInfo info;
    std::string error;
    ASSERT_TRUE(Decode(want, back, error, &info)) << error;
    EXPECT_EQ(back, HeaderRecord(c.name));
    EXPECT_EQ(info.headerBytes, want.size());
    EXPECT_EQ(info.trailingBytes, 0u);
    EXPECT_TRUE(back.samples.empty());
  }
}

TEST(GhostRecord, SamplesAreWrittenByteForByte) {
  Record r = HeaderRecord("");
  Sample s;
  s.smoke = true;
  s.dt = ghostrec::DtByte(0.1f);  // 25.6 -> 25
  s.pos[0] = 1.5f;
  s.pos[1] = -2.f;
  s.pos[2] = 100.f;
  s.rot[0] = ghostrec::AngleByte(24.f);
  s.rot[1] = ghostrec::AngleByte(90.f);
  s.rot[2] = ghostrec::AngleByte(359.f);
  r.samples = {s};
  // A sample is 18 bytes: smoke, brake light, interval, three little-endian floats, three angle
  // bytes. 1.5 is 0x3FC00000, so it is stored as 00 00 C0 3F.
  const std::string want = Header(Bytes({0})) + Bytes({1, 0, 0x19, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0xC8, 0x42,
                                                      17, 63, 254});
  EXPECT_EQ(Encode(r), want);
  Record back;
  std::string error;
  ASSERT_TRUE(Decode(want, back, error));
  EXPECT_EQ(back, r);
}

TEST(GhostRecord, AnglesAndIntervalsQuantiseAsEveryClientDoes) {
  struct Angle {
    float degrees;
    int byte;
    float back;  // degrees read from the byte
  } angles[] = {{0.f, 0, 0.f}, {24.f, 17, 24.f}, {90.f, 63, 88.94f}, {359.f, 254, 358.59f}, {1.3f, 0, 0.f},
                {-10.f, 249, 351.53f}, {std::numeric_limits<float>::quiet_NaN(), 0, 0.f}};
  for (const Angle& a : angles) {
    SCOPED_TRACE(a.degrees);
    EXPECT_EQ(ghostrec::AngleByte(a.degrees), a.byte);
    EXPECT_NEAR(ghostrec::ByteAngle(static_cast<std::uint8_t>(a.byte)), a.back, 0.01f);
  }
  struct Interval {
    float seconds;
    int byte;
    float back;
  } intervals[] = {{0.f, 0, 0.1f}, {0.1f, 25, 25 / 256.f}, {0.5f, 128, 0.5f}, {1.f, 0, 0.1f} /* a 1 s hitch */,
                   {1.5f, 128, 0.5f}, {1e30f, 0, 0.1f}};
  for (const Interval& i : intervals) {
    SCOPED_TRACE(i.seconds);
    Sample s;
    s.dt = ghostrec::DtByte(i.seconds);
    EXPECT_EQ(s.dt, i.byte);
    EXPECT_FLOAT_EQ(s.Dt(), i.back);
  }
}

TEST(GhostRecord, MalformedHeadersAreNoRecord) {
  const std::string score = Bytes({1, 0, 0, 0});
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // a part of the error
  } cases[] = {
      {"nothing", "", "truncated header"},
      {"three bytes", Bytes({1, 2, 3}), "truncated header"},
      {"prefix cut", score + Bytes({0x80}), "truncated header"},
      {"six prefix groups", score + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), "past 5 bytes"},
      {"length 2^31", score + Bytes({0x80, 0x80, 0x80, 0x80, 0x08}), "past int32"},
      {"length 2^32-1", score + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "past int32"},
      {"length 2^31-1, nothing behind", score + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07}), "longer than"},
      {"name longer than the data", score + Bytes({5, 'a', 'b'}), "longer than"},
      {"side cut", score + Bytes({0, 1, 0, 0, 0, 2, 0}), "truncated header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record r;
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, r, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(GhostRecord, DecodingMendsWhatItCanAndCutsTheRest) {
  // Encode writes the side as it stands, so out-of-range values reach the decoder, which is the
  // one to mend them.
  auto withSide = [](int side) {
    Record r = HeaderRecord("");
    r.side = side;
    return Encode(r);
  };
  struct SideCase {
    int stored, read;
  } sides[] = {{-1, -1}, {0, 0}, {1, 1}, {5, 1}, {-7, -1}, {std::numeric_limits<int>::min(), -1}};
  for (const SideCase& c : sides) {
    Record r;
    std::string error;
    ASSERT_TRUE(Decode(withSide(c.stored), r, error));
    EXPECT_EQ(r.side, c.read) << c.stored;
  }

  struct NameCase {
    // The literals are split after FF because a hex escape takes in every hex digit that follows,
    // and "b" is one. EF BF BD is the UTF-8 replacement character.
    std::string stored, read;
  } names[] = {{"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
               {"\xE2\x82", "\xEF\xBF\xBD"},  // a cut sequence is one replacement
               {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // no overlong forms
               {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // no surrogates
               {"\xF0\x9F\x8F\x81 ok", "\xF0\x9F\x8F\x81 ok"}};
  for (const NameCase& c : names) {
    Record r;
    std::string error;
    ASSERT_TRUE(Decode(Encode(HeaderRecord(c.stored)), r, error));
    EXPECT_EQ(r.name, c.read);
  }

  // Samples end at the first position that is not finite or beyond 100 km.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct PosCase {
    float bad;
    // The limit itself is still allowed, so 100000 keeps all three samples and 100001 does not.
    size_t kept;
  } positions[] = {{100000.f, 3}, {-100000.f, 3}, {100001.f, 1}, {-2e5f, 1}, {nan, 1}, {inf, 1}, {-inf, 1}};
  for (const PosCase& c : positions) {
    SCOPED_TRACE(c.bad);
    Record r = HeaderRecord("");
    r.samples.resize(3);
    // Only the middle sample is bad, yet the good one after it goes too: one is kept and 2 x 18 =
    // 36 bytes are reported as trailing. A note is left only when something was cut.
    r.samples[1].pos[2] = c.bad;
    Record back;
    DecodeInfo info;
    std::string error;
    const std::string bytes = Encode(r);
    ASSERT_TRUE(Decode(bytes, back, error, &info));
    EXPECT_EQ(back.samples.size(), c.kept);
    EXPECT_EQ(info.trailingBytes, (3 - c.kept) * ghostrec::kSampleBytes);
    EXPECT_EQ(info.note.empty(), c.kept == 3);
  }

  // A cut last sample: the complete ones load.
  Record r = HeaderRecord("");
  r.samples.resize(2);
  // Two samples take 36 bytes; without the last 5, one whole sample and 13 bytes of the second
  // remain.
  const std::string cut = Encode(r).substr(0, Encode(r).size() - 5);
  Record back;
  DecodeInfo info;
  std::string error;
  ASSERT_TRUE(Decode(cut, back, error, &info));
  EXPECT_EQ(back.samples.size(), 1u);
  EXPECT_EQ(info.trailingBytes, 13u);
}

TEST(GhostRecord, Base64IsStandardAndStrict) {
  struct Vec {
    std::string bytes, text;
  } vecs[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
              {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {Bytes({0xFB, 0xFF, 0xBF}), "+/+/"}};
  for (const Vec& v : vecs) {
    EXPECT_EQ(ghostrec::ToBase64(v.bytes), v.text);
    std::string back;
    ASSERT_TRUE(ghostrec::FromBase64(v.text, back)) << v.text;
    EXPECT_EQ(back, v.bytes);
  }
  std::string back;
  EXPECT_TRUE(ghostrec::FromBase64("Zm9v\r\nYmFy\n", back));  // a pasted text's line breaks
  EXPECT_EQ(back, "foobar");
  // Refused are wrong lengths, too much padding, padding at the front, anything after padding, a
  // character outside the alphabet, and the URL-safe "-" and "_".
  for (const char* bad : {"Zg=", "Z===", "Zm9", "Zm9v!", "Zg==Zg==", "=Zg=", "Zm-_", "Zg=a"}) {
    EXPECT_FALSE(ghostrec::FromBase64(bad, back)) << bad;
  }
}

TEST(GhostRecord, EveryFieldSurvivesARoundTrip) {
  Record r;
  r.score = std::numeric_limits<std::int32_t>::min();
  // 300 letters and a three-byte character make 303 bytes, which needs a two-byte length prefix.
  r.name = std::string(300, 'n') + "\xE2\x82\xAC";
  r.side = 1;
  r.car = std::numeric_limits<std::int32_t>::max();
  r.wheel = -3;
  r.paint = 70000;
  for (int i = 0; i < 50; ++i) {
    Sample s;
    s.smoke = i % 2;
    s.brakeLight = i % 3 == 0;
    s.dt = static_cast<std::uint8_t>(i * 5);
    // Just inside the 100 km limit, so no sample may be cut.
    s.pos[0] = -99999.99f + static_cast<float>(i);
    s.pos[1] = 1e-38f * static_cast<float>(i);
    // Minus zero compares equal to zero, so comparing the records cannot show a lost sign; signbit
    // checks it further down.
    s.pos[2] = -0.f;
    s.rot[0] = static_cast<std::uint8_t>(i);
    s.rot[1] = static_cast<std::uint8_t>(255 - i);
    s.rot[2] = static_cast<std::uint8_t>(i * 7);
    r.samples.push_back(s);
  }
  const std::string bytes = Encode(r);
  // Four bytes of score, two of length prefix, the name, then side, car, wheel and paint at four
  // bytes each, then the samples.
  EXPECT_EQ(bytes.size(), 4 + 2 + r.name.size() + 16 + 50 * ghostrec::kSampleBytes);
  Record back;
  std::string error;
  ASSERT_TRUE(Decode(bytes, back, error));
  EXPECT_EQ(back, r);
  EXPECT_TRUE(std::signbit(back.samples[0].pos[2]));
  EXPECT_EQ(Encode(back), bytes);
  std::string text;
  ASSERT_TRUE(ghostrec::FromBase64(ghostrec::ToBase64(bytes), text));
  EXPECT_EQ(text, bytes);
}

}  // namespace

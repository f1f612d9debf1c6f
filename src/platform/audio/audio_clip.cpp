/*
 * Turns WAV bytes into 16-bit clips and shares them by name through one process-wide cache. Find
 * resolves a name to a file, LoadFile reads its bytes, DecodeWav walks the chunks and converts the
 * samples, and Create builds the clip. Failures travel upwards as text in `error`; Find logs them
 * and returns null without caching anything, so a later call tries the disk again.
 */
#include "platform/audio/audio_clip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/scene/resources.h"

namespace engine {

// A channel count other than 2 becomes mono and a non-positive frequency becomes 44100, so later
// divisions by either never meet zero.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<int16_t> samples, int channels,
                                             int frequency) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->channels = channels == 2 ? 2 : 1;
  c->frequency = frequency > 0 ? frequency : 44100;
  c->samples = std::move(samples);
  return c;
}

namespace {
// The top byte is widened before its shift, because a byte of 128 or more shifted by 24 would not
// fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Chunks may come in either order, since the checks wait until the walk is over; a repeated chunk
// replaces the earlier one.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(const std::vector<uint8_t>& b, const std::string& name,
                                                std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Needing 8 bytes for the chunk header also keeps `body` within the buffer, so the subtraction
  // below cannot wrap.
  while (pos + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + pos;
    size_t size = U32(chunk + 4);
    size_t body = pos + 8;
    if (size > b.size() - body) size = b.size() - body;  // a truncated last chunk: take what is there
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = U16(b.data() + body);
      channels = U16(b.data() + body + 2);
      rate = static_cast<int>(U32(b.data() + body + 4));
      bits = U16(b.data() + body + 14);
      if (format == 0xFFFE && size >= 26) format = U16(b.data() + body + 24);  // WAVE_FORMAT_EXTENSIBLE
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = size;
    }
    // A 5-byte chunk whose body starts at 20 puts the next header at 26, not 25.
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!format) {
    error = "no fmt chunk";
    return nullptr;
  }
  if (!data) {
    error = "no data chunk";
    return nullptr;
  }
  if (channels != 1 && channels != 2) {
    error = "unsupported channel count " + std::to_string(channels);
    return nullptr;
  }
  // A stored rate above the int range turns negative in the cast and is refused here too.
  if (rate <= 0 || rate > 384000) {
    error = "bad sample rate " + std::to_string(rate);
    return nullptr;
  }
  std::vector<int16_t> out;
  if (format == 1 && bits == 16) {
    out.resize(dataSize / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(U16(data + 2 * i));
  } else if (format == 1 && bits == 8) {
    out.resize(dataSize);
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>((data[i] - 128) << 8);
  } else if (format == 3 && bits == 32) {
    out.resize(dataSize / 4);
    for (size_t i = 0; i < out.size(); ++i) {
      uint32_t u = U32(data + 4 * i);
      float f;
      std::memcpy(&f, &u, 4);
      // Float samples may exceed full scale; unclamped, they would overflow the 16-bit cast.
      f = f < -1 ? -1 : (f > 1 ? 1 : f);
      out[i] = static_cast<int16_t>(f * 32767.f);
    }
  } else {
    error = "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
    return nullptr;
  }
  // Keeps whole frames only: 7 stereo samples become 6.
  out.resize(out.size() - out.size() % channels);
  return Create(name, std::move(out), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string name = std::filesystem::path(path).stem().string();
  auto clip = DecodeWav(bytes, name, error);
  if (!clip) error = path + ": " + error;
  return clip;
}

namespace {
std::unordered_map<std::string, std::shared_ptr<AudioClip>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<AudioClip>> c;
  return c;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Find(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  std::string file = Resources::FindFile(name, {".wav"});
  // With an error code the file checks report false on failure instead of throwing.
  std::error_code ec;
  if (file.empty()) {
    std::string p = Resources::ContentRoot() + "/audio/" + name;
    if (std::filesystem::is_regular_file(p + ".wav", ec))
      file = p + ".wav";
    else if (std::filesystem::is_regular_file(p, ec))
      file = p;
    else if (std::filesystem::is_regular_file(name, ec))
      file = name;
  }
  if (file.empty()) {
    Log::ErrorOnce("clip:" + name, "AudioClip \"" + name + "\": no such sound under " + Resources::ContentRoot());
    return nullptr;
  }
  std::string error;
  auto clip = LoadFile(file, error);
  if (!clip) {
    Log::ErrorOnce("clip:" + name, "AudioClip \"" + name + "\": " + error);
    return nullptr;
  }
  // Replaces the file stem set by LoadFile: "Sounds/Click" would otherwise be called "Click", and
  // scene files and the sound log would carry a name that Find may not resolve.
  clip->name = name;
  c[name] = clip;
  return clip;
}

void AudioClip::ClearCache() { cache().clear(); }

// A use count of 1 means the cache is the sole holder. Mixer voices hold their clip as well, so a
// sound still playing stays cached.
void AudioClip::PurgeUnused() {
  auto& c = cache();
  for (auto it = c.begin(); it != c.end();)
    it = it->second.use_count() == 1 ? c.erase(it) : std::next(it);
}

}  // namespace engine

// Sounds: 16-bit PCM clips (mono or stereo) decoded from WAV files in
// content/audio/ or the resources folder, shared by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  std::string name;
  int channels = 1;        // 1 or 2
  int frequency = 44100;   // Hz, frames per second
  std::vector<int16_t> samples;  // interleaved by channel

  int frameCount() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  float length() const { return frequency > 0 ? static_cast<float>(frameCount()) / frequency : 0.f; }  // s

  // A clip from samples made in code (tests, generated tones).
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> samples, int channels,
                                           int frequency);
  // Decodes a RIFF/WAVE file's bytes: PCM 8 or 16 bit, or 32-bit float,
  // mono or stereo. Null with `error` set on anything else.
  static std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name,
                                              std::string& error);
  static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
  // By resource name: content/resources/<name>.wav, else content/audio/<name>.wav,
  // else `name` as a file path. Loaded once and shared; null (logged once) when missing.
  static std::shared_ptr<AudioClip> Find(const std::string& name);
  static void ClearCache();
  static void PurgeUnused();  // forgets cached clips nothing else holds
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine

// The software mixer: voices playing clips at a volume and a pitch (the
// pitch resamples: 2 plays twice as fast and an octave up), looped or once,
// summed into interleaved stereo float frames at the output rate and scaled
// by the master volume. Pure C++ and single-threaded: the main loop pulls
// frames from it once per frame (the window backend hands them to the sound
// device; headless runs only advance the voices).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace engine {

struct VoiceId {
  uint32_t value = 0;  // 0 = none
  explicit operator bool() const { return value != 0; }
  bool operator==(const VoiceId&) const = default;
};

class Mixer {
 public:
  static constexpr int kChannels = 2;  // output is always stereo
  explicit Mixer(int outputRate = 48000, int maxVoices = 64);

  int outputRate() const { return rate_; }
  float masterVolume = 1;  // 0..1
  bool paused = false;     // mixes silence and holds every voice

  // Starts `clip` at `startSeconds` into it. When all voices are busy the
  // oldest one-shot (else the oldest voice) makes room.
  VoiceId Play(const AudioClipPtr& clip, float volume, float pitch, bool loop, bool oneShot = false,
               double startSeconds = 0);
  void Stop(VoiceId v);
  void StopAll();
  bool IsPlaying(VoiceId v) const;  // false once a clip played out or was stopped
  void SetVolume(VoiceId v, float volume);
  void SetPitch(VoiceId v, float pitch);
  void SetLoop(VoiceId v, bool loop);
  void SetPaused(VoiceId v, bool paused);
  // Seconds into the clip, and seeking there.
  double Position(VoiceId v) const;
  void Seek(VoiceId v, double seconds);
  int activeVoices() const;

  // Adds `frames` stereo frames of every voice into `out` (which the caller
  // has cleared), advancing them; then clamps to -1..1.
  void Mix(float* out, int frames);
  // Advances every voice by `frames` without producing sound.
  void Advance(int frames);

 private:
  struct Voice {
    AudioClipPtr clip;
    double position = 0;  // clip frames
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    bool active = false;
    uint32_t generation = 1;
    uint64_t started = 0;  // order of starting, to pick a voice to steal
  };
  Voice* find(VoiceId v);
  const Voice* find(VoiceId v) const;
  // Moves a voice on by `frames` output frames; false when it ended.
  bool step(Voice& v, int frames);
  std::vector<Voice> voices_;
  int rate_;
  uint64_t startCounter_ = 0;
};

}  // namespace engine

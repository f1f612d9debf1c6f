/*
 * Plays sounds from a fixed table of voices, each with a fractional position counted in clip
 * frames. Play claims a slot and returns an id that stops matching once the voice ends or its slot
 * is reused, so calls with an old id do nothing. Mix adds the voices to an interleaved stereo
 * buffer, while Advance moves them silently; both change positions, so a stretch of time must go
 * through one of them, not both.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Voice ids pack the slot (low 16 bits) and its generation (high 16 bits).
uint32_t Pack(size_t slot, uint32_t gen) { return (gen << 16) | static_cast<uint32_t>(slot + 1); }
}  // namespace

// At most 1024 voices keeps the slot number within the low 16 bits of an id.
Mixer::Mixer(int outputRate, int maxVoices)
    : voices_(static_cast<size_t>(std::clamp(maxVoices, 1, 1024))), rate_(outputRate > 0 ? outputRate : 48000) {}

// The slot is stored plus one, so a packed id is never 0: slot 2 of generation 1 is 0x10003.
Mixer::Voice* Mixer::find(VoiceId id) {
  if (!id) return nullptr;
  size_t slot = (id.value & 0xFFFF) - 1;
  if (slot >= voices_.size()) return nullptr;
  Voice& v = voices_[slot];
  return v.active && (v.generation & 0xFFFF) == (id.value >> 16) ? &v : nullptr;
}
const Mixer::Voice* Mixer::find(VoiceId id) const { return const_cast<Mixer*>(this)->find(id); }

// Refusing null and empty clips here lets the other methods use an active voice's clip without
// checking it.
VoiceId Mixer::Play(const AudioClipPtr& clip, float volume, float pitch, bool loop, bool oneShot,
                    double startSeconds) {
  if (!clip || clip->frameCount() == 0) return {};
  size_t slot = voices_.size();
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i].active) {
      slot = i;
      break;
    }
  if (slot == voices_.size()) {
    // Steal: the oldest one-shot, else the oldest of all.
    uint64_t best = UINT64_MAX;
    for (size_t i = 0; i < voices_.size(); ++i) {
      // The 2^62 offset ranks each one-shot before all other voices: a one-shot started 90th is
      // taken before a loop started 3rd.
      uint64_t key = voices_[i].started + (voices_[i].oneShot ? 0 : (1ull << 62));
      if (key < best) {
        best = key;
        slot = i;
      }
    }
  }
  Voice& v = voices_[slot];
  // Generations run from 1 to 65535 and then back to 1. The value must be read before the voice is
  // reset below.
  uint32_t gen = ((v.generation + 1) & 0xFFFF) ? (v.generation + 1) & 0xFFFF : 1;
  v = Voice{};
  v.generation = gen;
  v.clip = clip;
  v.volume = std::clamp(volume, 0.f, 1.f);
  v.pitch = std::max(0.f, pitch);
  v.loop = loop;
  v.oneShot = oneShot;
  v.active = true;
  v.started = ++startCounter_;
  // A start beyond the end is held at the clip's length, where the next step ends the voice or
  // wraps a loop.
  v.position = std::clamp(startSeconds * clip->frequency, 0.0, static_cast<double>(clip->frameCount()));
  return VoiceId{Pack(slot, gen)};
}

// Releasing the clip lets the clip cache drop it when nothing else holds it.
void Mixer::Stop(VoiceId id) {
  if (Voice* v = find(id)) {
    v->active = false;
    v->clip.reset();
  }
}

void Mixer::StopAll() {
  for (Voice& v : voices_) {
    v.active = false;
    v.clip.reset();
  }
}

// Paused voices count as playing, since they keep their slot.
bool Mixer::IsPlaying(VoiceId id) const { return find(id) != nullptr; }
void Mixer::SetVolume(VoiceId id, float volume) {
  if (Voice* v = find(id)) v->volume = std::clamp(volume, 0.f, 1.f);
}
void Mixer::SetPitch(VoiceId id, float pitch) {
  if (Voice* v = find(id)) v->pitch = std::max(0.f, pitch);
}
void Mixer::SetLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->loop = loop;
}
void Mixer::SetPaused(VoiceId id, bool p) {
  if (Voice* v = find(id)) v->paused = p;
}
// Seconds within the clip, whatever the pitch: frame 22050 of a 44100 Hz clip is 0.5.
double Mixer::Position(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->position / v->clip->frequency : 0.0;
}
void Mixer::Seek(VoiceId id, double seconds) {
  if (Voice* v = find(id))
    v->position = std::clamp(seconds * v->clip->frequency, 0.0, static_cast<double>(v->clip->frameCount()));
}

int Mixer::activeVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.active;
  return n;
}

bool Mixer::step(Voice& v, int frames) {
  double len = v.clip->frameCount();
  // Converts output frames to clip frames: 480 at 48000 Hz move a 44100 Hz clip by 441 at pitch 1.
  v.position += frames * static_cast<double>(v.pitch) * v.clip->frequency / rate_;
  if (v.position < len) return true;
  if (v.loop && len > 0) {
    // One step can pass several loops, so the remainder is taken: position 250 in a 100-frame clip
    // becomes 50.
    v.position = std::fmod(v.position, len);
    return true;
  }
  v.active = false;
  v.clip.reset();
  return false;
}

void Mixer::Advance(int frames) {
  if (paused || frames <= 0) return;
  for (Voice& v : voices_)
    if (v.active && !v.paused) step(v, frames);
}

// Adds to what `out` already holds, so the caller must supply a buffer that is zeroed or meant to
// be blended. While paused it returns without touching it.
void Mixer::Mix(float* out, int frames) {
  if (paused || frames <= 0) return;
  const float master = std::clamp(masterVolume, 0.f, 1.f);
  for (Voice& v : voices_) {
    if (!v.active || v.paused) continue;
    const AudioClip& c = *v.clip;
    const int16_t* s = c.samples.data();
    const int ch = c.channels;
    const int64_t len = c.frameCount();
    const double inc = static_cast<double>(v.pitch) * c.frequency / rate_;
    const float gain = v.volume * master / 32768.f;
    double pos = v.position;
    for (int i = 0; i < frames; ++i) {
      if (pos >= len) {
        if (!v.loop) break;
        pos = std::fmod(pos, static_cast<double>(len));
      }
      int64_t i0 = static_cast<int64_t>(pos);
      int64_t i1 = i0 + 1;
      // The last frame has no successor: a loop blends into frame 0 to hide the seam, and a single
      // play repeats the last frame.
      if (i1 >= len) i1 = v.loop ? 0 : i0;
      float t = static_cast<float>(pos - static_cast<double>(i0));
      // Linear interpolation between neighbouring frames: cheap and good
      // enough for engine and effect sounds.
      float l = s[i0 * ch] + (s[i1 * ch] - s[i0 * ch]) * t;
      float r = ch == 2 ? s[i0 * ch + 1] + (s[i1 * ch + 1] - s[i0 * ch + 1]) * t : l;
      out[2 * i] += l * gain;
      out[2 * i + 1] += r * gain;
      pos += inc;
    }
    v.position = pos;
    // Ends or wraps the voice as step does, so clips finish alike with or without a device. The
    // clip is released last because `c` and `s` point into it.
    if (pos >= len) {
      if (v.loop && len > 0)
        v.position = std::fmod(pos, static_cast<double>(len));
      else {
        v.active = false;
        v.clip.reset();
      }
    }
  }
  // Clamped after all voices are summed: two at 0.7 give 1.4, cut to 1, while opposite signs can
  // still cancel.
  for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace engine

// Sound components. An AudioSource plays its clip (looped or once) and any
// number of one-shots; the AudioListener holds the master volume and the
// global pause. Sound is not positioned: every source plays at its volume.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/component.h"

namespace engine {

template <class T>
class Describer;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  float pitch = 1;      // playback speed, 1 = as recorded (0..3)
  float volume = 1;     // 0..1
  bool playOnAwake = true;
  bool mute = false;

  void Play();
  void Stop();    // also ends this source's one-shots
  void Pause();
  void UnPause();
  // Plays `clip` once beside the main clip, at volume x volumeScale.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);
  bool isPlaying() const;
  // Seconds into the main clip; setting seeks.
  float time() const;
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;
  ~AudioSource() override;
  static void describe(Describer<AudioSource>& d);

 private:
  void sync();
  VoiceId voice_;
  std::vector<VoiceId> oneShots_;
  std::vector<float> oneShotScale_;
  bool paused_ = false;
};

class AudioListener : public Component {
 public:
  static inline float volume = 1;     // master volume 0..1
  static inline bool pause = false;   // holds every sound
  static void describe(Describer<AudioListener>& d) {}
};

// One record per start of a sound, for tests and diagnostics.
struct AudioLogEntry {
  std::string clip;
  std::string source;  // object path of the source
  float volume = 1;    // the source's volume (x the one-shot's scale), before the master volume
  float pitch = 1;
  double time = 0;     // s of game time
  bool oneShot = false;
  bool loop = false;
};

class AudioLog {
 public:
  static const std::vector<AudioLogEntry>& entries();
  static void Add(AudioLogEntry e);  // keeps the last 4096
  static void Clear();
  // How many entries name `clip`.
  static int Count(const std::string& clip);
};

// Where mixed sound goes: the window backend's sound device. Without one
// the voices only advance with real time.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Called once per frame with the frame's real time; pulls what the device needs.
  virtual void Pump(Mixer& mixer, double realDeltaSeconds) = 0;
};

class AudioSystem {
 public:
  static Mixer& mixer();
  static void SetOutput(AudioOutput* out) { output_ = out; }
  static AudioOutput* output() { return output_; }
  // Applies the listener's volume and pause, then feeds the output or
  // advances the voices. The engine runs it at the end of every frame.
  static void Update(double realDeltaSeconds);
  // Silences everything and forgets the log (tests, shutdown).
  static void Reset();

 private:
  static inline AudioOutput* output_ = nullptr;
};

// Registers AudioSource and AudioListener and installs AudioSystem::Update
// at the end of the frame (once per process).
void RegisterAudioTypes();

}  // namespace engine

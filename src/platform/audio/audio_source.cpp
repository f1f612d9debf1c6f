/*
 * Connects sound components to the one shared mixer. An AudioSource keeps voice ids rather than
 * sounds: Play and PlayOneShot start voices and log each request, and sync copies the public
 * fields to those voices once a frame. The mixer may end or reuse a voice at any moment, which
 * needs no notice here because it ignores outdated ids. RegisterAudioTypes hooks
 * AudioSystem::Update to the end of the frame, where the voices move on.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_codecs.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"

namespace engine {

// --- clips in scene files ------------------------------------------------------------

void Codec<std::shared_ptr<AudioClip>>::read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx) {
  // Null clears the field and an unknown name leaves it null with an error, while a value of
  // another type reports an error and keeps the old clip.
  if (j.is_null()) {
    v = nullptr;
  } else if (j.is_string()) {
    v = AudioClip::Find(j.get<std::string>());
    if (!v) ctx.error("no sound \"" + j.get<std::string>() + "\"");
  } else {
    ctx.error("expected a sound name");
  }
}

void Codec<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& v, Json& out) {
  if (v)
    out = v->name;
  else
    out = nullptr;
}

// --- AudioSource ---------------------------------------------------------------------

namespace {
// Muting sets the volume to 0 instead of stopping the voice, so the clip runs on and is heard
// further along once unmuted.
float Effective(float volume, bool mute) { return mute ? 0.f : std::clamp(volume, 0.f, 1.f); }
float ClampPitch(float p) { return std::clamp(p, 0.f, 3.f); }
}  // namespace

void AudioSource::OnEnable() {
  if (playOnAwake && clip && !isPlaying()) Play();
}

void AudioSource::OnDisable() {
  // A disabled source falls silent; its clip starts afresh when played again.
  Stop();
}

void AudioSource::OnDestroy() { Stop(); }

// Repeats the stop for a source that goes away without OnDestroy; a second Stop finds no ids left
// and changes nothing.
AudioSource::~AudioSource() { Stop(); }

// Restarts the main clip from its beginning and lifts a pause, but leaves running one-shots alone.
// Without a clip it only ends the old voice.
void AudioSource::Play() {
  Mixer& m = AudioSystem::mixer();
  m.Stop(voice_);
  voice_ = {};
  paused_ = false;
  if (!clip) return;
  voice_ = m.Play(clip, Effective(volume, mute), ClampPitch(pitch), loop);
  // Logs the raw volume field, so a muted source still shows its set volume, and a clip without
  // frames is logged although it gets no voice.
  AudioLog::Add({clip->name, gameObject() ? gameObject()->path() : std::string(), volume, pitch, Time::time, false,
                 loop});
}

void AudioSource::Stop() {
  Mixer& m = AudioSystem::mixer();
  m.Stop(voice_);
  voice_ = {};
  for (VoiceId v : oneShots_) m.Stop(v);
  oneShots_.clear();
  oneShotScale_.clear();
  paused_ = false;
}

// Syncs at once rather than at the next LateUpdate. Only the main voice is held; one-shots play
// on.
void AudioSource::Pause() {
  paused_ = true;
  sync();
}

void AudioSource::UnPause() {
  paused_ = false;
  sync();
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
  if (!c) return;
  Mixer& m = AudioSystem::mixer();
  // Forget finished one-shots first so the list stays as short as what plays.
  for (size_t i = 0; i < oneShots_.size();) {
    // The two lists run in parallel, so both lose the same index; `i` stays put because the next
    // entry has moved into its place.
    if (!m.IsPlaying(oneShots_[i])) {
      oneShots_.erase(oneShots_.begin() + static_cast<long>(i));
      oneShotScale_.erase(oneShotScale_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // The scale has no upper limit, only the product is clamped: volume 0.5 with scale 3 plays at 1.
  // Keeping the scale lets sync work out 0.6 if the volume later drops to 0.2.
  float scale = std::max(0.f, volumeScale);
  VoiceId v = m.Play(c, Effective(volume * scale, mute), ClampPitch(pitch), false, true);
  if (v) {
    oneShots_.push_back(v);
    oneShotScale_.push_back(scale);
  }
  AudioLog::Add({c->name, gameObject() ? gameObject()->path() : std::string(), volume * scale, pitch, Time::time,
                 true, false});
}

// A paused source reports false though it keeps its voice; the listener's global pause does not
// affect the answer.
bool AudioSource::isPlaying() const { return !paused_ && AudioSystem::mixer().IsPlaying(voice_); }

float AudioSource::time() const { return static_cast<float>(AudioSystem::mixer().Position(voice_)); }

void AudioSource::SetTime(float seconds) { AudioSystem::mixer().Seek(voice_, seconds); }

// Pushes volume, pitch, loop and pause but not `clip`: a newly assigned clip is heard from the
// next Play.
void AudioSource::sync() {
  Mixer& m = AudioSystem::mixer();
  if (voice_) {
    m.SetVolume(voice_, Effective(volume, mute));
    m.SetPitch(voice_, ClampPitch(pitch));
    m.SetLoop(voice_, loop);
    m.SetPaused(voice_, paused_);
  }
  for (size_t i = 0; i < oneShots_.size(); ++i) {
    m.SetVolume(oneShots_[i], Effective(volume * oneShotScale_[i], mute));
    m.SetPitch(oneShots_[i], ClampPitch(pitch));
  }
}

// Fields are plain members game code writes at any time; they reach the
// playing voices once per frame.
void AudioSource::LateUpdate() { sync(); }

void AudioSource::describe(Describer<AudioSource>& d) {
  d.field("clip", &AudioSource::clip, "sound name")
      .field("loop", &AudioSource::loop)
      .field("pitch", &AudioSource::pitch, "speed, 1 = as recorded")
      .field("volume", &AudioSource::volume, "0..1")
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute);
  d.method("Play", &AudioSource::Play).method("Stop", &AudioSource::Stop).method("Pause", &AudioSource::Pause);
}

// --- AudioLog --------------------------------------------------------------------------

namespace {
std::vector<AudioLogEntry>& logEntries() {
  static std::vector<AudioLogEntry> e;
  return e;
}
constexpr size_t kLogCap = 4096;
}  // namespace

const std::vector<AudioLogEntry>& AudioLog::entries() { return logEntries(); }

void AudioLog::Add(AudioLogEntry e) {
  auto& v = logEntries();
  // Drops the oldest 1024 entries in one go, so the costly shift of the rest comes once per 1024
  // additions instead of on each one.
  if (v.size() >= kLogCap) v.erase(v.begin(), v.begin() + kLogCap / 4);
  v.push_back(std::move(e));
}

void AudioLog::Clear() { logEntries().clear(); }

int AudioLog::Count(const std::string& clip) {
  int n = 0;
  for (auto& e : logEntries()) n += e.clip == clip;
  return n;
}

// --- AudioSystem -----------------------------------------------------------------------

Mixer& AudioSystem::mixer() {
  // Never freed: sources may stop their voices while the process exits.
  static Mixer* m = new Mixer(48000, 64);
  return *m;
}

void AudioSystem::Update(double dt) {
  Mixer& m = mixer();
  m.masterVolume = std::clamp(AudioListener::volume, 0.f, 1.f);
  m.paused = AudioListener::pause;
  // Without an output the voices still have to move on, or clips would never end. The 0.5 rounds
  // to the nearest frame: 0.0167 s at 48000 Hz is 801.6, so 802 frames.
  if (output_)
    output_->Pump(m, dt);
  else
    m.Advance(static_cast<int>(dt * m.outputRate() + 0.5));
}

// Sources may keep their old voice ids, which no longer match anything. The output and the clip
// cache stay as they are.
void AudioSystem::Reset() {
  mixer().StopAll();
  AudioLog::Clear();
  AudioListener::volume = 1;
  AudioListener::pause = false;
}

void RegisterAudioTypes() {
  RegisterComponent<AudioSource>("AudioSource");
  RegisterComponent<AudioListener>("AudioListener");
  // Guards the hooks only; a second one would advance the voices twice per frame.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Unscaled time keeps sound at real speed when game time is slowed or stopped.
  Engine::AddHook(HookPoint::EndOfFrame, [] { AudioSystem::Update(Time::unscaledDeltaTime); });
  Resources::AddCachePurger([] { AudioClip::PurgeUnused(); });
}

}  // namespace engine

/*
 * Plays clips through an audio source that each player adds to the shared listener's object
 * instead of its own. Start subscribes to the player's volume event and runs SetUp, which finds or
 * makes the listener, creates the source on first use, picks a clip and may start it; later
 * enables run SetUp again. Play and PlayClip create the source themselves when called earlier.
 * Since the source lives on another object, OnDisable and OnDestroy must stop or remove it
 * explicitly.
 */
#include "settings/play_sound.h"

#include <algorithm>

#include "environment/game_environment.h"
#include "environment/pref_keys.h"
#include "environment/my_player_prefs.h"
#include "platform/audio/audio_codecs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"
#include "platform/ui/slider.h"

using engine::Describer;
using engine::Ref;

// --- PlaySound ---------------------------------------------------------------------------------

float PlaySound::ChannelFactor() const { return SFX ? 1.f : GameEnvironment::MusicVolume; }

void PlaySound::SetUp(bool autoPlay) {
  engine::AudioListener* l = Lisner.get();
  // The cached listener is replaced once it is gone, inactive or disabled. If no enabled one is
  // found, a new one goes on the main camera, or on an object of its own without a camera.
  if (!l || !l->gameObject()->activeInHierarchy() || !l->enabled()) {
    l = nullptr;
    for (engine::AudioListener* c : engine::FindObjectsOfType<engine::AudioListener>())
      if (c->enabled()) l = c;
    if (!l) {
      engine::Camera* cam = engine::Camera::main();
      engine::GameObject* host = cam ? cam->gameObject() : engine::GameObject::Create("Audio Listener");
      l = host->AddComponent<engine::AudioListener>();
    }
    Lisner = Ref<engine::AudioListener>(l);
  }
  if (!pAS) {
    auto* src = l->gameObject()->AddComponent<engine::AudioSource>();
    src->playOnAwake = false;
    pAS = Ref<engine::AudioSource>(src);
  }
  engine::AudioSource* s = pAS.get();
  if (!Sound.empty()) s->clip = Sound[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Sound.size())))];
  s->loop = Loop;
  s->volume = Volume * ChannelFactor();
  s->playOnAwake = PlayOnStart;
  // Play calls SetUp(false) when it lacks a source, so autoPlay keeps the two from starting the
  // clip twice.
  if (autoPlay && PlayOnStart) Play(true);
}

void PlaySound::OnEnable() {
  // The first set-up waits for Start, which knows whether there is anything to play.
  if (isStarting) SetUp(true);
}

void PlaySound::Start() {
  isStarting = true;
  if (Sound.empty()) {
    engine::Destroy(this);
    return;
  }
  if (SFX)
    GameEnvironment::OnSetSFX.Add(this, &PlaySound::SetVolume);
  else
    GameEnvironment::OnSetMusic.Add(this, &PlaySound::SetVolume);
  SetUp(true);
}

// Volume 0.5 with Vol 0.4 sets the source to 0.2.
void PlaySound::SetVolume(float Vol) {
  if (engine::AudioSource* s = pAS.get()) s->volume = Volume * Vol;
}

void PlaySound::Play() { Play(true); }

// With RestartPlay false, a clip already playing carries on from where it is.
void PlaySound::Play(bool RestartPlay) {
  if (!pAS) SetUp(false);
  engine::AudioSource* s = pAS.get();
  if (!s) return;
  s->volume = Volume * ChannelFactor();
  if (RestartPlay || !s->isPlaying()) s->Play();
  if (PlayOneTime) engine::Destroy(this);
}

void PlaySound::PlayClip(int id, float Vol) {
  if (Sound.empty()) return;
  if (!pAS) SetUp(false);
  // With three clips, id 7 plays clip 2 and id -1 plays clip 0. The empty check above keeps the
  // clamp's upper bound from falling to -1.
  if (engine::AudioSource* s = pAS.get()) s->clip = Sound[static_cast<size_t>(std::clamp(id, 0, static_cast<int>(Sound.size()) - 1))];
  Play(true);
}

float PlaySound::ClipLength() const {
  engine::AudioSource* s = pAS.get();
  if (s && s->clip) return s->clip->length();
  return Sound.empty() || !Sound[0] ? 0.f : Sound[0]->length();
}

void PlaySound::Stop() {
  if (engine::AudioSource* s = pAS.get()) s->Stop();
}

void PlaySound::OnDisable() {
  // A clip that does not loop plays to its end, as disabling this object leaves the listener's
  // object running.
  if (Loop && StopOnDisable) Stop();
}

void PlaySound::OnDestroy() {
  // SFX decides which event Start used; removing from both spares this code from depending on it.
  GameEnvironment::OnSetSFX.Remove(this, &PlaySound::SetVolume);
  GameEnvironment::OnSetMusic.Remove(this, &PlaySound::SetVolume);
  engine::AudioSource* s = pAS.get();
  if (!s) return;
  // A one-time cue keeps its source until the clip has played out.
  float left = 0;
  if (PlayOneTime && s->isPlaying() && s->clip && !s->loop) left = std::max(0.f, s->clip->length() - s->time());
  engine::Destroy(s, left);
}

void PlaySound::describe(Describer<PlaySound>& d) {
  d.field("Sound", &PlaySound::Sound, "clips to choose from (resource names)");
  d.field("Loop", &PlaySound::Loop, "loop the clip");
  d.field("Volume", &PlaySound::Volume, "own volume factor 0..1 (1)");
  d.field("PlayOnStart", &PlaySound::PlayOnStart, "play once set up (true)");
  d.field("PlayOneTime", &PlaySound::PlayOneTime, "remove the player after starting a clip");
  d.field("StopOnDisable", &PlaySound::StopOnDisable, "a looping player stops when disabled (true)");
  d.field("SFX", &PlaySound::SFX, "effect (true) or music scaled by MusicVolume (false)");
  d.field("Pause", &PlaySound::Pause, "data only");
  d.method("Play", static_cast<void (PlaySound::*)()>(&PlaySound::Play));
  d.method("PlayClip", &PlaySound::PlayClipAt);
  d.method("Stop", &PlaySound::Stop);
  d.method("SetVolume", &PlaySound::SetVolume);
}

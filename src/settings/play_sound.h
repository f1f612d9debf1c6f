// Sound players and the volume controls. Two channels: effects reach players only through the
// master listener volume (SoundVolume x 0.5); music players scale themselves by MusicVolume.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/sound_player.h"

namespace engine {
template <class T>
class Describer;
class AudioListener;
class AudioSource;
class Slider;
}  // namespace engine

class PlaySound : public SoundPlayer {
 public:
  // The listener whose object carries every player's source, so positions never attenuate them.
  static inline engine::Ref<engine::AudioListener> Lisner;

  std::vector<engine::AudioClipPtr> Sound;  // clips to choose from
  bool Loop = false;
  float Volume = 1;            // the player's own factor, 0..1
  bool PlayOnStart = true;
  bool PlayOneTime = false;    // remove the player once it has started a clip
  bool StopOnDisable = true;   // a looping player stops when disabled
  bool SFX = false;            // true: effect (factor 1); false: music (factor MusicVolume)
  engine::Ref<engine::AudioSource> pAS;
  bool isStarting = false;
  bool Pause = false;          // data only

  void SetVolume(float Vol);
  void Play();
  void Play(bool RestartPlay);
  void PlayClip(int id, float Vol) override;
  // For buttons and bound events: PlayClip(id, 1).
  void PlayClipAt(int id) { PlayClip(id, 1); }
  float ClipLength() const override;
  void Stop();

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<PlaySound>& d);

 private:
  void SetUp(bool autoPlay);
  float ChannelFactor() const;
};

class SoundOnOff : public engine::Component {
 public:
  engine::Ref<engine::Slider> Sound;
  void ToggleSound();
  void Start() override;
  void OnDisable() override;
  static void describe(engine::Describer<SoundOnOff>& d);
};

class MusicOnOff : public engine::Component {
 public:
  engine::Ref<engine::Slider> Music;
  void ToggleMusic();
  void Start() override;
  void OnDisable() override;
  static void describe(engine::Describer<MusicOnOff>& d);
};

class Sound_Manager : public engine::Component {
 public:
  engine::AudioClipPtr Install_Wheel_Sound, Paint_Sound, Click_1_Sound, Click_2_Sound, Click_3_Sound;
  engine::Ref<engine::AudioSource> Menu_Source_1;
  void Play_Install_Wheel_Sound();
  void Play_Paint_Sound();
  void Play_Click_1_Sound();
  void Play_Click_2_Sound();
  void Play_Click_3_Sound();
  static void describe(engine::Describer<Sound_Manager>& d);
};

class Music_Manager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> Menu_Music_Source, Race_Music_Source;
  float Menu_Music_Source_Volume = 1, Race_Music_Source_Volume = 1;  // 0..1
  std::vector<engine::AudioClipPtr> Menu_Music_Tracks, Race_Music_Tracks;  // data only
  void Change_Volume_Menu_Music_Source();
  void Change_Volume_Race_Music_Source();
  void Apply_Sound_Settings();
  static void describe(engine::Describer<Music_Manager>& d);
};

class CustomSoundSwith : public engine::Component {
 public:
  static inline engine::Ref<CustomSoundSwith> Instance;
  engine::Ref<PlaySound> Sound;
  void Off();
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<CustomSoundSwith>& d);
};

// Registers the sound players and volume controls with the scene loader.
void RegisterSettingsTypes();

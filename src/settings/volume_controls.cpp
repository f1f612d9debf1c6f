/*
 * Carries volume values between sliders, shared settings and audio sources, plays one-shot
 * interface sounds, and registers the settings components. SoundOnOff and MusicOnOff copy the
 * GameEnvironment volume to their slider at start, copy it back in their Toggle methods and ask
 * for a save when disabled. Music_Manager works apart from them: it keeps two volumes of its own,
 * which its Change methods refresh from sliders found by name. Apply_Sound_Settings hands those
 * kept values to the preferences, so the Change methods must run before it.
 */
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/audio/audio_codecs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/ui/slider.h"
#include "race/register_race.h"
#include "settings/play_sound.h"
#include "settings/register_settings.h"

using engine::Describer;
using engine::Ref;

// --- sliders -----------------------------------------------------------------------------------

void SoundOnOff::Start() {
  // A slider assigned beforehand wins over the one on this object. With neither, the reference
  // stays null and the methods below do nothing to the volume.
  if (!Sound) Sound = Ref<engine::Slider>(GetComponent<engine::Slider>());
  // Positions the slider without raising its change event, so loading the stored volume cannot run
  // a handler such as ToggleSound and write it straight back.
  if (engine::Slider* s = Sound.get()) s->SetValueWithoutNotify(GameEnvironment::SoundVolume);
}
void SoundOnOff::ToggleSound() {
  // Assigns the shared volume directly; without a slider the old value stays.
  if (engine::Slider* s = Sound.get()) GameEnvironment::SoundVolume = s->value();
}
// The save is requested here and not in ToggleSound, so dragging the slider changes the value many
// times but leads to one save request when the component is disabled.
void SoundOnOff::OnDisable() { GameEnvironment::SaveVolume(); }
// Names are given as strings, so renaming a C++ member does not rename its entry here.
void SoundOnOff::describe(Describer<SoundOnOff>& d) {
  d.field("Sound", &SoundOnOff::Sound, "effects volume slider; the one on this object when unset");
  d.method("ToggleSound", &SoundOnOff::ToggleSound);
}

void MusicOnOff::Start() {
  if (!Music) Music = Ref<engine::Slider>(GetComponent<engine::Slider>());
  if (engine::Slider* s = Music.get()) s->SetValueWithoutNotify(GameEnvironment::MusicVolume);
}
void MusicOnOff::ToggleMusic() {
  // Unlike the effects volume, this one goes through a setter. Assigning MusicVolume directly
  // would bypass whatever the setter does besides storing the number.
  if (engine::Slider* s = Music.get()) GameEnvironment::SetMusicVolume(s->value());
}
void MusicOnOff::OnDisable() { GameEnvironment::SaveVolume(); }
void MusicOnOff::describe(Describer<MusicOnOff>& d) {
  d.field("Music", &MusicOnOff::Music, "music volume slider; the one on this object when unset");
  d.method("ToggleMusic", &MusicOnOff::ToggleMusic);
}

// --- garage interface sounds -------------------------------------------------------------------

namespace {
// Both the source and the clip are optional: if either is absent the call is silently skipped, so
// an unassigned sound needs no check in the callers.
void Once(const Ref<engine::AudioSource>& src, const engine::AudioClipPtr& clip) {
  if (engine::AudioSource* s = src.get(); s && clip) s->PlayOneShot(clip, 1);
}
}  // namespace

// The five Play methods share one source and differ only in the clip they hand to Once.
void Sound_Manager::Play_Install_Wheel_Sound() { Once(Menu_Source_1, Install_Wheel_Sound); }
void Sound_Manager::Play_Paint_Sound() { Once(Menu_Source_1, Paint_Sound); }
void Sound_Manager::Play_Click_1_Sound() { Once(Menu_Source_1, Click_1_Sound); }
void Sound_Manager::Play_Click_2_Sound() { Once(Menu_Source_1, Click_2_Sound); }
void Sound_Manager::Play_Click_3_Sound() { Once(Menu_Source_1, Click_3_Sound); }
void Sound_Manager::describe(Describer<Sound_Manager>& d) {
  d.field("Install_Wheel_Sound", &Sound_Manager::Install_Wheel_Sound);
  d.field("Paint_Sound", &Sound_Manager::Paint_Sound);
  d.field("Click_1_Sound", &Sound_Manager::Click_1_Sound);
  d.field("Click_2_Sound", &Sound_Manager::Click_2_Sound);
  d.field("Click_3_Sound", &Sound_Manager::Click_3_Sound);
  d.field("Menu_Source_1", &Sound_Manager::Menu_Source_1, "source the interface sounds play on");
  d.method("Play_Install_Wheel_Sound", &Sound_Manager::Play_Install_Wheel_Sound);
  d.method("Play_Paint_Sound", &Sound_Manager::Play_Paint_Sound);
  d.method("Play_Click_1_Sound", &Sound_Manager::Play_Click_1_Sound);
  d.method("Play_Click_2_Sound", &Sound_Manager::Play_Click_2_Sound);
  d.method("Play_Click_3_Sound", &Sound_Manager::Play_Click_3_Sound);
}

// --- the older pair of music sources -----------------------------------------------------------

namespace {
// Looks the slider up by object name on each call, so renaming the object in the scene breaks the
// link. A missing object, or one without a slider, gives the fallback: with 0.4 passed in and
// nothing found, the result is 0.4.
float SliderValue(const char* objectName, float fallback) {
  if (engine::GameObject* go = engine::Find(objectName))
    if (auto* s = go->GetComponent<engine::Slider>()) return s->value();
  return fallback;
}
}  // namespace

void Music_Manager::Change_Volume_Menu_Music_Source() {
  // The current volume doubles as the fallback, so a call made while the slider cannot be found
  // leaves the volume as it was and merely applies it to the source again.
  Menu_Music_Source_Volume = SliderValue("Menu_Music_Volume_Slider", Menu_Music_Source_Volume);
  if (engine::AudioSource* s = Menu_Music_Source.get()) s->volume = Menu_Music_Source_Volume;
}
void Music_Manager::Change_Volume_Race_Music_Source() {
  Race_Music_Source_Volume = SliderValue("Race_Music_Volume_Slider", Race_Music_Source_Volume);
  // The field has already been updated by now, so the new value is kept for Apply_Sound_Settings
  // even when there is no source to receive it.
  if (engine::AudioSource* s = Race_Music_Source.get()) s->volume = Race_Music_Source_Volume;
}
void Music_Manager::Apply_Sound_Settings() {
  // Stores the fields, not the slider positions. A slider moved without its Change method running
  // is not reflected here.
  MyPlayerPrefs::SetFloat(PrefKeys::Menu_Music_Volume, Menu_Music_Source_Volume);
  MyPlayerPrefs::SetFloat(PrefKeys::Race_Music_Volume, Race_Music_Source_Volume);
}
void Music_Manager::describe(Describer<Music_Manager>& d) {
  d.field("Menu_Music_Source", &Music_Manager::Menu_Music_Source);
  d.field("Race_Music_Source", &Music_Manager::Race_Music_Source);
  d.field("Menu_Music_Source_Volume", &Music_Manager::Menu_Music_Source_Volume, "0..1");
  d.field("Race_Music_Source_Volume", &Music_Manager::Race_Music_Source_Volume, "0..1");
  d.field("Menu_Music_Tracks", &Music_Manager::Menu_Music_Tracks, "data only");
  d.field("Race_Music_Tracks", &Music_Manager::Race_Music_Tracks, "data only");
  d.method("Change_Volume_Menu_Music_Source", &Music_Manager::Change_Volume_Menu_Music_Source);
  d.method("Change_Volume_Race_Music_Source", &Music_Manager::Change_Volume_Race_Music_Source);
  d.method("Apply_Sound_Settings", &Music_Manager::Apply_Sound_Settings);
}

// --- a player other code can stop --------------------------------------------------------------

void CustomSoundSwith::Start() { Instance = Ref<CustomSoundSwith>(this); }
void CustomSoundSwith::OnDestroy() {
  // Clears the shared reference only while it still points at this object. If another instance has
  // started since, Instance belongs to that one and must survive this destruction.
  if (Instance.get() == this) Instance.reset();
}
void CustomSoundSwith::Off() {
  if (PlaySound* p = Sound.get()) p->Stop();
}
void CustomSoundSwith::describe(Describer<CustomSoundSwith>& d) {
  d.field("Sound", &CustomSoundSwith::Sound, "the player Off stops");
  d.method("Off", &CustomSoundSwith::Off);
}

// One call covers the race types, the six components listed here and the settings menu types. A
// new component of this file needs its own line here.
void RegisterSettingsTypes() {
  RegisterRaceTypes();  // the SoundPlayer base comes first
  engine::RegisterComponent<PlaySound, SoundPlayer>("PlaySound");
  engine::RegisterComponent<SoundOnOff>("SoundOnOff");
  engine::RegisterComponent<MusicOnOff>("MusicOnOff");
  engine::RegisterComponent<Sound_Manager>("Sound_Manager");
  engine::RegisterComponent<Music_Manager>("Music_Manager");
  engine::RegisterComponent<CustomSoundSwith>("CustomSoundSwith");
  RegisterSettingsMenuTypes();
}

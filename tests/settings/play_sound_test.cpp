// Sound players: the two volume channels, clip choice, removal without clips, and what a disabled
// player does; the sliders of the menus.
#include <gtest/gtest.h>

#include <filesystem>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/register_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/slider.h"
#include "settings/play_sound.h"
#include "settings/register_settings.h"
#include "support/harness.h"

namespace {
using namespace engine;

class SoundTest : public ::testing::Test {
 protected:
  // A member, so every test gets its own harness, built before SetUp asks for its data folder and
  // destroyed after TearDown.
  cstest::Harness h;
  void SetUp() override {
    SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RegisterAudioTypes();
    RegisterEnvironmentTypes();
    RegisterSettingsTypes();
    AudioSystem::Reset();
  }
  void TearDown() override {
    // Objects go before the preferences are reset. The volume sliders store their values when they
    // are switched off, and a write during the clearing must not reach the next test.
    Engine::ResetWorld();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
  }
  // The last start of `clip` in the audio log.
  const AudioLogEntry* last(const std::string& clip) {
    // Stays null when the clip never started, so callers check it first. The loop runs on to the
    // end to keep the newest match. The result points at an entry of the log, not at a copy, so
    // read it before anything else is played.
    const AudioLogEntry* found = nullptr;
    for (const AudioLogEntry& e : AudioLog::entries())
      if (e.clip == clip) found = &e;
    return found;
  }
};

TEST_F(SoundTest, PlayersFollowTheirChannel) {
  // Music is scaled by the music volume, 0.5 * 0.4 = 0.2, while an effect keeps its own 0.5
  // although the music volume is also 0.4. The last row shows that full volumes pass through
  // unchanged.
  struct Case {
    const char* name;
    bool sfx;
    float volume, music, expected;
  } cases[] = {
      {"music", false, 0.5f, 0.4f, 0.2f},
      {"effect", true, 0.5f, 0.4f, 0.5f},
      {"full music", false, 1.f, 1.f, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSystem::Reset();
    GameEnvironment::MusicVolume = c.music;
    // The fields are filled in before the first frame, because the player acts on them when it
    // starts there. Without clips by then it would remove itself.
    auto* p = GameObject::Create(c.name)->AddComponent<PlaySound>();
    p->Sound = {AudioClip::Find("Menu_Music")};
    p->SFX = c.sfx;
    p->Volume = c.volume;
    h.frame();
    const AudioLogEntry* e = last("Menu_Music");
    ASSERT_NE(e, nullptr);
    // Checks the volume logged when the clip started, then the one the source holds now. The two
    // could differ if the volume were corrected only after the start.
    EXPECT_NEAR(e->volume, c.expected, 1e-6);
    EXPECT_NEAR(p->pAS->volume, c.expected, 1e-6);
  }
}

TEST_F(SoundTest, MovingTheMusicSliderRescalesPlayingMusicAndLeavingStoresBoth) {
  // Both players have the same Volume of 0.5, so any difference between them after the slider
  // moves comes from the SFX flag alone.
  h.loadSceneText(R"({"objects": [
    {"name": "Music", "components": [{"type": "PlaySound", "Sound": ["Race_Music"], "Loop": true, "Volume": 0.5}]},
    {"name": "Beep", "components": [{"type": "PlaySound", "Sound": ["Click_1"], "SFX": true, "Volume": 0.5}]},
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "MusicSlider", "rect": {}, "components": [{"type": "Slider"}, {"type": "MusicOnOff"}]},
      {"name": "SoundSlider", "rect": {}, "components": [{"type": "Slider"}, {"type": "SoundOnOff"}]}]}]})");
  h.frame();
  auto* music = h.get("Music").GetComponent<PlaySound>();
  auto* beep = h.get("Beep").GetComponent<PlaySound>();
  // Nothing is stored after the reset, so the slider comes up at full volume.
  EXPECT_FLOAT_EQ(h.get("Canvas/MusicSlider").GetComponent<Slider>()->value(), 1);
  h.get("Canvas/MusicSlider").GetComponent<Slider>()->SetValue(0.4f);
  // The scene text connects no handler to the slider, so the test calls the toggle itself once the
  // value is set.
  h.get("Canvas/MusicSlider").GetComponent<MusicOnOff>()->ToggleMusic();
  // The source is already playing and is rescaled in place: 0.5 * 0.4 = 0.2.
  EXPECT_FLOAT_EQ(music->pAS->volume, 0.2f);
  EXPECT_FLOAT_EQ(beep->pAS->volume, 0.5f);  // effects follow the master volume only
  h.get("Canvas/SoundSlider").GetComponent<Slider>()->SetValue(0.6f);
  h.get("Canvas/SoundSlider").GetComponent<SoundOnOff>()->ToggleSound();
  // This is the leaving: switching the canvas off disables both slider components under it, and
  // the stored values are read only after that.
  h.get("Canvas").SetActive(false);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("MusicVolume"), 0.4f);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("SoundVolume"), 0.6f);
  // Half of the sound slider's 0.6.
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
}

TEST_F(SoundTest, PlayClipPastTheEndPlaysTheLastClip) {
  auto* p = GameObject::Create("Cues")->AddComponent<PlaySound>();
  p->Sound = {AudioClip::Find("Click_1"), AudioClip::Find("Click_2"), AudioClip::Find("Click_3")};
  // Keeps the player silent at its start, so the newest log entry can only come from PlayClip.
  p->PlayOnStart = false;
  h.frame();
  // Index 7 is past the three clips, whose last index is 2, so Click_3 is expected instead of an
  // error or silence.
  p->PlayClip(7, 1);
  ASSERT_FALSE(AudioLog::entries().empty());
  EXPECT_EQ(AudioLog::entries().back().clip, "Click_3");
  EXPECT_NEAR(p->ClipLength(), AudioClip::Find("Click_3")->length(), 1e-6);
}

TEST_F(SoundTest, APlayerWithoutClipsRemovesItself) {
  auto* go = GameObject::Create("Empty");
  go->AddComponent<PlaySound>();
  // Two frames leave room for the start that finds no clips and for the removal that follows. Only
  // the component goes; the object itself is still used below.
  h.frame(2);
  EXPECT_EQ(go->GetComponent<PlaySound>(), nullptr);
}

TEST_F(SoundTest, DisablingStopsALoopingPlayerButNotAOneShot) {
  h.loadSceneText(R"({"objects": [
    {"name": "Loop", "components": [{"type": "PlaySound", "Sound": ["Engine_Loop"], "Loop": true}]},
    {"name": "Once", "components": [{"type": "PlaySound", "Sound": ["Time_Out"], "SFX": true}]}]})");
  h.frame();
  auto* loop = h.get("Loop").GetComponent<PlaySound>();
  auto* once = h.get("Once").GetComponent<PlaySound>();
  // Both must be playing first, or the stopped loop below would prove nothing.
  ASSERT_TRUE(loop->pAS->isPlaying());
  ASSERT_TRUE(once->pAS->isPlaying());
  h.get("Loop").SetActive(false);
  h.get("Once").SetActive(false);
  h.frame();
  EXPECT_FALSE(loop->pAS->isPlaying());
  EXPECT_TRUE(once->pAS->isPlaying());
}

TEST_F(SoundTest, AOneTimePlayerGoesButLetsItsClipFinish) {
  auto* go = GameObject::Create("Cue");
  auto* p = go->AddComponent<PlaySound>();
  p->Sound = {AudioClip::Find("Win")};
  p->SFX = true;
  p->PlayOneTime = true;
  h.frame(2);
  // The component is gone, so p must not be used from here on. The log still shows exactly one
  // start of the clip.
  EXPECT_EQ(go->GetComponent<PlaySound>(), nullptr);
  EXPECT_EQ(AudioLog::Count("Win"), 1);
  // The source stays on the listener until the clip has played out.
  ASSERT_TRUE(PlaySound::Lisner);
  AudioSource* src = PlaySound::Lisner->gameObject()->GetComponent<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_TRUE(src->isPlaying());
  // One second is long enough for this clip to end, after which its source is removed from the
  // listener too.
  h.seconds(1);
  EXPECT_EQ(PlaySound::Lisner->gameObject()->GetComponent<AudioSource>(), nullptr);
}

}  // namespace

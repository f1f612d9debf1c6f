// End to end through the script steps a tester uses: a paused free-practice run on the desktop
// has its music volume and quality preset changed, is resumed and runs on.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/register_all.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/storage/data_folder.h"
#include "race/autoplay.h"
#include "race/game_gui.h"
#include "support/harness.h"

namespace {
using namespace engine;

TEST(PauseScript, APausedRaceTakesNewSettingsAndRunsOnWhenResumed) {
  cstest::Harness h;
  // The harness has already made its temporary folder, so the save folder can sit inside it and go
  // with it.
  SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
  MyPlayerPrefs::ResetForTests();
  GameEnvironment::ResetForTests();
  RegisterAllTypes();
  std::string error;
  ASSERT_TRUE(BeginFreePractice("track_1", false, error)) << error;
  ASSERT_TRUE(h.waitUntil([] { return RaceEnvironment::isStart; }, 15));
  GameEnvironment::SoundVolume = 0.8f;

  // runScript returns an empty string on success and otherwise the reason, so comparing with ""
  // prints what went wrong.
  EXPECT_EQ(h.runScript("press GameGUI.ButtonPause\n"
                        "expect-text HUD/PausePanel/Panel/Title Paused\n"
                        "drag HUD/PausePanel/Panel/Music -150 0\n"
                        "press GamePausePC.SetQuality 1\n"),
            "");
  EXPECT_EQ(Time::timeScale, 0);
  // Read while timeScale is 0. The resume script then waits 1 second, and the check below asks for
  // more than 0.9 so that a few frames do not matter.
  const double paused = Time::time;
  EXPECT_EQ(h.runScript("press GamePausePC.ButtonResume\nwait 1\n"), "");

  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_GT(Time::time, paused + 0.9) << "game time runs again";
  // The listener runs at half of SoundVolume: 0.8 set above gives 0.4 here.
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.4f);
  EXPECT_FALSE(GameGUI::Pause);
  // Only an upper bound, because the dragged value depends on the slider's width. The next line
  // ties the stored value to the live one.
  EXPECT_LT(MyPlayerPrefs::GetFloat("MusicVolume"), 0.5f);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("MusicVolume"), GameEnvironment::MusicVolume);
  EXPECT_EQ(MyPlayerPrefs::GetInt("PCSettings"), 1);
  EXPECT_EQ(GameEnvironment::PC_Setting, PCQSettings::Hi);
  EXPECT_NE(h.dumpUi().find("timeScale=1"), std::string::npos);

  // The world goes first, so anything its objects still store on their way out is wiped by the
  // resets after it.
  Engine::ResetWorld();
  MyPlayerPrefs::ResetForTests();
  GameEnvironment::ResetForTests();
}

}  // namespace

// The pause menus as the HUD creates them from the real templates: what opening and closing
// writes, the phone's frame-rate and sensitivity choices, the desktop's resolution list and
// presets, the console's presets, and every way out of a pause.
#include <algorithm>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "race/race_fixture.h"
#include "settings/pause_menus.h"
#include "settings/settings_menu.h"
#include "support/log_capture.h"

namespace {
using namespace racetest;

// Opens the pause menu through the HUD on a pretended platform, works its widgets as a player
// would, and checks what reaches the stored preferences, the headless screen, the clock and the
// audio listener. pause() sets the platform before it creates the HUD, starts the run and pauses;
// at(), shown() and closeWith() then find widgets by their path inside the panel. Much of this
// state is static, so tests that loop over several menus reset the world and create the car again
// between rounds. The last test opens the same menus from a settings opener with no race.
class PauseTest : public RaceTest {
 protected:
  GameGUI* g = nullptr;
  void SetUp() override {
    RaceTest::SetUp();
    // The screen outlives a single test, so its modes, size and frame rate are set anew each time;
    // -1 is the value later checks expect when nobody chose a rate.
    DefaultHeadlessScreen().SetModes({{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}});
    DefaultHeadlessScreen().SetCurrent({1280, 720, 60}, false);
    DefaultHeadlessScreen().SetTargetFrameRate(-1);
  }
  void TearDown() override {
    ResetRuntimePlatform();
    RaceTest::TearDown();
  }
  // A started free-practice run on `platform`, paused.
  GameObject* pause(RuntimePlatform platform) {
    SetRuntimePlatform(platform);
    g = hud();
    runUntilStart();
    g->ButtonPause();
    h.frame();
    Transform* menu = g->transform().Find("PausePanel");
    EXPECT_NE(menu, nullptr);
    return menu ? menu->gameObject() : nullptr;
  }
  template <class T>
  T* at(const std::string& path) {
    Transform* t = g->transform().Find("PausePanel/Panel/" + path);
    // A wrong path is reported here by name, whereas shown() counts a missing widget as hidden
    // without failing.
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  bool shown(const std::string& path) {
    Transform* t = g->transform().Find("PausePanel/Panel/" + path);
    return t && t->gameObject()->activeInHierarchy();
  }
  void closeWith(const std::string& button) {
    at<Button>(button)->onClick.Invoke();
    // One frame runs so that the effects of the click are in place before the caller looks.
    h.frame();
  }
};

TEST_F(PauseTest, EachBuildGetsItsOwnMenuAndASecondPauseIsIgnored) {
  struct Case {
    RuntimePlatform platform;
    const char* only;  // a widget only that build's menu has
  } cases[] = {{RuntimePlatform::Android, "FPSHi"},
               {RuntimePlatform::LinuxPlayer, "Resolution"},
               {RuntimePlatform::Switch, "QualityCaption"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(PlatformName(c.platform));
    GameObject* menu = pause(c.platform);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(shown(c.only));
    // The menu is already open; the count below must still find a single PausePanel.
    g->ButtonPause();
    h.frame();
    int menus = 0;
    for (Transform* ch : g->transform().children()) menus += ch->gameObject()->name == "PausePanel";
    EXPECT_EQ(menus, 1);
    // Removes this round's HUD so that the next platform starts with its own, and checks that its
    // destruction clears the static Pause flag.
    Destroy(g->gameObject());
    h.frame();
    EXPECT_FALSE(GameGUI::Pause) << "leaving the scene ends the pause";
  }
}

TEST_F(PauseTest, EveryWayOutRestoresTheClockAndTheListener) {
  GameEnvironment::SoundVolume = 0.6f;
  const char* ways[] = {"BtnResume", "BtnRestart", "BtnMainMenu", "scene change"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    pause(RuntimePlatform::LinuxPlayer);
    ASSERT_EQ(Time::timeScale, 0);
    ASSERT_EQ(AudioListener::volume, 0);
    // The one way out without a button: the HUD is destroyed while paused, so the clock and the
    // sound must be restored by the destruction itself.
    if (std::string(way) == "scene change")
      Destroy(g->gameObject());
    else
      closeWith(way);
    h.frame();
    EXPECT_EQ(Time::timeScale, 1);
    // The listener runs at half the sound volume: 0.6 gives 0.3.
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    EXPECT_FALSE(GameGUI::Pause);
    // Each way out starts from an empty world. The reset leaves the fixture's car without its
    // object, so a new one is created and tied to it.
    Engine::ResetWorld();
    RaceEnvironment::ResetAllForTests();
    carObject = GameObject::Create("Car");
    car.object = carObject;
  }
}

TEST_F(PauseTest, ResumeBringsTheHudBackAndTheRaceRunsOn) {
  pause(RuntimePlatform::LinuxPlayer);
  const double t0 = Time::time;
  h.seconds(0.5);
  // Exact equality is meant: with the time scale at 0 not even a fraction of a frame may be added.
  EXPECT_EQ(Time::time, t0) << "the clock stands while paused";
  closeWith("BtnResume");
  EXPECT_TRUE(g->Top->activeSelf());
  EXPECT_EQ(g->transform().Find("PausePanel"), nullptr);
  h.seconds(0.5);
  // Half a second is run but only 0.4 is demanded, which leaves room for frames that do not add up
  // exactly.
  EXPECT_GT(Time::time, t0 + 0.4);
}

TEST_F(PauseTest, OpeningAndClosingThePhoneMenuStoresOnlySensitivityParticlesAndVolumes) {
  pause(RuntimePlatform::Android);
  const Resolution before = DefaultHeadlessScreen().currentResolution();
  // Counted once the menu is open, so the comparison below shows that closing it did not apply a
  // resolution.
  const int applies = DefaultHeadlessScreen().applyCount();
  closeWith("BtnResume");
  for (const char* k : {"GyroSens", "WheelSens", "ParticleSetting", "SoundVolume", "MusicVolume"})
    EXPECT_TRUE(MyPlayerPrefs::HasKey(k)) << k;
  for (const char* k : {"FPSHi", "QualityHi", "Control_Type", "PCSettings", "PCResolution", "PCWinMode"})
    EXPECT_FALSE(MyPlayerPrefs::HasKey(k)) << k;
  // Still the value from SetUp: a menu the player did not touch must not impose a frame rate.
  EXPECT_EQ(DefaultHeadlessScreen().targetFrameRate(), -1);
  EXPECT_EQ(DefaultHeadlessScreen().currentResolution(), before);
  EXPECT_EQ(DefaultHeadlessScreen().applyCount(), applies);
}

TEST_F(PauseTest, SixtyFramesOnAPhoneTakeEffectWhenTheMenuCloses) {
  // A stored 0 selects the FPS toggle and 1 selects FPSHi.
  MyPlayerPrefs::SetInt("FPSHi", 0);
  pause(RuntimePlatform::Android);
  EXPECT_TRUE(at<Toggle>("FPS")->isOn());
  EXPECT_FALSE(at<Toggle>("FPSHi")->isOn());
  at<Toggle>("FPSHi")->SetIsOn(true);
  // The two toggles exclude each other, so switching one on switches the other off.
  EXPECT_FALSE(at<Toggle>("FPS")->isOn());
  EXPECT_EQ(MyPlayerPrefs::GetInt("FPSHi"), 0) << "pending until the menu closes";
  closeWith("BtnResume");
  EXPECT_EQ(MyPlayerPrefs::GetInt("FPSHi"), 1);
  EXPECT_EQ(DefaultHeadlessScreen().targetFrameRate(), 60);
}

TEST_F(PauseTest, TiltShowsItsSensitivitySliderAndButtonsHideIt) {
  // Set before the menu opens, so that the slider can be checked to start from the current value
  // and not the template's.
  GameEnvironment::GyroSens = 1.2f;
  pause(RuntimePlatform::Android);
  EXPECT_FALSE(shown("SettingRow")) << "the stored scheme is the on-screen buttons";
  at<Toggle>("TypeAccel")->SetIsOn(true);
  ASSERT_TRUE(shown("SettingRow"));
  Slider* s = at<Slider>("SettingRow/SettingSlider");
  EXPECT_FLOAT_EQ(s->minValue, 0.5f);
  EXPECT_FLOAT_EQ(s->maxValue, 1.5f);
  EXPECT_FLOAT_EQ(s->value(), 1.2f);
  s->SetValue(0.8f);
  EXPECT_FLOAT_EQ(GameEnvironment::GyroSens, 0.8f);
  at<Toggle>("TypeUI")->SetIsOn(true);
  EXPECT_FALSE(shown("SettingRow"));
  // The row is hidden, not destroyed, so the slider can still be moved; the 1.4 must not reach
  // GyroSens.
  s->SetValue(1.4f);
  EXPECT_FLOAT_EQ(GameEnvironment::GyroSens, 0.8f) << "a hidden slider steers nothing";
  closeWith("BtnResume");
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("GyroSens"), 0.8f);
  // Closing stores the sensitivity and also hands it to the car, so it counts in the race that
  // resumes.
  EXPECT_FLOAT_EQ(car.gyro, 0.8f);
}

TEST_F(PauseTest, AnOnlineRaceOffersNoRestart) {
  RaceSelection online;
  online.Race.OnLine = true;
  for (RuntimePlatform p : {RuntimePlatform::Android, RuntimePlatform::LinuxPlayer, RuntimePlatform::Switch}) {
    SCOPED_TRACE(PlatformName(p));
    // Set in each round and before pause(), so that the HUD and its menu are created with the
    // online race already chosen.
    RaceEnvironment::isRace = true;
    RaceEnvironment::Setup = online;
    pause(p);
    EXPECT_FALSE(shown("BtnRestart"));
    EXPECT_TRUE(shown("BtnResume"));
    Engine::ResetWorld();
    // The flag is static, so it is cleared by hand before the next menu is opened.
    GameGUI::Pause = false;
    carObject = GameObject::Create("Car");
    car.object = carObject;
  }
}

TEST_F(PauseTest, TheDesktopListsEachSizeOnceAndTheSizeInUseWritesNothing) {
  DefaultHeadlessScreen().SetModes({{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}});
  DefaultHeadlessScreen().SetCurrent({1920, 1080, 144}, true);
  // The size in use is also the remembered choice, so picking it again is no change.
  GameEnvironment::PC_Resolution = {1920, 1080, 144};
  pause(RuntimePlatform::LinuxPlayer);
  Dropdown* dd = at<Dropdown>("Resolution");
  // The two 1920x1080 modes differ only in refresh rate and share one entry, which puts the
  // current size at index 1.
  EXPECT_EQ(dd->options, (std::vector<std::string>{"1280x720", "1920x1080"}));
  EXPECT_EQ(dd->value(), 1);
  // The event is fired by hand because the list already stands at 1. Nothing may be stored or
  // applied.
  dd->onValueChanged.Invoke(1);  // the player picks the size already in use
  EXPECT_FALSE(MyPlayerPrefs::HasKey("PCResolution"));
  EXPECT_EQ(DefaultHeadlessScreen().applyCount(), 0);
  // A real change is stored and applied at once, without waiting for the menu to close as the
  // phone's frame rate does.
  dd->SetValue(0);
  EXPECT_EQ(MyPlayerPrefs::GetString("PCResolution"), "1280x720");
  EXPECT_EQ(DefaultHeadlessScreen().lastApplied().width, 1280);
  EXPECT_TRUE(DefaultHeadlessScreen().fullScreen()) << "the window mode stays";
  // WinMode on means windowed, stored as 1; full screen was on until here.
  at<Toggle>("WinMode")->SetIsOn(true);
  EXPECT_FALSE(DefaultHeadlessScreen().fullScreen());
  EXPECT_EQ(MyPlayerPrefs::GetInt("PCWinMode"), 1);
}

TEST_F(PauseTest, APresetSwitchedOffAppliesNothingOnDesktopAndConsole) {
  for (RuntimePlatform p : {RuntimePlatform::LinuxPlayer, RuntimePlatform::Switch}) {
    SCOPED_TRACE(PlatformName(p));
    GameEnvironment::SetPCSetting(PCQSettings::Hi);
    // Removes any value already stored, so the one read below can only come from the toggle.
    MyPlayerPrefs::DeleteKey("PCSettings");
    pause(p);
    EXPECT_TRUE(at<Toggle>("Hi")->isOn());
    EXPECT_FALSE(at<Toggle>("Medium")->isOn()) << "the template's own choice gives way";
    int applied = 0;
    auto watch = GameEnvironment::OnApplyCameraQuality.Add([&] { ++applied; });
    at<Toggle>("Low")->SetIsOn(true);  // the group switches Hi off, which reports too
    // Two toggles change, Low on and Hi off, but only the one switched on may apply its preset;
    // otherwise the quality would be applied twice.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(GameEnvironment::PC_Setting, PCQSettings::Low);
    EXPECT_EQ(MyPlayerPrefs::GetInt("PCSettings"), 3);
    EXPECT_FALSE(at<Toggle>("Hi")->isOn());
    // The callback refers to the local counter, so it must be gone before this round ends.
    GameEnvironment::OnApplyCameraQuality.Remove(watch);
    Engine::ResetWorld();
    GameGUI::Pause = false;
    carObject = GameObject::Create("Car");
    car.object = carObject;
  }
}

TEST_F(PauseTest, DesktopVolumesApplyAtOnceButTheRaceStaysSilentUntilResumed) {
  GameEnvironment::SoundVolume = 1;
  pause(RuntimePlatform::LinuxPlayer);
  at<Slider>("Music")->SetValue(0.4f);
  at<Slider>("Sound")->SetValue(0.8f);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("MusicVolume"), 0.4f);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("SoundVolume"), 0.8f);
  // The new volume is stored already, but the listener stays at 0 because the race is still
  // paused.
  EXPECT_EQ(AudioListener::volume, 0);
  closeWith("BtnResume");
  // Half of the 0.8 set for Sound; that it equals the Music value is chance.
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.4f);
}

TEST_F(PauseTest, RemappingAndTheLayoutEditorOpenNothingWithoutAPadOrATemplate) {
  cstest::LogCapture log;
  pause(RuntimePlatform::Android);
  EXPECT_FALSE(shown("BtnLayout")) << "no editor template in this build";
  EXPECT_FALSE(shown("BtnGamePad"));
  GamePause* menu = GamePause::Instance.get();
  ASSERT_NE(menu, nullptr);
  // An opened remapping screen becomes a child of the menu, so the count before tells whether one
  // was added.
  const size_t children = menu->transform().children().size();
  menu->OpenGamePadSetup();
  EXPECT_TRUE(log.contains("no gamepad connected"));
  Input::SetJoystickNames({"Pad"});
  // With a pad named and a template set, both conditions for the remapping screen hold.
  menu->GamePadSetupPref = Ref<GameObject>(GameObject::Create("RemapTemplate"));
  menu->OpenGamePadSetup();
  menu->OpenGamePadSetup();  // one remapping screen at a time
  EXPECT_EQ(menu->transform().children().size(), children + 1);
  menu->ButtonPositionSetting();
  EXPECT_TRUE(shown("Title")) << "the panel stays without an editor to show";
  // The pad names are shared input state and would otherwise leave a pad connected for later
  // tests.
  Input::SetJoystickNames({});
}

}  // namespace

namespace {
using namespace racetest;

// The garage's options open the same menus with no race behind them.
TEST_F(RaceTest, OutsideARaceTheMenuIsASettingsScreenThatGoesBack) {
  h.loadSceneText(R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"},
    {"type": "SettingsMenu", "PhonePref": {"res": "Race/PausePanel"}, "DesktopPref": {"res": "Race/PausePanelPC"},
     "ConsolePref": {"res": "Race/PausePanelSwitch"}}]}]})");
  auto* opener = h.get("Canvas").GetComponent<SettingsMenu>();
  opener->Open();
  // The second call must not add another panel, as the child count below checks.
  opener->Open();  // one at a time
  h.frame();
  ASSERT_EQ(h.get("Canvas").transform().children().size(), 1u);
  EXPECT_EQ(h.text("Canvas/PausePanel/Panel/Title"), "Settings");
  EXPECT_EQ(h.text("Canvas/PausePanel/Panel/BtnResume/Label"), "Back");
  // Restart and the main menu make no sense without a race, so both buttons are switched off and
  // the resume button reads "Back".
  EXPECT_FALSE(h.get("Canvas/PausePanel/Panel/BtnRestart").activeSelf());
  EXPECT_FALSE(h.get("Canvas/PausePanel/Panel/BtnMainMenu").activeSelf());
  auto* music = h.get("Canvas/PausePanel/Panel/Music").GetComponent<Slider>();
  music->SetValue(0.25f);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("MusicVolume"), 0.25f);
  // In a race the listener would be silent while the menu is open; here it keeps its usual half of
  // the sound volume.
  EXPECT_FLOAT_EQ(AudioListener::volume, GameEnvironment::SoundVolume * 0.5f) << "nothing is paused here";
  bool cursorOff = false;
  // Remembers whether the cursor was ever switched off, even if it was switched on again later;
  // the callback is removed before the local flag goes away.
  auto watch = GameEnvironment::OnCursorSwitch.Add([&](bool on) { cursorOff |= !on; });
  ASSERT_TRUE(h.click("Canvas/PausePanel/Panel/BtnResume"));
  h.frame();
  EXPECT_EQ(h.find("Canvas/PausePanel"), nullptr);
  EXPECT_FALSE(cursorOff) << "the garage keeps its pointer";
  EXPECT_EQ(Time::timeScale, 1);
  GameEnvironment::OnCursorSwitch.Remove(watch);
  // The opener allows one menu at a time, so it must notice that the first one has been closed.
  opener->Open();
  h.frame();
  EXPECT_NE(h.find("Canvas/PausePanel"), nullptr) << "opens again once closed";
}

}  // namespace

// The input folder in a race: the gamepad scheme drives the car, the layout editor saves the
// scheme in use only, stored places that are not usable are mended, and on a desktop the touch
// controls stay away while Escape pauses and resumes.
#include "input/custom_rcc_control.h"
#include "input/desktop_controls.h"
#include "input/gamepad_setup.h"
#include "input_fixture.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/vehicle/components/vehicle_dashboard.h"
#include "race/autoplay.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/components/vehicle_controller.h"

namespace inputtest {
namespace {

// Runs the input code inside a real race on track_1, where a control scheme decides what reaches
// the car and which touch elements show. Platform, scheme and service are set before race(), which
// starts a free practice and returns once the start lights have let the car go. Layouts live in
// the store under a key for each scheme and element, next to a default key holding the design. RCC
// puts them on the screen, and the pause menu's editor writes them.
class RaceInputTest : public InputTest {
 protected:
  void race() {
    std::string error;
    ASSERT_TRUE(BeginFreePractice("track_1", false, error)) << error;
    ASSERT_TRUE(h.waitUntil([] { return RaceEnvironment::isStart; }, 15));
  }
  // Gives null when the element does not exist; callers that read a position rely on the race
  // scene being up.
  RectTransform* element(const std::string& name) {
    GameObject* g = h.find("RCC/CarControlUI/" + name);
    return g ? g->rectTransform() : nullptr;
  }
  // Uses the hierarchy's state, so an element under a switched-off parent counts as not shown.
  bool shown(const std::string& name) {
    GameObject* g = h.find("RCC/CarControlUI/" + name);
    return g && g->activeInHierarchy();
  }
};

TEST_F(RaceInputTest, TheGamepadSchemeDrivesTheCarWithThePadAndWithoutIt) {
  // Stored before the race begins; type 4 is the scheme that puts the car under the Custom
  // controller.
  MyPlayerPrefs::SetInt("Control_Type", 4);
  service();
  int pad = plug("Pad");
  race();
  EXPECT_EQ(DriveSettings::controllerType, DriveSettings::ControllerType::Custom);
  Gamepads::SetAxis(pad, PadAxis::RightTrigger, 1.f);
  h.seconds(3);
  // Let go here so that the throttle read at the end can come from the keyboard alone.
  Gamepads::SetAxis(pad, PadAxis::RightTrigger, 0);
  ASSERT_NE(VehicleDashboard::Instance.get(), nullptr);
  EXPECT_GT(VehicleDashboard::Instance->KMH, 20) << "the pad's throttle reaches the car";
  EXPECT_NE(h.text("HUD/SpeedPanel/Speed"), "0");
  // One adapter exactly: none would cut the pad off.
  EXPECT_EQ(h.find("HUD")->GetComponents<CustomRCCControl>().size(), 1u) << "the adapter stays";
  // Unplugged mid-race: the keys drive the same scheme.
  Gamepads::Disconnect(pad);
  h.seconds(2.1);
  EXPECT_FALSE(GamePadService::GamePadConnected) << "the poll runs on after the scene load";
  h.hold("up", true);
  h.seconds(0.5);
  h.hold("up", false);
  ASSERT_EQ(VehicleController::All().size(), 1u);
  // No frame is run between the release of the key and this read, so gas still has the value from
  // the held key.
  EXPECT_GT(VehicleController::All().front()->input.gas, 0.5f) << "the keyboard's throttle reaches the car";
}

TEST_F(RaceInputTest, TheEditorSavesTheLayoutOfTheSchemeInUseAndDefaultRestoresTheDesign) {
  SetRuntimePlatform(RuntimePlatform::Android);
  race();
  // A marker for scheme 3. It has to survive the edit of scheme 1 and turns up again when the
  // wheel scheme is chosen.
  MyPlayerPrefs::SetString("Control 3-Gas_setPOS", "-300,400,0");
  // The design position is stored during the race's start, so it can be read only after race().
  const std::string designed = MyPlayerPrefs::GetString("Gas_defPOS");
  ASSERT_FALSE(designed.empty());
  EXPECT_EQ(h.runScript("press GameGUI.ButtonPause\n"
                        "press GamePause.ButtonPositionSetting\n"
                        "drag HUD/PausePanel/PosSetting/Gas -120 60\n"
                        "press UIPositionSetting.Close\n"),
            "");
  Vec3 def = RCC::StrToVector(designed), placed = RCC::StrToVector(MyPlayerPrefs::GetString("Control 1-Gas_setPOS"));
  // The drag is -120 by 60; both limits stop 20 short of that to leave room for rounding and
  // scaling.
  EXPECT_LT(placed.x, def.x - 100) << MyPlayerPrefs::GetString("Control 1-Gas_setPOS");
  EXPECT_GT(placed.y, def.y + 40);
  EXPECT_EQ(element("Gas")->anchoredPosition, (Vec2{placed.x, placed.y}));
  EXPECT_EQ(MyPlayerPrefs::GetString("Control 3-Gas_setPOS"), "-300,400,0") << "another scheme's layout is left";
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Control 2-Gas_setPOS"));
  EXPECT_TRUE(h.get("HUD/PausePanel/Panel").activeSelf()) << "back to the menu";
  // Switching scheme puts that scheme's places up; switching back, the player's.
  EXPECT_EQ(h.runScript("press GamePause.SetTypeWheel\n"), "");
  // These are the numbers of the marker, which shows that the switch reads the other scheme's own
  // key.
  EXPECT_EQ(element("Gas")->anchoredPosition, (Vec2{-300, 400}));
  EXPECT_EQ(h.runScript("press GamePause.SetTypeUI\n"), "");
  EXPECT_EQ(element("Gas")->anchoredPosition, (Vec2{placed.x, placed.y}));
  EXPECT_EQ(h.runScript("press GamePause.ButtonPositionSetting\n"
                        "press UIPositionSetting.DefaultPos\n"
                        "press UIPositionSetting.Close\n"),
            "");
  // Default followed by Close writes the design under the scheme's key and does not delete the
  // key.
  EXPECT_EQ(MyPlayerPrefs::GetString("Control 1-Gas_setPOS"), designed);
  EXPECT_EQ(MyPlayerPrefs::GetString("Gas_defPOS"), designed) << "the design is never overwritten";
}

TEST_F(RaceInputTest, StoredPlacesThatAreNotFiniteOrOffTheScreenAreMended) {
  SetRuntimePlatform(RuntimePlatform::Android);
  race();
  // Taken before any bad string is stored, as the position that each of them has to fall back to.
  const Vec2 designed = element("Gas")->anchoredPosition;
  // Two values that are not finite, then too few numbers, too many, and one that is not a number.
  const char* bad[] = {"nan,0,0", "inf,5,0", "1,2", "1,2,3,4", "x,1,2"};
  for (const char* stored : bad) {
    SCOPED_TRACE(stored);
    MyPlayerPrefs::SetString("Control 1-Gas_setPOS", stored);
    RCC::Instance->RestoreLayout();
    EXPECT_EQ(element("Gas")->anchoredPosition, designed);
  }
  // Finite but far off to the upper left. Such a place is pulled back onto the screen, so the
  // checks are on the left and top edges, with half a pixel of tolerance.
  MyPlayerPrefs::SetString("Control 1-Brake_setPOS", "-99999,99999,0");
  RCC::Instance->RestoreLayout();
  const Rect r = element("Brake")->screenRect();
  EXPECT_GE(r.x, -0.5f);
  EXPECT_LE(r.y + r.height, Display::height + 0.5f);
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
}

TEST_F(RaceInputTest, OnADesktopTheTouchControlsStayAwayUnlessChosenAndEscapePausesAndResumes) {
  service();
  race();
  h.frame();
  for (const char* e : {"Gas", "Brake", "Left", "Right", "Handbrake"}) EXPECT_FALSE(shown(e)) << e;
  // With no stored choice and no pad, a desktop race uses the keyboard.
  EXPECT_EQ(DriveSettings::controllerType, DriveSettings::ControllerType::Keyboard);
  // The arrow keys also move the focus in menus, so a race has to keep them from selecting
  // something that Return would then press.
  EXPECT_EQ(h.runScript("hold up+right 0.5\n"), "");
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr) << "driving keys select no HUD button";
  EXPECT_EQ(h.runScript("key escape\nwait 0.1\n"), "");
  EXPECT_TRUE(GameGUI::Pause);
  ASSERT_NE(h.find("HUD/PausePanel"), nullptr);
  // The choice is made while paused, and its effect is checked after the second Escape has closed
  // the panel.
  EXPECT_EQ(h.runScript("click HUD/PausePanel/Panel/TypeTouch\n"), "");
  EXPECT_EQ(h.runScript("key escape\nwait 0.1\n"), "");
  EXPECT_FALSE(GameGUI::Pause);
  EXPECT_EQ(h.find("HUD/PausePanel"), nullptr);
  h.frame();
  // The choice is stored as well as applied to the running race.
  EXPECT_EQ(MyPlayerPrefs::GetInt(DesktopControls::kTouchOnDesktop), 1);
  EXPECT_TRUE(shown("Gas")) << "the player asked for them";
  EXPECT_TRUE(shown("Left"));
}

}  // namespace
}  // namespace inputtest

// Photo mode in the real garage: the main page's button enters it, the showroom stops gliding its
// camera while the rig holds it, and every way out (exit button, Escape, the component switched
// off, the scene going away) gives the camera, the glide, the menus, the clock, the sound, the
// pointer and a pad's focus back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/register_all.h"
#include "camera/photo_rig.h"
#include "camera/screen_shot.h"
#include "environment/fresh_save.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "garage/menu_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/components/physics.h"
#include "platform/render/camera.h"
#include "platform/system/language.h"
#include "platform/system/screen.h"
#include "platform/ui/event_system.h"
#include "support/env_var.h"
#include "support/harness.h"
#include "ui/dialogs.h"

namespace {
using namespace engine;

// Plays photo mode in the loaded garage scene through UI clicks and a key press, then compares the
// showroom with what it was before. The fixture starts each test from a fresh save, English texts
// and reset environments; OpenGarage loads the scene and waits until the camera has settled, so a
// pose read afterwards is a steady reference. One test repeats enter, check, leave and compare for
// three exits, the other leaves by loading another scene. Clock, listener volume and cursor
// outlive a scene, so TearDown sets them again for the next test.
constexpr const char* kPhotoButton = "Canvas/MainMenu/Main/Strip/Home/BtnPhoto";

class GaragePhotoTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  // Must stay below h: members are initialised in declaration order, and this one asks h for its
  // data directory.
  cstest::EnvVar pictures{"XDG_PICTURES_DIR", (h.dataDir() + "/pics").c_str()};

  void SetUp() override {
    UseFreshSave(std::filesystem::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    SetSystemLanguage(SystemLanguage::English);
    RegisterAllTypes();
  }
  void TearDown() override {
    // The world goes first, so whatever a component writes to the clock, volume or cursor while it
    // is destroyed is overwritten by the lines below.
    Engine::ResetWorld();
    Physics::Reset();
    Time::timeScale = 1;
    AudioListener::volume = 1;
    GetScreen().SetCursorVisible(true);
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RaceEnvironment::ResetAllForTests();
    ResetSystemLanguage();
  }

  // Has to return void, because the ASSERT macros leave a function with a bare return.
  void OpenGarage() {
    ASSERT_NE(h.loadScene("Garage"), nullptr);
    h.seconds(6);  // the camera has glided onto the main page's viewpoint
    ASSERT_TRUE(Menu_Manager::Instance);
  }
  Menu_Manager& mm() { return *Menu_Manager::Instance; }
  ScreenShot* shot() { return FindObjectOfType<ScreenShot>(); }
};

TEST_F(GaragePhotoTest, EveryWayOutGivesTheShowroomItsCameraAndTheMenusBack) {
  const char* routes[] = {"exit button", "Escape", "switched off"};
  for (const char* route : routes) {
    SCOPED_TRACE(route);
    OpenGarage();
    // Looked up again on each pass, since the world is emptied at the end of the loop and the next
    // OpenGarage brings a new component.
    Ref<ScreenShot> photo = shot();
    ASSERT_TRUE(photo) << "the camera layer adds photo mode to the garage";
    GameObject* cam = Camera::main()->gameObject();
    Transform* parent = cam->transform().parent();
    const Vec3 pos = cam->transform().position();
    const Quat rot = cam->transform().rotation();
    const float fov = Camera::main()->fieldOfView;
    Ref<GameObject> glided = mm().Menu_Camera_Transform;
    ASSERT_EQ(glided.get(), cam);
    // Neither value is the one photo mode sets (0 and visible) nor the one TearDown sets (1 and
    // visible), so a way out that restored a fixed default would fail below.
    AudioListener::volume = 0.3f;
    GetScreen().SetCursorVisible(false);

    EventSystem::current()->SetSelectedGameObject(&h.get(kPhotoButton));  // a pad's focus

    ASSERT_TRUE(h.click(kPhotoButton));
    h.frame();
    ASSERT_TRUE(photo->CamOn);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &h.get("PhotoMode/Shutter"));
    EXPECT_FALSE(mm().Menu_Camera_Transform);  // the showroom leaves the camera to the rig
    EXPECT_NE(cam->GetComponentInParent<ScreenShotCamera>(), nullptr);
    EXPECT_FALSE(h.get("Canvas/MainMenu").activeSelf());
    EXPECT_FALSE(h.get("Canvas/PilotPanel").activeSelf());
    EXPECT_TRUE(h.get("PhotoMode/Shutter").activeInHierarchy());
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_EQ(AudioListener::volume, 0.f);
    EXPECT_TRUE(GetScreen().cursorVisible());
    // Another viewpoint chosen meanwhile does not pull the camera out of the rig's hands.
    const Vec3 held = cam->transform().position();
    // Selects the tracks viewpoint behind the rig's back for a second of frames, then returns to
    // the main page so that the exit is judged from the page it was entered from.
    mm().Menu_ID = Menu_Manager::kTracks;
    h.seconds(1);
    EXPECT_LT(Vec3::Distance(cam->transform().position(), held), 1e-5f);
    mm().Menu_ID = Menu_Manager::kMainMenu;

    const std::string way = route;
    if (way == "exit button")
      ASSERT_TRUE(h.click("PhotoMode/ExitBtn"));
    else if (way == "Escape")
      h.press("Escape");
    else
      photo->SetEnabled(false);
    h.frame();
    EXPECT_FALSE(photo->CamOn);
    EXPECT_EQ(mm().Menu_Camera_Transform.get(), glided.get());
    EXPECT_EQ(cam->transform().parent(), parent);
    EXPECT_LT(Vec3::Distance(cam->transform().position(), pos), 1e-4f);
    // Compared by where forward ends up, because the quaternions q and -q are the same rotation
    // and comparing their components could reject an equal pose.
    EXPECT_LT(Vec3::Distance(cam->transform().rotation() * Vec3::forward(), rot * Vec3::forward()), 1e-4f);
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, fov);
    EXPECT_EQ(FindObjectsOfType<ScreenShotCamera>().size(), 0u);
    EXPECT_TRUE(h.get("Canvas/MainMenu").activeSelf());
    EXPECT_TRUE(h.get("Canvas/PilotPanel").activeSelf());
    EXPECT_FALSE(h.get("PhotoMode/Shutter").activeSelf());
    EXPECT_TRUE(h.get(kPhotoButton).activeInHierarchy());
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &h.get(kPhotoButton));
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.3f);
    EXPECT_FALSE(GetScreen().cursorVisible());
    EXPECT_FALSE(UI_Dialog_YesNo::Current) << "Escape left photo mode and asked nothing else";
    // The showroom glides again: another section's viewpoint is reached.
    mm().To_Track_Section();
    // The glide needs a running clock, so arriving here also shows that time moves again.
    h.seconds(5);
    EXPECT_LT(Vec3::Distance(cam->transform().position(), mm().Target_Track_Section->transform().position()), 0.05f);
    Engine::ResetWorld();
    Physics::Reset();
  }
}

TEST_F(GaragePhotoTest, LeavingTheGarageInPhotoModeRestartsTheClockAndAddsNothingToTheNextScene) {
  OpenGarage();
  ASSERT_TRUE(h.click(kPhotoButton));
  h.frame();
  ASSERT_EQ(Time::timeScale, 0.f);
  // Nothing has called an exit at this point: the clock is global and would stay at 0 in the next
  // scene unless photo mode releases it while its own scene is unloaded.
  h.loadScene("Empty");
  h.frame();
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_EQ(shot(), nullptr);
  EXPECT_EQ(FindObjectsOfType<ScreenShotCamera>().size(), 0u);
}

}  // namespace

// Photo mode on its real template: what entering takes (camera, clock, sound, HUD) and what every
// way of leaving gives back, in a race and in a scene without a race camera; the shutter without
// a window.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/register_all.h"
#include "camera/drift_roll.h"
#include "camera/media_share.h"
#include "camera/photo_rig.h"
#include "camera/screen_shot.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/clipboard.h"
#include "platform/system/pictures_open.h"
#include "platform/system/screen.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "support/env_var.h"
#include "support/harness.h"
#include "support/log_capture.h"

namespace {
using namespace engine;

// Checks photo mode on the real PhotoMode template inside a small scene made by hand. Build hangs
// a main camera under a race camera's pivot or under a plain mount, adds a HUD object and sets
// known values for clock, volume and cursor. ExpectEntered and ExpectGivenBack then describe the
// two states between which the tests move by CameraBtn and the various exits. The race pointer
// tells both helpers whether there is a race camera to check, so it must be null whenever the
// scene has none.
class PhotoModeTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  cstest::EnvVar pictures{"XDG_PICTURES_DIR", (h.dataDir() + "/pics").c_str()};
  VehicleCamera* race = nullptr;
  GameObject* cam = nullptr;
  GameObject* hud = nullptr;
  ScreenShot* shot = nullptr;

  void Build(bool withRaceCamera) {
    RegisterAllTypes();
    Transform* parent = nullptr;
    if (withRaceCamera) {
      race = GameObject::Create("Main Camera")->AddComponent<VehicleCamera>();
      parent = &race->pivot->transform();
    } else {
      parent = &GameObject::Create("Showroom")->transform();  // a garage's camera mount
    }
    cam = GameObject::Create("Camera", parent);
    cam->tag = "MainCamera";
    // An offset from the parent that is not zero, so ExpectGivenBack can tell a camera put back in
    // its place from one merely attached to the parent again.
    cam->transform().localPosition = {1, 2, 3};
    cam->AddComponent<Camera>()->fieldOfView = 50;
    cam->AddComponent<Camera_Angle_Script>();
    hud = GameObject::Create("Hud");
    GameObject* photo = Instantiate(Resources::Load("Camera/PhotoMode"));
    shot = photo->GetComponent<ScreenShot>();
    // Replaces the template's own list, so the HUD made here is what entering hides and leaving
    // shows.
    shot->HideObj = {Ref<GameObject>(hud)};
    Time::timeScale = 1;
    AudioListener::volume = 0.4f;
    GetScreen().SetCursorVisible(false);
    // Lets the new components run before a test presses anything.
    h.frame(2);
  }
  void TearDown() override {
    Time::timeScale = 1;
    AudioListener::volume = 1;
    GetScreen().SetCursorVisible(true);
    // The test's opener captures a local variable by reference, so it must not stay installed once
    // that test is over.
    SetFolderOpenerForTests(nullptr);
  }
  void ExpectEntered() {
    ASSERT_TRUE(shot->CamOn);
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_EQ(AudioListener::volume, 0.f);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(shot->ExitBtn->activeSelf());
    ASSERT_TRUE(shot->CamCont);
    EXPECT_NE(cam->GetComponentInParent<ScreenShotCamera>(), nullptr);  // the rig holds the camera
    EXPECT_TRUE(GetScreen().cursorVisible());
    EXPECT_FALSE(cam->GetComponent<Camera_Angle_Script>()->enabled());
    if (race) {
      EXPECT_FALSE(race->enabled());
    }
  }
  // The caller reads parent before entering, because the rig becomes an ancestor of the camera
  // while photo mode is on. The expected world position is Build's local offset carried through
  // that parent.
  void ExpectGivenBack(Transform* parent) {
    EXPECT_FALSE(shot->CamOn);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.4f);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FALSE(GetScreen().cursorVisible());
    EXPECT_EQ(cam->transform().parent(), parent);
    EXPECT_LT(Vec3::Distance(cam->transform().position(), parent->TransformPoint({1, 2, 3})), 1e-4f);
    EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->fieldOfView, 50.f);
    EXPECT_TRUE(cam->GetComponent<Camera_Angle_Script>()->enabled());
    if (race) {
      EXPECT_TRUE(race->enabled());
    }
  }
};

TEST_F(PhotoModeTest, EveryWayOutGivesTheCameraClockSoundAndCursorBack) {
  // The third entry names a different scene, not a different exit: it is built without a race
  // camera and leaves by the exit button like the first.
  const char* routes[] = {"exit button", "switched off", "race camera absent"};
  for (const char* route : routes) {
    SCOPED_TRACE(route);
    const bool garage = std::string(route) == "race camera absent";
    Build(!garage);
    Transform* parent = cam->transform().parent();
    shot->CameraBtn();
    h.frame();
    ExpectEntered();
    // Leaving has to bring back the 50 degrees from Build, not keep this value.
    cam->GetComponent<Camera>()->fieldOfView = 20;  // zoomed in photo mode
    if (std::string(route) == "switched off")
      shot->SetEnabled(false);
    else
      ASSERT_TRUE(h.click("PhotoMode/ExitBtn"));
    h.frame();
    ExpectGivenBack(parent);
    EXPECT_EQ(FindObjectsOfType<ScreenShotCamera>().size(), 0u);
    Engine::ResetWorld();
    Resources::Reset();
    // Build assigns race only when it makes a race camera. Without this line the third pass would
    // keep a pointer into the destroyed world, and the helpers would follow it.
    race = nullptr;
  }
}

TEST_F(PhotoModeTest, LeavingByASceneChangeRestartsTheClock) {
  Build(true);
  shot->CameraBtn();
  h.frame();
  ASSERT_EQ(Time::timeScale, 0.f);
  h.loadScene("Empty");
  h.frame();
  EXPECT_EQ(Camera::main(), nullptr);  // the borrowed camera went with its scene, not out of it
  EXPECT_EQ(Time::timeScale, 1.f);
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.4f);
}

TEST_F(PhotoModeTest, EnteredWhilePausedTheGameStaysPaused) {
  Build(true);
  // Set after Build, which starts the clock. Photo mode thus finds 0 on entry, and Exit must
  // return to that value instead of a fixed 1.
  Time::timeScale = 0;  // the pause menu stopped the clock
  shot->CameraBtn();
  h.frame();
  shot->Exit();
  EXPECT_EQ(Time::timeScale, 0.f);
}

TEST_F(PhotoModeTest, WithoutAWindowTheShutterSavesNothingAndSaysWhy) {
  Build(true);
  shot->CameraBtn();
  h.frame();
  cstest::LogCapture log;
  // The same button has two roles: the press above entered photo mode, and from here on it is the
  // shutter.
  shot->CameraBtn();
  shot->CameraBtn();  // pressed again while the first picture is being taken: ignored
  h.seconds(1);
  int notTaken = 0;
  // Each matching line adds 1, so a second press that was not ignored would bring the count to 2.
  for (auto& l : log.lines) notTaken += l.text.find("Picture not taken") != std::string::npos;
  EXPECT_EQ(notTaken, 1) << log.joined();
  EXPECT_FALSE(log.contains("save!"));
  EXPECT_FALSE(MediaShare::Instance->SharePanel->activeSelf());
  EXPECT_FALSE(std::filesystem::exists(h.dataDir() + "/pics/Countersteer/screenshot (1).png"));
  EXPECT_TRUE(shot->ExitBtn->activeSelf());  // the buttons came back
}

TEST_F(PhotoModeTest, TheSharePanelCopiesThePathAndOpensOnlyThePicturesFolder) {
  Build(true);
  std::filesystem::path opened;
  SetFolderOpenerForTests([&](const std::filesystem::path& f) {
    opened = f;
    return true;
  });
  MediaShare* share = MediaShare::Instance.get();
  // Set by hand, as no picture is taken in this test. The test does not create the folder itself
  // either, yet it must exist once OpenFolder has run.
  share->screenShotPath = h.dataDir() + "/pics/Countersteer/screenshot (1).png";
  share->CopyPath();
  EXPECT_EQ(ClipboardText(), share->screenShotPath);
  share->OpenFolder();
  EXPECT_EQ(opened, std::filesystem::path(h.dataDir()) / "pics" / "Countersteer");
  EXPECT_TRUE(std::filesystem::is_directory(opened));
}

}  // namespace

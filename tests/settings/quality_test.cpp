// Quality around scene loads (LiveTune), the camera effects' switches (Visuals, Vig_tog) and the
// frame-rate counter's figures.
#include <gtest/gtest.h>

#include <filesystem>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/register_environment.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/render/camera.h"
#include "platform/render/camera_effects.h"
#include "platform/ui/graphic.h"
#include "platform/render/register_render.h"
#include "platform/storage/data_folder.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "settings/quality.h"
#include "settings/register_settings.h"
#include "support/harness.h"

namespace {
using namespace engine;

class QualityTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  // The shared default screen, not one per test, so changes made by one test would carry over.
  // SetUp therefore puts its resolution and frame rate back each time.
  HeadlessScreen& screen = DefaultHeadlessScreen();
  void SetUp() override {
    SetDataFolderOverride(std::filesystem::path(h.dataDir()) / "save");
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    RegisterRenderTypes();
    RegisterEnvironmentTypes();
    RegisterSettingsTypes();
    screen.SetCurrent({1280, 720, 60}, false);
    // -1 is also what the Empty scene is expected to leave behind, so an untouched rate can be
    // told from 30 or 60.
    screen.SetTargetFrameRate(-1);
    GameEnvironment::StartRes = {1280, 720, 60};
  }
  void TearDown() override {
    Engine::ResetWorld();
    // The scene-load test switches the platform for the whole process, so it is put back for the
    // tests that follow.
    ResetRuntimePlatform();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
  }
};

TEST_F(QualityTest, SceneLoadsSetTheMenuRateAndTheStoredRateBack) {
  // The garage runs at 30 even with FPSHi set, while a track takes 60 or 30 from that setting.
  // With QualityHi at 0 the phone's width is halved, 1280 / 2 = 640, but the desktop keeps 1280.
  struct Case {
    RuntimePlatform platform;
    int fpsHi, qualityHi;
    const char* scene;
    int buildIndex;
    int rate;         // target after the load
    int width;        // screen width after the load
  } cases[] = {
      {RuntimePlatform::Android, 1, 1, "Garage", 1, 30, 1280},
      {RuntimePlatform::Android, 1, 1, "track_3", 5, 60, 1280},
      {RuntimePlatform::Android, 0, 0, "track_3", 5, 30, 640},  // a phone at reduced resolution
      {RuntimePlatform::Android, 1, 1, "Empty", 2, -1, 1280},   // the pass between scenes
      {RuntimePlatform::LinuxPlayer, 1, 1, "Garage", 1, 30, 1280},
      {RuntimePlatform::LinuxPlayer, 1, 0, "track_3", 5, 60, 1280},  // a desktop window is never halved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PlatformName(c.platform)) + " " + c.scene);
    SetRuntimePlatform(c.platform);
    // Needed in every round: the third case leaves the screen 640 wide, and the fourth expects
    // 1280 from a load that changes nothing.
    screen.SetCurrent({1280, 720, 60}, false);
    screen.SetTargetFrameRate(-1);
    MyPlayerPrefs::SetInt("FPSHi", c.fpsHi);
    MyPlayerPrefs::SetInt("QualityHi", c.qualityHi);
    // Called directly with a scene name and build index, so no scene has to be loaded and each
    // platform can be tried in turn.
    LiveTune::Apply(c.scene, c.buildIndex);
    EXPECT_EQ(screen.targetFrameRate(), c.rate);
    EXPECT_EQ(screen.currentResolution().width, c.width);
  }
}

TEST_F(QualityTest, OnlyTheFirstLiveTuneActsOnARealLoad) {
  GameObject* a = GameObject::Create("A");
  a->AddComponent<LiveTune>();
  // Loading a scene replaces the current one. Without this the first LiveTune would go with it,
  // and the last check would fail.
  DontDestroyOnLoad(a);
  GameObject* b = GameObject::Create("B");
  b->AddComponent<LiveTune>();
  // Both components start in this frame, and the one created first takes Instance.
  h.frame();
  ASSERT_TRUE(LiveTune::Instance);
  EXPECT_EQ(LiveTune::Instance->gameObject()->name, "A");
  Destroy(b);
  // Destroy takes effect as frames run, so one has to pass before Instance is checked again.
  h.frame();
  EXPECT_EQ(LiveTune::Instance->gameObject()->name, "A") << "a later one going leaves the first";
  ASSERT_NE(h.loadScene("Empty"), nullptr);
  EXPECT_EQ(screen.targetFrameRate(), -1) << "the pass through Empty changes nothing";
  EXPECT_TRUE(LiveTune::Instance);
}

TEST_F(QualityTest, AStoredVignetteTurnsOnAtStartAndTwoSwitchesComeBack) {
  // Stored before Visuals is created, since the value is read when that component starts.
  MyPlayerPrefs::SetInt("Viginette_Effect", 1);
  GameObject* cam = GameObject::Create("Main Camera");
  // Visuals is given no camera by the test, unlike Vig_tog further down, which gets one through
  // its field.
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  auto* vignette = cam->AddComponent<VignetteAndChromaticAberration>();
  auto* blur = cam->AddComponent<CameraMotionBlur>();
  // Off to begin with, so finding it on after the first frame shows that the stored 1 was applied.
  vignette->SetEnabled(false);
  auto* v = GameObject::Create("Visuals")->AddComponent<Visuals>();
  h.frame();
  EXPECT_TRUE(vignette->enabled());
  EXPECT_FALSE(blur->enabled()) << "motion blur defaults to off";
  // Each call flips the setting, 1 to 0 and then back to 1, and both the effect and the stored
  // value must follow.
  v->Change_Visuals_Viginette();
  EXPECT_FALSE(vignette->enabled());
  EXPECT_EQ(MyPlayerPrefs::GetInt("Viginette_Effect"), 0);
  v->Change_Visuals_Viginette();
  EXPECT_TRUE(vignette->enabled());
  EXPECT_EQ(MyPlayerPrefs::GetInt("Viginette_Effect"), 1);
  v->Change_Visuals_MotionBlur();
  EXPECT_TRUE(blur->enabled());
  EXPECT_EQ(MyPlayerPrefs::GetInt("MotionBlur_Effect"), 1);

  v->Viginette_Effect = 7;  // a value of a newer build is left alone
  v->Change_Visuals_Viginette();
  EXPECT_EQ(v->Viginette_Effect, 7);

  auto* tog = GameObject::Create("Buttons")->AddComponent<Vig_tog>();
  tog->Camera = Ref<GameObject>(cam);
  tog->Off();
  EXPECT_FALSE(vignette->enabled());
  tog->On();
  EXPECT_TRUE(vignette->enabled());
}

TEST_F(QualityTest, TheFrameRateAverageIsOverTheSamplesTaken) {
  auto* c = GameObject::Create("FPS")->AddComponent<FPSCounter>();
  h.frame();
  ASSERT_TRUE(c->Label);
  // The minimum starts at 999 and the maximum at 0, so the first sample replaces both.
  EXPECT_EQ(c->Line(), "fps2: 0,  average fps:  0.0 min fps:  999 max fps: 0");
  // A sample is a number of frames and the seconds they took: 30 / 0.5 = 60.
  c->AddSample(30, 0.5);
  EXPECT_EQ(c->Line(), "fps2: 60,  average fps:  60.0 min fps:  60 max fps: 60");
  // 15 / 0.5 = 30, which lowers the minimum, keeps the maximum at 60 and gives an average of (60 +
  // 30) / 2 = 45.
  c->AddSample(15, 0.5);
  EXPECT_EQ(c->Line(), "fps2: 30,  average fps:  45.0 min fps:  30 max fps: 60");
  // The label is refreshed while a frame runs, not by AddSample.
  h.frame();
  EXPECT_EQ(c->Label->text, c->Line());

  // Sampled from the frame loop: the headless frames run at 60 a second.
  auto* live = GameObject::Create("Live")->AddComponent<FPSCounter>();
  // 3.1 seconds is about 186 frames; the extra tenth keeps the end clear of a whole second, where
  // rounding could decide whether a sample counts.
  h.seconds(3.1);
  EXPECT_EQ(live->counter, 2);
  EXPECT_EQ(live->FramesPerSec, 60);

  GameObject* hidden = GameObject::Create("Hidden");
  // A counter that is not to be shown removes its component and leaves the object.
  hidden->AddComponent<FPSCounter>()->Show = false;
  h.frame(2);
  EXPECT_EQ(hidden->GetComponent<FPSCounter>(), nullptr);
}

}  // namespace

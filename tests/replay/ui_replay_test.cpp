// The replay controls on the real template: the slider's ends, speeds and frame steps, the fade
// and the record mode with its indicator.
#include "platform/system/platform_info.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "replay_fixture.h"

namespace replaytest {
namespace {

class ControlsTest : public ReplayTest {
 protected:
  GameObject* ghost = nullptr;
  RaceRecorder* rec = nullptr;
  UIReplay* ui = nullptr;

  void Open(int samples) {
    rec = WithGhost(Line(samples), &ghost);
    Time::timeScale = 0;  // as the results screen leaves it
    Instantiate(Resources::Load("Replay/ReplayControls"));
    h.frame(2);
    ui = UIReplay::Instance.get();
    ASSERT_NE(ui, nullptr);
  }
  void TearDown() override {
    ResetRuntimePlatform();
    ReplayTest::TearDown();
  }
  float Alpha() const { return ui->Group->alpha; }
};

TEST_F(ControlsTest, TheSliderSeeksOnlyWhilePausedAndStopsShortOfTheEnds) {
  Open(10);
  EXPECT_TRUE(ui->PlayBtn->activeSelf());  // opened paused
  struct Case {
    float value;
    float x;  // the sample the ghost is put at
  } cases[] = {{1.f, 8.f}, {0.f, 1.f}, {0.55f, 5.f}};
  for (const Case& c : cases) {
    ui->Video->SetValue(c.value);
    EXPECT_FLOAT_EQ(X(ghost), c.x) << c.value;
  }
  ui->Play();
  h.frame(3);
  const float playing = X(ghost);
  ui->Video->SetValue(0.f);  // moved by hand while playing: no seek
  EXPECT_GE(X(ghost), playing);
  h.frame();
  EXPECT_FLOAT_EQ(ui->Video->value(), rec->VideoProgress());  // the slider shows the progress again
}

TEST_F(ControlsTest, ASliderOverTooFewSamplesDoesNothing) {
  Open(2);
  ui->Video->SetValue(1.f);
  EXPECT_FLOAT_EQ(X(ghost), 0.f);
  ui->StepFrame();
  EXPECT_GT(X(ghost), 0.f);  // a step still moves along the one segment there is
}

TEST_F(ControlsTest, SpeedsAndFrameSteps) {
  Open(10);
  EXPECT_EQ(ui->SpeedTxt->text, "1x");
  ui->SpeedDown();
  ui->SpeedDown();
  ui->SpeedDown();  // stops at the slowest
  EXPECT_EQ(ui->SpeedTxt->text, "0.25x");
  EXPECT_EQ(Time::timeScale, 0.f);  // paused: a speed change does not start the clock
  ui->Play();
  EXPECT_EQ(Time::timeScale, 0.25f);
  h.frame(30);  // 0.125 s of record time
  EXPECT_NEAR(X(ghost), 1.28f, 0.2f);
  for (int i = 0; i < 6; ++i) ui->SpeedUp();
  EXPECT_EQ(ui->SpeedTxt->text, "4x");
  EXPECT_EQ(Time::timeScale, 4.f);
  ui->Pause();
  const float at = X(ghost);
  ui->StepFrame();
  EXPECT_NEAR(X(ghost) - at, (1 / 60.f) / (25 / 256.f), 1e-3f);
  ui->StepBack();
  EXPECT_NEAR(X(ghost), at, 1e-3f);
  ui->Play();  // the 4x speed is kept
  EXPECT_EQ(Time::timeScale, 4.f);
}

TEST_F(ControlsTest, ControlsFadeWhilePlayingAndComeBackAtATouch) {
  Open(200);
  ui->Play();
  h.seconds(2.9);
  EXPECT_FLOAT_EQ(Alpha(), 1.f);
  h.seconds(0.6);
  EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
  h.touch(0, {400, 300}, TouchPhase::Began);
  h.frame();
  EXPECT_FLOAT_EQ(Alpha(), 1.f);
  h.touch(0, {400, 300}, TouchPhase::Ended);
  h.frame();
  Input::SetTouches({});
  h.seconds(2.5);  // the delay started again at the touch
  EXPECT_FLOAT_EQ(Alpha(), 1.f);
  h.seconds(1.0);
  EXPECT_LT(Alpha(), 1.f);
  ui->Pause();
  EXPECT_FLOAT_EQ(Alpha(), 1.f);
}

TEST_F(ControlsTest, RecordModeHidesThePanelUntilPausedAndBlinksOnPhones) {
  for (bool phone : {true, false}) {
    SCOPED_TRACE(phone ? "iPhone" : "Android");
    SetRuntimePlatform(phone ? RuntimePlatform::IPhonePlayer : RuntimePlatform::Android);
    Open(200);
    GameObject* icon = ui->gameObject()->transform().Find("BtnRecord/RecIco")->gameObject();
    Image* ico = icon->GetComponent<Image>();
    const Color idle = ico->color;
    ASSERT_TRUE(h.click(ui->gameObject()->path() + "/BtnRecord"));
    EXPECT_TRUE(ui->Recording);
    EXPECT_FALSE(ui->Panel->activeSelf());
    EXPECT_GT(Time::timeScale, 0.f);
    EXPECT_EQ(static_cast<bool>(ui->RecBtn), phone);  // elsewhere the indicator removed itself
    if (phone) {
      EXPECT_EQ(ico->color, ui->RecBtn->RecordColor);
      bool blinked = false;
      for (int i = 0; i < 90; ++i) {
        h.frame();
        blinked |= !ico->enabled();
      }
      EXPECT_TRUE(blinked);
    } else {
      EXPECT_EQ(ico->color, idle);
    }
    ui->Pause();  // pausing leaves record mode
    EXPECT_FALSE(ui->Recording);
    EXPECT_TRUE(ui->Panel->activeSelf());
    EXPECT_TRUE(ico->enabled());
    if (phone) {
      EXPECT_EQ(ico->color, ui->RecBtn->PauseColor);
      h.seconds(1.2);
      EXPECT_TRUE(ico->enabled());  // the blinking stopped
    }
    Destroy(ui->gameObject());
    RaceRecorder::Destroy();
    h.frame();
  }
}

TEST_F(ControlsTest, TheEndOrbitsTheCarThenPausesAndPlayStartsAgain) {
  GameObject::Create("RaceCamera")->AddComponent<VehicleCamera>();
  Open(40);  // about 3.9 s of record
  ReplayCamera::Begin(ghost);
  Transform& cam = VehicleCamera::Instance->transform();
  ui->Play();
  h.seconds(4.5);
  EXPECT_FALSE(rec->isPlay);
  EXPECT_GT(Time::timeScale, 0.f);  // orbiting
  const Vec3 before = cam.position();
  h.seconds(0.5);
  EXPECT_GT(Vec3::Distance(before, cam.position()), 0.3f);
  EXPECT_NEAR(Vec3::Distance(cam.position(), ghost->transform().position()),
              Vec3::Distance(before, ghost->transform().position()), 0.01f);  // about the car

  ui->Play();  // in the orbit: the replay starts again and the old orbit's pause never comes
  h.frame();
  EXPECT_LT(X(ghost), 1.f);
  h.seconds(4.5);
  EXPECT_GT(Time::timeScale, 0.f);
  h.seconds(5.0);
  EXPECT_EQ(Time::timeScale, 0.f);  // the new orbit ended in a pause
  EXPECT_TRUE(ui->PlayBtn->activeSelf());
}

}  // namespace
}  // namespace replaytest

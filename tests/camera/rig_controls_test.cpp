// The photo rig's controls: the drag's pitch limits, the mouse wheel's zoom (which never turns
// the camera), the three-finger dolly's range and the swipe's spin, paused or not.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "camera/photo_rig.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"
#include "platform/system/platform_info.h"
#include "support/harness.h"

namespace {
using namespace engine;

// Feeds mouse, wheel and touch input to the real PhotoRig template, frame by frame, and checks how
// far the rig turns, zooms and moves. SetUp creates the main camera before the rig, then runs a
// frame so that the rig can take hold of it. Drags and swipes turn the controller's transform, the
// dolly moves the lens along its local z, and the wheel changes the camera's field of view. Input
// is only seen when a frame runs, so each gesture is a series of set input, then step.
class RigTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  GameObject* cam = nullptr;
  CameraController* cc = nullptr;
  GameObject* lens = nullptr;

  void SetUp() override {
    RegisterAllTypes();
    cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->fieldOfView = 60;
    GameObject* rig = Instantiate(Resources::Load("Camera/PhotoRig"));
    cc = rig->GetComponentInChildren<CameraController>();
    lens = rig->GetComponentInChildren<ScreenShotCamera>()->gameObject();
    h.frame();
  }
  void TearDown() override {
    ResetRuntimePlatform();
    Time::timeScale = 1;
  }
  // Euler angles may read from 0 to 360, so 350 becomes -10. Without this, a pitch a hair below 0
  // would read as almost 360 and miss the limit of 0.
  float Pitch() const {
    const float x = cc->transform().localEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
};

TEST_F(RigTest, DragsTurnTheRigButNeverPitchItPastItsLimits) {
  const struct {
    float dy;  // pixels per frame, up the screen
    float pitch;
  } cases[] = {{-200, 45}, {400, 0}};
  auto move = [&](Vec2 p, bool down) {
    h.mouse(p, down);
    h.frame();
  };
  // Eight steps of -200 pixels make 1600, enough to reach the limit of 45. The second case starts
  // from there and drags 3200 pixels the other way, down to 0.
  for (auto c : cases) {
    move({640, 360}, true);
    for (int i = 0; i < 8; ++i) move({640, 360 + c.dy * static_cast<float>(i + 1)}, true);
    // The jump back to the centre is made with the button up, so it does not count as a drag.
    move({640, 360}, false);
    EXPECT_NEAR(Pitch(), c.pitch, 1e-3f) << c.dy;
  }
  const float yaw = cc->transform().localEulerAngles().y;
  move({640, 360}, true);
  move({640 + Display::width / 4.f, 360}, true);  // a quarter of the screen: a quarter of 90 degrees
  move({640, 360}, false);
  // DeltaAngle takes the shorter way round, so a yaw that crosses 360 still gives 22.5.
  EXPECT_NEAR(Mathf::DeltaAngle(yaw, cc->transform().localEulerAngles().y), 22.5f, 0.05f);
}

TEST_F(RigTest, TheWheelZoomsWithinItsRangeAndNeverTurnsTheCamera) {
  const Vec3 fwd = cam->transform().forward(), up = cam->transform().up();
  Input::AddScroll({0, 4});
  h.frame();
  EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->fieldOfView, 60 - 4 * 1.5f);
  // Forty notches of 5 at 1.5 degrees ask for 300 degrees more than the current 54, so 120 can
  // only be the upper limit.
  for (int i = 0; i < 40; ++i) {
    Input::AddScroll({0, -5});
    h.frame();
  }
  EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->fieldOfView, 120.f);
  EXPECT_LT(Vec3::Distance(fwd, cam->transform().forward()), 1e-5f);
  EXPECT_LT(Vec3::Distance(up, cam->transform().up()), 1e-5f);
}

TEST_F(RigTest, TheDollyKeepsTheCameraBetweenThreeAndFifteenMetres) {
  SetRuntimePlatform(RuntimePlatform::Android);
  auto fingers = [&](float y, TouchPhase phase) {
    // The fingers keep 100 pixels between them and share one height, so the gesture is a pure
    // vertical move with no pinch in it.
    for (int f = 0; f < 3; ++f) h.touch(f, {400.f + 100 * f, y}, phase);
    h.frame();
  };
  const struct {
    float toY;
    float z;
  } cases[] = {{5000, -3}, {-20000, -15}};
  for (auto c : cases) {
    fingers(300, TouchPhase::Began);
    for (int i = 1; i <= 6; ++i) fingers(300 + (c.toY - 300) * i / 6.f, TouchPhase::Moved);
    // Lifts all fingers for a frame, so the next case begins a new gesture instead of continuing
    // this one.
    Input::SetTouches({});
    h.frame();
    EXPECT_FLOAT_EQ(lens->transform().localPosition.z, c.z) << c.toY;
  }
}

TEST_F(RigTest, ASwipeSpinsForItsTimeAndNotWhilePaused) {
  Swipe* sw = cc->GetComponent<Swipe>();
  EXPECT_NEAR(sw->m_RotTime, 0.7f, 1e-6f);  // one second less the rig's 0.3 recoil
  sw->DoSwipe(true, 0.25f, Display::width / 2.f);
  // Half a screen is 45 degrees at 90 per screen width, and 45 / 0.25 s = 180 degrees per second.
  EXPECT_FLOAT_EQ(sw->m_RotSpeed, 180.f);  // half the screen in a quarter second
  Time::timeScale = 0;
  const float yaw = cc->transform().localEulerAngles().y;
  h.frame(30);
  EXPECT_FLOAT_EQ(cc->transform().localEulerAngles().y, yaw);
  Time::timeScale = 1;
  // Longer than the 0.7 s spin. The yaw was read before the pause, so the full 63 degrees below
  // also show that the pause used up none of the spin.
  h.seconds(1);
  EXPECT_LE(sw->m_RotSpeed, 0.f);
  // Speed falls evenly from 180 to 0 over 0.7 s: 63 degrees in all, give or take a frame.
  EXPECT_NEAR(Mathf::DeltaAngle(yaw, cc->transform().localEulerAngles().y), 63.f, 3.f);
  // A swipe of zero duration has no speed to compute from distance over time, and must give 0
  // rather than infinity.
  sw->DoSwipe(false, 0, 300);
  EXPECT_EQ(sw->m_RotSpeed, 0.f);
}

}  // namespace

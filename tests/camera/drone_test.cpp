// The drone camera: the hand-over of the race camera, its chase speed, the bounds of its bank,
// the orbit, moves without duration, and the pause; the drift roll's fade; the stored view.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/register_all.h"
#include "camera/camera_quality.h"
#include "camera/drift_roll.h"
#include "camera/drone_camera.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "race/game_gui.h"
#include "replay/replay_camera.h"
#include "support/harness.h"

namespace {
using namespace engine;

class DroneTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  VehicleCamera* race = nullptr;
  GameObject* pivot = nullptr;
  GameObject* car = nullptr;

  void SetUp() override {
    RegisterAllTypes();
    GameObject* rig = GameObject::Create("Main Camera");
    race = rig->AddComponent<VehicleCamera>();
    pivot = race->pivot.get();
    GameObject* cam = GameObject::Create("Camera", &pivot->transform());
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->fieldOfView = 45;
    car = GameObject::Create("Ghost");
    RaceEnvironment::isStart = true;
    Time::timeScale = 1;
  }
  void TearDown() override {
    RaceEnvironment::Reset();
    Time::timeScale = 1;
  }
  DroneCamera* Begin() {
    EXPECT_TRUE(BeginDroneCamera(car));
    return DroneCamera::Instance.get();
  }
  static bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(DroneTest, TheHandOverCarriesThePivotAndSwitchesTheRaceCameraOff) {
  InstallDroneCamera();
  ReplayCamera::Begin(car);  // the replay's own entry point
  DroneCamera* d = DroneCamera::Instance.get();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Target.get(), car);
  EXPECT_EQ(pivot->transform().parent(), &d->CameraPos->transform());
  EXPECT_EQ(pivot->transform().localPosition, Vec3::zero());
  EXPECT_FALSE(race->enabled());
  h.frame();
  // Started behind the car at maxDistance (and chased it for one frame), the camera at 60 degrees.
  EXPECT_NEAR(Vec3::Distance(d->transform().position(), car->transform().position()),
              d->maxDistance - d->ChaseSpeed(d->maxDistance) / 60.f, 1e-3f);
  EXPECT_LT(d->transform().position().z, 0.f);
  EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 60.f);
  ReplayCamera::ResetForTests();
}

TEST_F(DroneTest, ChaseSpeedRampsBetweenItsDistances) {
  DroneCamera* d = Begin();
  const struct {
    float dist, speed;
  } cases[] = {{0, 1}, {5, 1}, {12.5f, 15.5f}, {20, 30}, {100, 30}};
  for (auto c : cases) EXPECT_FLOAT_EQ(d->ChaseSpeed(c.dist), c.speed) << c.dist;
  d->maxDistance = 0;  // a degenerate ramp is a step, never NaN
  EXPECT_FLOAT_EQ(d->ChaseSpeed(5), 1.f);
  EXPECT_FLOAT_EQ(d->ChaseSpeed(5.01f), 30.f);
}

TEST_F(DroneTest, TheBankStaysWithinFifteenDegreesWhateverTheSidewaysMotion) {
  DroneCamera* d = Begin();
  d->RollSmoosh = 1;  // no smoothing: the goal itself shows
  h.frame();
  for (int i = 0; i < 30; ++i) {
    // The camera is thrown sideways each frame, far more than any wander moves it.
    d->CamPos->transform().localPosition.x += (i % 2 ? 40.f : -40.f);
    h.frame();
    float z = d->CameraPos->transform().localEulerAngles().z;
    if (z > 180) z -= 360;
    EXPECT_LE(std::fabs(z), 15.f + 1e-3f) << i;
  }
}

TEST_F(DroneTest, OrbitTurnsAboutTheCarAndTheChaseStaysOffUntilAReset) {
  DroneCamera* d = Begin();
  h.frame();
  const Vec3 c = car->transform().position();
  const Vec3 before = d->transform().position() - c;
  bool done = false;
  d->Orbit(5, [&] { done = true; });
  h.seconds(5.5);
  ASSERT_TRUE(done);
  const Vec3 after = d->transform().position() - c;
  const float turned = std::acos(std::clamp(Vec3::Dot(before.normalized(), after.normalized()), -1.f, 1.f)) * kRad2Deg;
  EXPECT_NEAR(turned, 75.f, 1.f);
  EXPECT_FALSE(d->EnableUpdate);
  const Vec3 parked = d->transform().position();
  h.seconds(1);
  EXPECT_EQ(d->transform().position(), parked);  // no chase while parked
  d->ResetPosition();
  EXPECT_TRUE(d->EnableUpdate);
  EXPECT_EQ(d->CamPos->transform().localPosition, Vec3::zero());
}

TEST_F(DroneTest, MovesWithoutDurationAndAStoppedClockLeaveEverythingFinite) {
  DroneCamera* d = Begin();
  d->MinMoveTime = d->MaxMoveTime = 0;
  d->UpDownPauseMin = d->UpDownPauseMax = 0;
  h.frame(30);
  EXPECT_TRUE(Finite(d->CamPos->transform().localPosition));
  EXPECT_TRUE(Finite(d->transform().position()));
  car->transform().SetPosition({0, 0, 40});  // far ahead: the drone would race after it
  Time::timeScale = 0;
  const Vec3 frozen = d->transform().position(), cam = d->CamPos->transform().localPosition;
  h.frame(20);
  EXPECT_EQ(d->transform().position(), frozen);
  EXPECT_EQ(d->CamPos->transform().localPosition, cam);
  Time::timeScale = 1;
  h.frame();
  EXPECT_GT(d->transform().position().z, frozen.z);
}

TEST_F(DroneTest, TheDriftRollFadesWhenTheCarRunsStraight) {
  GameObject* cam = Camera::main()->gameObject();
  auto* roll = cam->AddComponent<Camera_Angle_Script>();
  h.frame();
  roll->Last_Drift_Angle = 0.5f;  // the car was at half a radian; it has none now (no car: 0)
  h.frame();
  float z = cam->transform().localEulerAngles().z;
  EXPECT_NEAR(z, 10.f * 0.99f, 0.05f);  // a step down from 10 degrees, not a snap to half a degree
  h.seconds(5);
  z = cam->transform().localEulerAngles().z;
  EXPECT_GT(z, 0.f);
  EXPECT_LT(z, 1.f);
}

TEST(RaceView, AStoredViewOutsideTheViewsStartsTheRaceInViewZero) {
  cstest::Harness h;
  RegisterAllTypes();
  const struct {
    int stored, view;
  } cases[] = {{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {INT_MAX, 0}};
  EXPECT_EQ(GameGUI::StoredCameraView(), 0);  // absent
  for (auto c : cases) {
    MyPlayerPrefs::SetInt(PrefKeys::HUDCamera, c.stored);
    EXPECT_EQ(GameGUI::StoredCameraView(), c.view) << c.stored;
  }
  VehicleCamera* vc = GameObject::Create("Rig")->AddComponent<VehicleCamera>();
  vc->cameraSwitchCount = 3;
  vc->ChangeCamera();
  EXPECT_EQ(vc->cameraSwitchCount, 0);  // the last view wraps to the first
}

TEST(CameraQuality, EachPresetSwitchesOffItsOwnList) {
  cstest::Harness h;
  RegisterAllTypes();
  GameObject* go = GameObject::Create("Effects");
  Camera* low = go->AddComponent<Camera>();
  Camera* hi = go->AddComponent<Camera>();
  low->SetEnabled(false);
  auto* sw = GameObject::Create("Switch")->AddComponent<BuildSwichCamera>();
  sw->LowMode = {Ref<Component>(low)};
  sw->HiMode = {Ref<Component>(hi)};
  const struct {
    PCQSettings preset;
    bool lowOn, hiOn;
  } cases[] = {{PCQSettings::Ultra, true, true}, {PCQSettings::Hi, true, false}, {PCQSettings::Low, false, true}};
  for (auto c : cases) {
    hi->SetEnabled(true);
    GameEnvironment::PC_Setting = c.preset;
    sw->ApplyQuality();
    EXPECT_EQ(low->enabled(), c.lowOn) << static_cast<int>(c.preset);
    EXPECT_EQ(hi->enabled(), c.hiOn) << static_cast<int>(c.preset);
  }
  GameEnvironment::PC_Setting = PCQSettings::Ultra;
}

}  // namespace

// Trackside cameras: which point films the car, the race camera's trackside view taken over and
// given back (with the camera's zoom and drift roll), a replay cutting between the points and
// the drone, photo mode in between, and every track's placed cameras.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "camera/drift_roll.h"
#include "camera/drone_camera.h"
#include "camera/photo_rig.h"
#include "camera/trackside.h"
#include "environment/race_environment.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "support/harness.h"

namespace {
using namespace engine;

// Everything is built in code: a race camera whose pivot carries the main camera, and a manager
// whose children are points at x = 0, 60 and 120. A test moves the car along x, steps frames and
// reads the pivot's parent to learn who films.
class TracksideTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  VehicleCamera* race = nullptr;
  GameObject* cam = nullptr;
  GameObject* car = nullptr;
  CameraManager* manager = nullptr;
  RaceCamera *a = nullptr, *b = nullptr, *d = nullptr;

  void SetUp() override {
    RegisterAllTypes();
    race = GameObject::Create("Main Camera")->AddComponent<VehicleCamera>();
    // The pivot has to exist as soon as VehicleCamera is added, because the camera is hung on it
    // before any frame has run.
    cam = GameObject::Create("Camera", &race->pivot->transform());
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->fieldOfView = 60;
    cam->AddComponent<Camera_Angle_Script>();
    car = GameObject::Create("Car");
    manager = GameObject::Create("TracksideCameras")->AddComponent<CameraManager>();
    // Target is static and outlives the fixture, so TearDown clears it again.
    CameraManager::Target = car;
    // Two cameras by the road, 60 m apart, and a drone stretch beyond; 50 m of reach each.
    a = Point("A", {0, 4, 0}, RaceCameraType::Ordinal);
    b = Point("B", {60, 4, 0}, RaceCameraType::Ordinal);
    d = Point("D", {120, 4, 0}, RaceCameraType::Drone);
    RaceEnvironment::isStart = true;
    Time::timeScale = 1;
  }
  void TearDown() override {
    CameraManager::Target.reset();
    RaceEnvironment::Reset();
    Time::timeScale = 1;
  }
  // Points are children of the manager and keep the default Distance. The x values in the tests
  // rely on that reach of 50 m.
  RaceCamera* Point(const char* name, Vec3 at, RaceCameraType type) {
    GameObject* go = GameObject::Create(name, &manager->transform());
    go->transform().SetPosition(at);
    auto* p = go->AddComponent<RaceCamera>();
    p->Type = type;
    return p;
  }
  void Fixed(bool on) {
    race->cameraMode = on ? VehicleCamera::CameraMode::FIXED : VehicleCamera::CameraMode::TPS;
  }
  Transform* PivotParent() const { return race->pivot->transform().parent(); }
};

TEST_F(TracksideTest, TheNearestPointInReachFilmsAndKeepsTheCarWhileItStaysInReach) {
  struct Case {
    const char* what;
    RaceCamera* current;
    float x;  // m along the road
    bool withDrone;
    RaceCamera* want;
  };
  // At x = 40 the car is 40 m along the road from A and 20 m from B. With A current it stays with
  // A, with nobody current it goes to B. At 55 it is past A's 50 m, so A loses it. At 125 D is
  // only 5 m away but is a drone point, and B at 65 m is out of reach, which leaves null.
  const Case cases[] = {
      {"beside A", nullptr, 5, false, a},
      {"nearer B, but A still reaches", a, 40, false, a},
      {"A out of reach", a, 55, false, b},
      {"no one filming, B is nearest", nullptr, 40, false, b},
      {"past every camera of a race", nullptr, 160, false, nullptr},
      {"a replay's drone stretch", nullptr, 150, true, d},
      {"a race ignores drone points", nullptr, 125, false, nullptr},
      {"beyond every reach", nullptr, 400, true, nullptr},
  };
  for (const Case& c : cases) {
    // Current is an input to the choice, so it is set for each case and the order of the cases
    // does not matter.
    manager->Current = c.current;
    EXPECT_EQ(manager->Choose({c.x, 0, 0}, c.withDrone), c.want) << c.what;
  }
}

TEST_F(TracksideTest, TheTracksideViewTakesThePivotAndGivesItBackWithZoomAndRoll) {
  // Both A (45 m) and B (15 m) reach this spot. That B films as soon as the view is switched shows
  // the chase view had not already settled on A.
  car->transform().SetPosition({45, 0, 0});
  h.frame();
  EXPECT_EQ(PivotParent(), &race->transform()) << "the chase view keeps its pivot";

  Fixed(true);
  h.frame();
  ASSERT_EQ(PivotParent(), &b->transform());
  EXPECT_EQ(manager->Current.get(), b);
  EXPECT_FALSE(cam->GetComponent<Camera_Angle_Script>()->enabled()) << "a camera on a stand does not bank";
  const Vec3 seen = cam->transform().forward();
  // The aim is one metre above the car's origin, not at the road. A dot product above 0.999 allows
  // about 2.5 degrees of error.
  const Vec3 toCar = (Vec3{45, 1, 0} - Vec3{60, 4, 0}).normalized();
  EXPECT_GT(Vec3::Dot(seen, toCar), 0.999f);
  EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->fieldOfView, 60.f) << "15 m away: no zoom";

  // B is current and 40 m is still within its 50 m, so there is no cut and the zoom read below is
  // B's.
  car->transform().SetPosition({100, 0, 0});  // 40 m past B: zoomed in
  h.frame();
  EXPECT_LT(cam->GetComponent<Camera>()->fieldOfView, 35.f);

  // Out of every point's reach the race camera's own trackside view films again.
  car->transform().SetPosition({300, 0, 0});
  h.frame();
  EXPECT_EQ(PivotParent(), &race->transform());
  // Changing the parent is not enough: an offset left over from the stand would shift the race
  // camera's own view.
  EXPECT_EQ(race->pivot->transform().localPosition, Vec3::zero());
  EXPECT_TRUE(cam->GetComponent<Camera_Angle_Script>()->enabled());
  EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->fieldOfView, 60.f);

  // Another view chosen with the camera button gives the pivot back at once.
  car->transform().SetPosition({2, 0, 0});
  // The mode is still FIXED, so a point takes the pivot again as soon as the car comes into reach.
  h.frame();
  ASSERT_EQ(PivotParent(), &a->transform());
  Fixed(false);
  h.frame();
  EXPECT_EQ(PivotParent(), &race->transform());
  EXPECT_TRUE(cam->GetComponent<Camera_Angle_Script>()->enabled());
}

TEST_F(TracksideTest, PhotoModeTakenMeanwhileFindsTheCameraWhereItLeftIt) {
  Fixed(true);
  car->transform().SetPosition({5, 0, 0});
  h.frame();
  ASSERT_EQ(PivotParent(), &a->transform());
  const Vec3 at = cam->transform().position();
  GameObject* rig = GameObject::Create("Rig");
  rig->AddComponent<ScreenShotCamera>();  // borrows the camera and switches the race camera off
  // Out of A's reach (58 m) and 2 m from B, this would normally cause a cut. Three frames show
  // that none happens while the camera is borrowed.
  car->transform().SetPosition({58, 0, 0});
  h.frame(3);
  EXPECT_EQ(PivotParent(), &a->transform()) << "the pivot waits for the borrowed camera";
  // No frame runs between giving back and the two checks after it, so they see the return alone
  // and not a cut by the manager.
  rig->GetComponent<ScreenShotCamera>()->GiveBack();
  DestroyImmediate(rig);
  EXPECT_EQ(cam->transform().parent(), &race->pivot->transform());
  EXPECT_LT(Vec3::Distance(cam->transform().position(), at), 1e-4f);
  // The cut held back so far happens on the first frame after the return, and the camera rides
  // along with no offset from its pivot.
  h.frame();
  EXPECT_EQ(PivotParent(), &b->transform());
  EXPECT_EQ(cam->transform().localPosition, Vec3::zero());
}

TEST_F(TracksideTest, AReplayCutsBetweenThePointsAndTheDroneAndLeavesTheOrbitToTheDrone) {
  // D is 30 m away and B 90 m. Fixed is not called in this test: after BeginDroneCamera the points
  // film without it.
  car->transform().SetPosition({150, 0, 0});
  ASSERT_TRUE(BeginDroneCamera(car));
  DroneCamera* drone = DroneCamera::Instance.get();
  Transform* dronePos = &drone->CameraPos->transform();
  h.frame();
  EXPECT_EQ(PivotParent(), dronePos) << "a drone stretch";
  car->transform().SetPosition({62, 0, 0});
  h.frame();
  EXPECT_EQ(PivotParent(), &b->transform());
  // The car stays 2 m from B from here on, so only the orbit can explain why the pivot goes to the
  // drone and stays there for two frames.
  drone->Orbit(5);  // the end of the playback
  h.frame(2);
  EXPECT_EQ(PivotParent(), dronePos);
  drone->ResetPosition();  // a seek while paused: the cuts resume
  h.frame();
  EXPECT_EQ(PivotParent(), &b->transform());
}

TEST_F(TracksideTest, EveryTrackHasCamerasByTheRoadAndTheListPlacesThem) {
  GameObject* tpl = Resources::Load("Camera/CameraSettingList");
  ASSERT_NE(tpl, nullptr);
  const auto* list = tpl->GetComponent<CameraSettingList>();
  ASSERT_NE(list, nullptr);
  for (int n = 1; n <= 11; ++n) {
    const std::string id = "track_" + std::to_string(n);
    SCOPED_TRACE(id);
    const CameraInfo* info = list->Find(id);
    ASSERT_NE(info, nullptr);
    GameObject* placed = list->Create(id, manager->gameObject());
    ASSERT_NE(placed, nullptr);
    int ordinal = 0, drone = 0;
    for (RaceCamera* c : placed->GetComponentsInChildren<RaceCamera>()) {
      (c->Type == RaceCameraType::Ordinal ? ordinal : drone)++;
      EXPECT_FLOAT_EQ(c->Distance, 50.f);
    }
    EXPECT_GE(ordinal, 2);
    EXPECT_GE(drone, 1);
    // Removed each round, so that one track's points do not pile up under the manager beside the
    // next track's.
    DestroyImmediate(placed);
  }
  // An id the list does not hold gives null from both calls, not an empty group of cameras.
  EXPECT_EQ(list->Find("Garage"), nullptr);
  EXPECT_EQ(list->Create("Garage", nullptr), nullptr);
}

}  // namespace

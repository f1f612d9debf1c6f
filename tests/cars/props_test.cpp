/*
 * Puts a drivable car with its props on a physics road, and a second car with kits and liveries in
 * a tuning scene, then checks what the props show, store and do to the car. Road tests share
 * DrivingTest, which loads the road, and Cruise, which works the pedals from the speed error while
 * h lets time pass. Tests that set the pedals themselves disable Cruise first, since it would
 * write over them. The kit and livery tests use the plain CarsTest fixture, and the panel test
 * edits the road car's live parameters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cars/car_props.h"
#include "cars/tuning_panels.h"
#include "cars_fixture.h"
#include "environment/pref_keys.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/rcc.h"

namespace carstest {
namespace {

using engine::VehicleController;

// Holds the car at a set speed on a straight road, like a driver with a steady foot.
struct Cruise : engine::Component, engine::VehicleInputSource {
  float targetKmh = 0;  // km/h; 0 brakes to a stop and rolls
  // Needs a VehicleController on the same object, as the lookup result is used unchecked.
  void Start() override { GetComponent<VehicleController>()->AddInputSource(this); }
  void WriteInput(VehicleController& car, engine::VehicleInput& in, float) override {
    float err = targetKmh - car.speed();
    in.steer = 0;
    in.handbrake = 0;
    // At the target a tenth of the gas holds the speed. The pedal is fully down from 4.5 km/h too
    // slow (0.1 + 4.5 * 0.2 = 1) and fully up from 0.5 km/h too fast.
    in.gas = targetKmh > 0 ? std::clamp(0.1f + err * 0.2f, 0.f, 1.f) : 0.f;
    // Brakes only when more than 2 km/h too fast, fully from 10 km/h on. Below 3 km/h the brake is
    // let go, because held at a standstill it would engage reverse.
    in.brake = err < -2 && car.speed() > 3 ? std::clamp(-err * 0.1f, 0.f, 1.f) : 0.f;
  }
  static void describe(engine::Describer<Cruise>& d) { d.field("targetKmh", &Cruise::targetKmh); }
};

// A long straight road and the player's car on it with its props.
const char* kRoad = R"([
  {"name": "Road", "transform": {"position": [0, -0.5, 1900]}, "components": [{"type": "BoxCollider", "size": [80, 1, 4000]}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Trip", "rect": {}, "components": [{"type": "Text"}]}]},
  {"name": "Car", "layer": 8, "tag": "Player", "transform": {"position": [0, 0.3, 0]},
   "components": [
     {"type": "VehicleController", "wheelFL": {"ref": "Car/FL"}, "wheelFR": {"ref": "Car/FR"},
      "wheelRL": {"ref": "Car/RL"}, "wheelRR": {"ref": "Car/RR"}},
     {"type": "CarManager", "Car_ID": 1, "StopLight": {"ref": "Car/Stop"}},
     {"type": "Vehicle_Info", "Car_ID": 1, "Car_Dirt": {"name": "Dirt", "color": [1, 1, 1, 0], "blend": "Transparent"},
      "Mileage_Display": {"ref": "Canvas/Trip"}},
     {"type": "Cruise"}],
   "children": [{"name": "FL"}, {"name": "FR"}, {"name": "RL"}, {"name": "RR"}, {"name": "Stop"},
                {"name": "Caliper_FL", "components": [{"type": "Caplier", "Car": {"ref": "Car"}, "Wheel": {"ref": "Car/FL", "component": "Transform"}}]},
                {"name": "Caliper_RL", "components": [{"type": "Caplier_Rear", "Car": {"ref": "Car"}, "Wheel": {"ref": "Car/RL", "component": "Transform"}}]}]}])";

class DrivingTest : public CarsTest {
 protected:
  // Cruise has to be registered before the load, since the road scene names it as a component
  // type.
  void SetUp() override {
    CarsTest::SetUp();
    engine::RegisterComponent<Cruise>("Cruise");
    UseTemplates({});
    Load(kRoad);
  }
  // These look the car up on each call instead of keeping a pointer, so they also work after a
  // test has restarted and loaded the road again.
  VehicleController& controller() { return *h.get("Car").GetComponent<VehicleController>(); }
  Vehicle_Info& info() { return *h.get("Car").GetComponent<Vehicle_Info>(); }
  Cruise& cruise() { return *h.get("Car").GetComponent<Cruise>(); }
  // Speeds up to `kmh` and lets the speed settle.
  void CruiseAt(float kmh) {
    cruise().targetKmh = kmh;
    // A failed ASSERT leaves only this helper, and the calling test goes on. Being within 1 km/h
    // is the first touch of the speed; the three seconds after it let the overshoot die down.
    ASSERT_TRUE(h.waitUntil([&] { return std::fabs(controller().speed() - kmh) < 1; }, 30)) << controller().speed();
    h.seconds(3);
  }
};

TEST_F(DrivingTest, DirtGathersOnlyAboveThirtyAndIsFullAfterFiveMinutes) {
  CruiseAt(40);
  // Washing once the speed is reached drops the dirt gathered while speeding up, so the 150 s
  // below start from zero.
  info().Car_Wash();
  EXPECT_EQ(MyPlayerPrefs::GetFloat(PrefKeys::CarDirt(1)), 0.f);
  float lowest = 1000, highest = 0;
  // At 40 km/h this covers about 1.7 km. The road box is centred at z = 1900 and 4000 long, so it
  // reaches z = 3900 and the car stays on it.
  for (int s = 0; s < 150; ++s) {
    h.seconds(1);
    // The speed is sampled every second to show that it stayed clear of the limit of 30 for the
    // whole run; a dip below it would cost dirt and spoil the sum.
    lowest = std::min(lowest, controller().speed());
    highest = std::max(highest, controller().speed());
  }
  EXPECT_GT(lowest, 35);
  EXPECT_LT(highest, 45);
  EXPECT_NEAR(info().t, 0.5f, 0.002f) << "150 s of the 300 s it takes";
  EXPECT_NEAR(MyPlayerPrefs::GetFloat(PrefKeys::CarDirt(1)), info().t, 1e-6) << "persisted as it goes";
  EXPECT_NEAR(info().Car_Dirt->color().a, 0.5f, 0.002f) << "the film shows it";

  cruise().targetKmh = 0;
  ASSERT_TRUE(h.waitUntil([&] { return controller().speed() < 30; }, 20));
  // Taken only once the car is below 30, and compared exactly afterwards, because not even a tiny
  // amount may be added.
  float t = info().t;
  h.seconds(10);
  EXPECT_EQ(info().t, t) << "slow or standing, the car stays as dirty as it is";

  // Washed, the car starts clean next time.
  info().Car_Wash();
  EXPECT_EQ(info().Car_Dirt->color().a, 0.f);
  Restart();
  // SetUp does not run again within a test, so the physics world and the Cruise registration are
  // renewed by hand before the second load.
  engine::Physics::Reset();
  engine::RegisterComponent<Cruise>("Cruise");
  Load(kRoad);
  EXPECT_EQ(info().t, 0.f);
  EXPECT_EQ(info().Car_Dirtiness_float, 0.f);
}

TEST_F(DrivingTest, TripDistanceAddsTheSpeedOfEachSecond) {
  CruiseAt(72);
  // Speeding up has already added distance, so the total is compared by its difference: five
  // seconds at 0.02 km make 0.1 km.
  float before = info().Mileage;
  h.seconds(5);
  EXPECT_NEAR(info().Current_Mileage, 0.02f, 0.0005f) << "72 km/h is 0.02 km a second";
  EXPECT_NEAR(info().Mileage - before, 0.1f, 0.003f);
  // The next addition is due at the next whole second: at a time of 12.4 it is 13.
  EXPECT_EQ(info().nextUpdate, static_cast<int>(engine::Time::time) + 1);
  std::string shown = h.get("Canvas/Trip").GetComponent<engine::Text>()->text;
  EXPECT_EQ(shown.substr(shown.size() - 3), " KM") << shown;
  // stof reads the number and stops at the unit.
  EXPECT_NEAR(std::stof(shown), info().Mileage, 0.001f) << shown;
}

TEST_F(DrivingTest, BrakeLightsFollowThePedalsInARace) {
  CarManager& car = *h.get("Car").GetComponent<CarManager>();
  engine::GameObject& stop = h.get("Car/Stop");
  EXPECT_FALSE(stop.activeSelf()) << "off when the car starts";
  cruise().SetEnabled(false);
  // A reference to the controller's own input, so the pedal values set below reach the car without
  // a copy back.
  engine::VehicleInput& in = controller().input;

  // Outside a race the pedals leave them alone.
  in.handbrake = 1;
  h.frame(3);
  EXPECT_FALSE(car.Light());

  // The race's car-control layer is what says "in a race".
  engine::GameObject* race = engine::GameObject::Create("RCC");
  // Adding this component is what sets CarManager::RaceControls; destroying it further down clears
  // the flag again.
  race->AddComponent<RCC>();
  h.frame();
  EXPECT_TRUE(car.Light()) << "handbrake alone lights them";
  in.handbrake = 0;
  h.frame();
  EXPECT_FALSE(car.Light());
  in.brake = 1;  // held at a standstill it engages reverse, and then the car backs away
  ASSERT_TRUE(h.waitUntil([&] { return controller().direction() < 0; }, 5));
  h.seconds(1);
  EXPECT_GT(controller().speed(), 1) << "reversing";
  EXPECT_FALSE(car.Light()) << "reversing with the brake pedal down: off";
  // Destroyed immediately, so the flag can be checked without stepping a frame.
  engine::DestroyImmediate(race);
  EXPECT_FALSE(CarManager::RaceControls) << "the race is over";

  // Any handbrake lights them in either direction, even half pulled. The foot brake counts only
  // with direction 1, where 0.2 is enough; with -1 it is the pedal that drives the car backwards,
  // and with 0 it does nothing either.
  struct Case {
    int direction;
    float brake, handbrake;
    bool on;
  } cases[] = {{1, 1, 0, true},  {1, 0.2f, 0, true}, {1, 0, 0, false}, {-1, 1, 0, false},
               {-1, 0, 1, true}, {1, 0, 0.5f, true}, {0, 1, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CarManager::BrakeLightsOn(c.direction, c.brake, c.handbrake), c.on)
        << c.direction << " " << c.brake << " " << c.handbrake;
}

TEST_F(DrivingTest, CalipersFollowTheirWheelsAndTheFrontOnesSteer) {
  cruise().SetEnabled(false);
  controller().input.steer = 0.5f;
  h.frame(3);
  engine::Transform& front = h.get("Car/Caliper_FL").transform();
  engine::Transform& rear = h.get("Car/Caliper_RL").transform();
  // The wheels move in LateUpdate, the calipers follow in the next frame's Update.
  engine::Vec3 wheelFL = h.get("Car/FL").transform().localPosition;
  h.frame();
  EXPECT_LT(engine::Vec3::Distance(front.localPosition, wheelFL), 1e-3f);
  EXPECT_LT(engine::Vec3::Distance(rear.localPosition, h.get("Car/RL").transform().localPosition), 1e-3f);
  // The front caliper turns with the steering: an input of 0.5 gives half the largest steering
  // angle, so 20 degrees if that were 40.
  EXPECT_NEAR(front.localEulerAngles().y, 0.5f * controller().maxSteerAngle(), 0.01f);
  // The rear caliper follows its wheel's position only and takes no rotation.
  EXPECT_EQ(rear.localRotation, engine::Quat());
}

TEST_F(DrivingTest, CollisionPenaltyIsTakenOnceASecond) {
  CarManager& car = *h.get("Car").GetComponent<CarManager>();
  // An empty collision is enough, as the handler is called directly and no physics contact is
  // needed.
  engine::Collision hit;
  car.OnCollisionEnter(hit);
  EXPECT_FALSE(car.NoMinusDrift) << "without a drift scorer no lock-out starts";

  int penalties = 0;
  // This listener stands in for the drift scorer: a penalty is the event being raised. The event
  // is static and the listener holds a local by reference, so it is removed at the end.
  auto sub = CarManager::OnCarHit.Add([&](CarManager&) { ++penalties; });
  car.OnCollisionEnter(hit);
  EXPECT_EQ(penalties, 1);
  EXPECT_TRUE(car.NoMinusDrift);
  h.seconds(0.5);
  car.OnCollisionEnter(hit);
  EXPECT_EQ(penalties, 1) << "0.5 s later it costs nothing";
  h.seconds(0.6);
  // The hit at 0.5 s must not start the second again. If it did, the lock-out would run to 1.5 s
  // and still be on here, at 1.1 s.
  EXPECT_FALSE(car.NoMinusDrift);
  car.OnCollisionEnter(hit);
  EXPECT_EQ(penalties, 2) << "1.1 s after the first it costs again";
  car.SetEnabled(false);
  // Longer than the lock-out, so when the next hit costs nothing only the disabled component can
  // be the reason.
  h.seconds(1.2);
  car.OnCollisionEnter(hit);
  EXPECT_EQ(penalties, 2) << "a disabled car takes none";
  CarManager::OnCarHit.Remove(sub);
}

TEST_F(DrivingTest, FlamesBoostTheCarOnAHandbrakePullAtHighRevs) {
  // The flames join before a driver that rewrites the whole input at every fixed step: the
  // boost must still reach the car's step.
  Load(R"([{"name": "Flames", "components": [{"type": "Car_Flames", "Car_Flame_RPM_Point": 400}]}])");
  cruise().SetEnabled(false);
  h.frame(2);
  // The scene gives the flames no reference to a car, so they have to find it themselves.
  EXPECT_EQ(h.get("Flames").GetComponent<Car_Flames>()->Car_Logic.get(), &h.get("Car"));
  struct Pull : engine::Component, engine::VehicleInputSource {
    // Puts the whole input back to its defaults at each step, boost included, so a boost seen
    // afterwards must have been written later than this.
    void WriteInput(VehicleController&, engine::VehicleInput& in, float) override {
      in = {};
      in.gas = 1;
      in.handbrake = 1;
    }
  };
  Pull* pull = h.get("Car").AddComponent<Pull>();
  // Unlike Cruise, Pull has no Start that registers it, so this is done here, after the flames
  // have already joined.
  controller().AddInputSource(pull);
  h.frame();
  // An ASSERT, because below the 400 set in the scene the flames have no reason to boost and the
  // checks after it would mean nothing.
  ASSERT_GT(controller().engineRPM(), 400);
  EXPECT_FLOAT_EQ(controller().input.boost, 1.6f);
  EXPECT_TRUE(controller().car()->boosting()) << "the physics step saw the boost";
}

// --- body kits, liveries, the tuner buttons ------------------------------------------------

const char* kTuningScene = R"([
  {"name": "Other_Kit", "tag": "Bodykit"},
  {"name": "Car", "tag": "Player", "components": [
     {"type": "Vehicle_Info", "Car_ID": 4, "Body_Tuneable": {"ref": "Car/Kits"},
      "Car_Color": {"name": "Livery"}, "Liveries": ["L0", "L1", "L2"]}],
   "children": [{"name": "Kits", "children": [
     {"name": "K0", "tag": "Bodykit"}, {"name": "K1", "tag": "Bodykit"}, {"name": "K2", "tag": "Bodykit"},
     {"name": "K3", "tag": "Bodykit"}]}]},
  {"name": "Tuner", "components": [{"type": "Car_Tuner"}, {"type": "Car_Tuner_Color", "Main_color_R": 255,
     "Main_color_G": 51, "Main_color_B": 0, "Main_color_A": 255}]}])";

TEST_F(CarsTest, BodyKitIndexTwoShowsTheThirdChildOnly) {
  UseTemplates({});
  Load(kTuningScene);
  Vehicle_Info& info = *h.get("Car").GetComponent<Vehicle_Info>();
  // The four kits of the car and Other_Kit, which lies outside it.
  EXPECT_EQ(info.Tuning_Bodykits.size(), 5u) << "every tagged object in the scene";
  EXPECT_TRUE(h.get("Car/Kits/K0").activeSelf()) << "kit 0 on a fresh install";
  EXPECT_FALSE(h.get("Other_Kit").activeSelf());

  // The index counts the children of Kits, but the hiding covers all tagged objects, which is why
  // Other_Kit goes off too.
  info.Current_Bodykit = 2;
  info.Bodykit_Update();
  for (const char* p : {"Car/Kits/K0", "Car/Kits/K1", "Car/Kits/K3", "Other_Kit"})
    EXPECT_FALSE(h.get(p).activeSelf()) << p;
  EXPECT_TRUE(h.get("Car/Kits/K2").activeSelf());
  // The key is written out to pin its spelling, car id included; a changed spelling would lose the
  // choices already stored.
  EXPECT_EQ(MyPlayerPrefs::GetInt("Car_ID4 Bodykit"), 2);

  // The tuner's own counter steps from where it stands, and walks round the kits.
  Car_Tuner& tuner = *h.get("Tuner").GetComponent<Car_Tuner>();
  // The tuner's counter is still 0 although the car shows kit 2, so three steps give 1, 2, 3.
  // Counted from the car's kit they would give 3, 0, 1.
  for (int i = 0; i < 3; ++i) tuner.Change_Bodykit_Up();
  EXPECT_EQ(tuner.Bodykit_ID, 3);
  EXPECT_TRUE(h.get("Car/Kits/K3").activeSelf());
  // With four kits the step after 3 is 0.
  tuner.Change_Bodykit_Up();
  EXPECT_EQ(info.Current_Bodykit, 0);
  EXPECT_TRUE(h.get("Car/Kits/K0").activeSelf());
}

TEST_F(CarsTest, LiveriesStepRoundTheirCatalogueAndTheTintIsApplied) {
  UseTemplates({});
  Load(kTuningScene);
  Vehicle_Info& info = *h.get("Car").GetComponent<Vehicle_Info>();
  Car_Tuner& tuner = *h.get("Tuner").GetComponent<Car_Tuner>();
  EXPECT_EQ(info.Car_Color->mainTexture()->name, "L0");
  tuner.Change_Livery_Down();
  EXPECT_EQ(info.Current_Livery, 2) << "below the first is the last";
  EXPECT_EQ(info.Car_Color->mainTexture()->name, "L2");
  EXPECT_EQ(MyPlayerPrefs::GetInt("Car_ID4 Livery"), 2);
  // The tuner takes over the car's livery during a frame, so one has to pass before Livery_ID is
  // read. The step up then goes from 2 round to 0.
  h.frame();
  EXPECT_EQ(tuner.Livery_ID, 2) << "follows the car";
  tuner.Change_Livery_Up();
  EXPECT_EQ(info.Current_Livery, 0);

  Car_Tuner_Color& tint = *h.get("Tuner").GetComponent<Car_Tuner_Color>();
  tint.Apply_Color();
  // Each channel is divided by 255, so 51 becomes 0.2.
  EXPECT_EQ(info.Car_Color->color(), engine::Color(1, 0.2f, 0, 1));
  // The tint works on the car's own material and not on a copy, otherwise the car would not
  // change.
  EXPECT_EQ(tint.Car_Body_Color, info.Car_Color);

  // Stored choices come back at the next start.
  Restart();
  Load(kTuningScene);
  EXPECT_TRUE(h.get("Car/Kits/K0").activeSelf());
  EXPECT_EQ(h.get("Car").GetComponent<Vehicle_Info>()->Current_Livery, 0);
}

// --- the developer panels ---------------------------------------------------------------------

struct FakeDrone : engine::Component {
  // Four different values, so a panel field tied to the wrong member would show the wrong number.
  float dAngle = 3, minSpeed = 4, UpDownPauseMin = 1.5f, RollSmoosh = 0.25f;
  // This type is local to the test, so the panel cannot know it; the names given here are what
  // links the two.
  static void describe(engine::Describer<FakeDrone>& d) {
    d.field("dAngle", &FakeDrone::dAngle)
        .field("minSpeed", &FakeDrone::minSpeed)
        .field("UpDownPauseMin", &FakeDrone::UpDownPauseMin)
        .field("RollSmoosh", &FakeDrone::RollSmoosh);
  }
};

TEST_F(DrivingTest, TuningPanelsPauseTheDriveAndEditItLive) {
  // Registered under the name the scene uses, which has to happen before the load.
  engine::RegisterComponent<FakeDrone>("DroneCamera");
  Load(R"([{"name": "Drone", "components": [{"type": "DroneCamera"}]},
     {"name": "Panels", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Steer", "rect": {}, "components": [{"type": "InputField"}]},
      {"name": "Abs", "rect": {}, "components": [{"type": "Toggle"}]},
      {"name": "Angle", "rect": {}, "components": [{"type": "InputField"}]},
      {"name": "Pause", "rect": {}, "components": [{"type": "InputField"}]},
      {"name": "Tech", "active": false, "components": [{"type": "Tech", "MaxSteerAngle": {"ref": "Panels/Steer"},
        "ABS": {"ref": "Panels/Abs"}}]},
      {"name": "Tech1", "active": false, "components": [{"type": "Tech1", "MoveAngleSmoosh": {"ref": "Panels/Angle"},
        "MinUpDownPause": {"ref": "Panels/Pause"}}]}]}])");
  std::vector<bool> pauses;
  auto sub = RaceHold::OnPause.Add([&](bool p) { pauses.push_back(p); });
  // Set before the first panel opens, as the listener volume on closing is checked against it.
  GameEnvironment::SoundVolume = 0.8f;
  engine::InputField& steer = *h.get("Panels/Steer").GetComponent<engine::InputField>();

  // Both panels start inactive, so switching one on is what pauses the drive and fills its fields;
  // no frame is needed for it.
  h.get("Panels/Tech").SetActive(true);
  EXPECT_EQ(engine::Time::timeScale, 0);
  EXPECT_EQ(engine::AudioListener::volume, 0);
  EXPECT_EQ(std::stof(steer.text()), controller().params.maxSteerAngleDeg);
  EXPECT_EQ(h.get("Panels/Abs").GetComponent<engine::Toggle>()->isOn(), controller().params.ABS);
  // Sets the text without raising the change event, so the explicit call on the next line is the
  // only thing that can apply it.
  steer.SetTextWithoutNotify("31.5");
  h.get("Panels/Tech").GetComponent<Tech>()->SetMaxSteerAngle();
  EXPECT_EQ(controller().params.maxSteerAngleDeg, 31.5f);
  steer.SetTextWithoutNotify("fast");
  h.get("Panels/Tech").GetComponent<Tech>()->SetMaxSteerAngle();
  EXPECT_EQ(controller().params.maxSteerAngleDeg, 31.5f) << "not a number: unchanged";
  h.get("Panels/Tech").GetComponent<Tech>()->SetABS(false);
  EXPECT_FALSE(controller().params.ABS);
  h.get("Panels/Tech").SetActive(false);
  EXPECT_EQ(engine::Time::timeScale, 1);
  // Half of the 0.8 set above.
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.4f);

  // A value other than 1 shows that closing the panel restores the earlier time scale instead of
  // just setting 1.
  engine::Time::timeScale = 0.5f;
  h.get("Panels/Tech1").SetActive(true);
  EXPECT_EQ(engine::Time::timeScale, 0);
  // The names differ between panel and drone: MoveAngleSmoosh edits dAngle, and MinUpDownPause
  // shows UpDownPauseMin.
  EXPECT_EQ(h.get("Panels/Angle").GetComponent<engine::InputField>()->text(), "3");
  EXPECT_EQ(h.get("Panels/Pause").GetComponent<engine::InputField>()->text(), "1.5");
  h.get("Panels/Angle").GetComponent<engine::InputField>()->SetTextWithoutNotify("7.25");
  h.get("Panels/Tech1").GetComponent<Tech1>()->ChangeMoveAngleSmoosh();
  EXPECT_EQ(h.get("Drone").GetComponent<FakeDrone>()->dAngle, 7.25f);
  h.get("Panels/Tech1").SetActive(false);
  EXPECT_EQ(engine::Time::timeScale, 0.5f) << "the time scale from before";
  // Each opening reports true once and each closing false once, in that order, for both panels.
  EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
  RaceHold::OnPause.Remove(sub);
  // The volume is static, so it is put back for the tests that follow.
  GameEnvironment::SoundVolume = 1;
}

}  // namespace
}  // namespace carstest

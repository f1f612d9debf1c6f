// The shipped car catalogue, wheel and paint catalogues and the showroom, as the game loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cars_fixture.h"
#include "environment/pref_keys.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "support/log_capture.h"

namespace carstest {
namespace {

// Collects templates, not scene objects, counting ids up from 0 and stopping at the first one
// missing. Ids must therefore have no gaps: without car 5 the list would end at car 4, however
// many follow.
std::vector<CarManager*> Catalogue() {
  std::vector<CarManager*> cars;
  for (int id = 0; CarManager* c = GameEnvironment::GetCarByIdx(id); ++id) cars.push_back(c);
  return cars;
}

TEST_F(CarsTest, TheCatalogueSpansEveryClassAndPrice) {
  UseGameContent();
  // Set up before the templates are first read here, so faults found while loading them are
  // counted.
  cstest::LogCapture log;
  std::vector<CarManager*> cars = Catalogue();
  ASSERT_GE(cars.size(), 12u) << log.joined();
  EXPECT_EQ(log.errors(), 0) << log.joined();

  std::set<CarOrigin> origins;
  std::set<Aspiration> aspirations;
  std::set<CarType> types;
  std::set<int> eras;
  int prizes = 0, fixedLooks = 0, lowest = 1 << 30, highest = 0;
  // Both start outside the allowed range of 1 to 2, so the first car replaces them.
  float minMult = 10, maxMult = 0;
  std::set<std::string> sounds;
  for (CarManager* c : cars) {
    SCOPED_TRACE("car " + std::to_string(c->Car_ID));
    origins.insert(c->Car_Origin);
    aspirations.insert(c->aspiration);
    types.insert(c->car_type);
    eras.insert(c->car_era);
    prizes += c->Default_Owned_State == 3;
    fixedLooks += c->NotCustomize;
    // Cars with default state 3 are counted as prizes and left out of the price range, so lowest
    // and highest speak only for the others.
    if (c->Default_Owned_State != 3) {
      lowest = std::min(lowest, c->Price());
      highest = std::max(highest, c->Price());
    }
    minMult = std::min(minMult, static_cast<float>(c->Score_Multiplier));
    maxMult = std::max(maxMult, static_cast<float>(c->Score_Multiplier));
    EXPECT_GE(c->Score_Multiplier, 1.f);
    EXPECT_LE(c->Score_Multiplier, 2.f);
    ASSERT_TRUE(c->Car_Body_Material);
    // Painting finds body materials by this name, so a template with another spelling would keep
    // its plain look.
    EXPECT_EQ(c->Car_Body_Material->name, "Car_" + std::to_string(c->Car_ID) + "_Body");
    ASSERT_TRUE(c->Select_Car_Sound);
    EXPECT_GT(c->Select_Car_Sound->length(), 0.1f);
    sounds.insert(c->Select_Car_Sound->name);
    EXPECT_TRUE(c->Wheel_Position_FL && c->Wheel_Position_FR && c->Wheel_Position_RL && c->Wheel_Position_RR);
    EXPECT_TRUE(c->NameObj && c->StopLight);
    EXPECT_FALSE(engine::Texture2D::FileFor(c->CarPic).empty()) << c->CarPic;
    // The drive layout of the catalogue is the one the physics drives.
    engine::VehicleController* vc = c->gameObject()->GetComponent<engine::VehicleController>();
    ASSERT_NE(vc, nullptr);
    // Any type not named here is expected to be "FF", so a new CarType needs its own branch.
    EXPECT_EQ(std::string(engine::DriveLayoutName(vc->params.driveLayout)),
              c->car_type == CarType::_4WD ? "4WD"
                                           : std::string(c->car_type == CarType::FR   ? "FR"
                                                         : c->car_type == CarType::MR ? "MR"
                                                         : c->car_type == CarType::RR ? "RR"
                                                                                      : "FF"));
    EXPECT_EQ(c->gameObject()->layer, 8);
    EXPECT_EQ(c->gameObject()->tag, "Player");
  }
  // These are exact counts over the whole catalogue: the last car of an origin cannot be dropped,
  // nor a sixth origin added, without changing the number.
  EXPECT_EQ(origins.size(), 5u);
  EXPECT_EQ(aspirations.size(), 4u);
  EXPECT_EQ(types.size(), 5u);
  // Any is a wildcard for filters; as a car's own value it would match no filter that asks for a
  // definite origin, aspiration or type.
  EXPECT_FALSE(origins.count(CarOrigin::Any) || aspirations.count(Aspiration::Any) || types.count(CarType::Any));
  EXPECT_GE(eras.size(), 4u);
  EXPECT_GE(prizes, 2);
  EXPECT_GE(fixedLooks, 1);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 250000);
  EXPECT_FLOAT_EQ(minMult, 1.f);
  EXPECT_FLOAT_EQ(maxMult, 2.f);
  // The set holds names, so two cars sharing a sound would make it smaller than the catalogue.
  EXPECT_EQ(sounds.size(), cars.size()) << "each car its own select sound";
  // The starting car is owned and free.
  EXPECT_EQ(cars[0]->Default_Owned_State, 1);
  EXPECT_EQ(cars[0]->Price(), 0);
  // Either spelling of the path finds a car.
  EXPECT_EQ(engine::Resources::LoadTemplate("Torvane_Cars/CAR_ID_3"), engine::Resources::LoadTemplate("Torvane_Cars/Car_ID_3"));
}

TEST_F(CarsTest, ClassesDriveDifferently) {
  UseGameContent();
  std::set<float> masses, torques, grips;
  for (CarManager* c : Catalogue()) {
    const engine::CarParams& p = c->gameObject()->GetComponent<engine::VehicleController>()->params;
    masses.insert(p.mass);
    torques.insert(p.maxEngineTorque);
    grips.insert(p.grip);
    // The prediction is in metres per second; times 3.6 gives km/h, so the limit of 150 is about
    // 41.7 m/s.
    EXPECT_GT(engine::PredictTopSpeed(p) * 3.6f, 150) << "car " << c->Car_ID << " reaches a useful speed";
  }
  // Sets of exact floats count distinct values: a few cars may share a mass, but there must be ten
  // different ones.
  EXPECT_GE(masses.size(), 10u);
  EXPECT_GE(torques.size(), 10u);
  EXPECT_GE(grips.size(), 8u);
}

// What the player sees of a car must be the car the physics drives: a body the size of its
// collider, arches that clear the tyres at rest (no paint inside a tyre) and lamps that glow.
TEST_F(CarsTest, EveryBodyFitsItsCarClearsItsTyresAndHasLampsThatGlow) {
  UseGameContent();
  for (CarManager* c : Catalogue()) {
    SCOPED_TRACE("car " + std::to_string(c->Car_ID));
    const engine::CarParams& p = c->gameObject()->GetComponent<engine::VehicleController>()->params;
    engine::Transform* lower = c->gameObject()->transform().Find("Body/Lower");
    ASSERT_NE(lower, nullptr);
    const std::shared_ptr<engine::Mesh>& shell = lower->gameObject()->GetComponent<engine::MeshFilter>()->mesh();
    ASSERT_TRUE(shell);
    const engine::Bounds& b = shell->bounds();
    // The shell may stand out 5 cm past the collider at each end. A half length of 2.1 m gives 2 *
    // 2.15 = 4.3 m, within 5 cm.
    EXPECT_NEAR(b.max.z - b.min.z, 2 * (p.chassisHalfExtents.z + 0.05f), 0.05f) << "length";
    EXPECT_NEAR(b.max.x - b.min.x, 2 * (p.chassisHalfExtents.x + 0.02f), 0.1f) << "width";
    EXPECT_GT(b.min.y, 0.05f) << "nothing of the body drags on the road";

    // Tyre width grows with the radius: 0.33 m gives a half width of 0.11 m, and 0.36 m gives 0.12
    // m.
    const float tyreHalfWidth = 0.11f * p.wheelRadius / 0.33f;
    int inside = 0;
    for (const auto& mount : {c->Wheel_Position_FL, c->Wheel_Position_FR, c->Wheel_Position_RL, c->Wheel_Position_RR}) {
      // Mount positions are compared directly with mesh points, which works while the wheel group
      // and the body shell share the car's origin, unturned and unscaled.
      const engine::Vec3 w = mount->transform().localPosition;
      // A tyre is taken as a cylinder lying along x: a point is inside when it is near enough
      // sideways and its distance from the axle in the y-z plane is under the radius. The 5 mm
      // taken off both limits lets points touch the surface. Only the mesh's corner points are
      // tested, not the faces between them.
      for (const engine::Vec3& v : shell->positions)
        if (std::abs(v.x - w.x) < tyreHalfWidth - 0.005f && std::hypot(v.y - w.y, v.z - w.z) < p.wheelRadius - 0.005f)
          ++inside;
    }
    EXPECT_EQ(inside, 0) << "body points inside a tyre";

    for (const auto& lamps : {c->FrontLight, c->StopLight}) {
      ASSERT_TRUE(lamps);
      int glowing = 0;
      for (engine::MeshRenderer* r : lamps->GetComponentsInChildren<engine::MeshRenderer>(true))
        for (const engine::MaterialPtr& m : r->sharedMaterials) {
          // The three channels are summed, so a lamp of any colour can pass: (0.2, 0.1, 0.1) makes
          // 0.4 and glows. One such material in each group is enough.
          const engine::Color e = m->GetColor("_EmissionColor");
          glowing += e.r + e.g + e.b > 0.3f;
        }
      EXPECT_GT(glowing, 0) << lamps->name;
    }
  }
}

TEST_F(CarsTest, TheShowroomStandsTheSelectedCarOnItsSpawnPoint) {
  UseGameContent();
  cstest::LogCapture log;
  Load(R"([{"template": "Garage/Showroom"}])");
  h.frame(2);
  EXPECT_EQ(log.errors(), 0) << log.joined();
  GameManager& gm = GM();
  EXPECT_EQ(gm.Default_Player_Money, 5000);

  // The wheel catalogue: ids are indices, prize sets hidden, prices rising with style.
  ASSERT_GE(gm.WheelsList.size(), 20u);
  // The prices must rise strictly, and starting from -1 lets the first set cost 0.
  int hidden = 0, lastPrice = -1;
  for (size_t i = 0; i < gm.WheelsList.size(); ++i) {
    const Wheel& w = gm.WheelsList[i];
    // Cars choose wheels by index while the hide flag is saved under the Id, so the two have to
    // agree.
    EXPECT_EQ(w.Id, std::to_string(i));
    EXPECT_NE(w.Model.get(), nullptr) << i;
    EXPECT_FALSE(engine::Texture2D::FileFor(w.ShopPic).empty()) << w.ShopPic;
    hidden += w.Hide;
    EXPECT_GT(w.Price, lastPrice) << i;
    lastPrice = w.Price;
  }
  EXPECT_GE(hidden, 4);
  ASSERT_GE(gm.Car_Colors.size(), 62u);
  std::set<std::string> names;
  int chrome = 0, matte = 0;
  for (auto& m : gm.Car_Colors) {
    names.insert(m->name);
    chrome += m->GetFloat("_Metallic") > 0.95f;
    // The fallback of 1 keeps a paint that does not set _Glossiness from being counted as matte.
    matte += m->GetFloat("_Glossiness", 1) < 0.1f;
  }
  EXPECT_EQ(names.size(), gm.Car_Colors.size());
  EXPECT_GE(chrome, 4);
  EXPECT_GE(matte, 4);

  // The starting car stands on the spawn point, engine off, out of the player's hands.
  GameObject* car = gm.Current_Shown_Car.get();
  ASSERT_NE(car, nullptr);
  CarManager* cm = car->GetComponent<CarManager>();
  // The save is fresh, so no choice is stored and the car shown is number 0.
  EXPECT_EQ(cm->Car_ID, 0);
  EXPECT_EQ(CarManager::Instance.get(), cm);
  GameObject* spawn = engine::Find("Car_Spawn_Position");
  ASSERT_NE(spawn, nullptr);
  // Checked to 5 cm before the car has had time to settle; after three seconds of physics below,
  // 10 cm is allowed.
  EXPECT_LT(engine::Vec3::Distance(car->transform().position(), spawn->transform().position()), 0.05f);
  engine::VehicleController* vc = car->GetComponent<engine::VehicleController>();
  EXPECT_FALSE(vc->canControl);
  EXPECT_FALSE(vc->engineRunning);
  EXPECT_EQ(cm->Wheel_Position_FL->transform().childCount(), 1) << "wheels fitted";
  EXPECT_EQ(cm->AllSounds.get(), engine::Find("All Audio Sources"));
  // The body wears the default paint on per-car copies.
  auto* body = car->transform().Find("Body/Lower")->gameObject()->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(body->sharedMaterials[0]->name, "Car_0_Body (Instance)");
  EXPECT_EQ(body->sharedMaterials[0]->color(), gm.Car_Colors[cm->Default_Paint_ID]->color());

  // It settles on the floor and stays there.
  h.seconds(3);
  EXPECT_LT(engine::Vec3::Distance(car->transform().position(), spawn->transform().position()), 0.1f);
  // The two labels format the same balance differently: this one has leading spaces and groups the
  // thousands, the next does neither.
  EXPECT_EQ(engine::Find("PlayerMoneyText")->GetComponent<engine::Text>()->text, "  5 000 CR.");
  EXPECT_EQ(engine::Find("Current_Money_Text")->GetComponent<engine::Text>()->text, "5000 CR.");
  // Instance must be set although its object is inactive, so that other code can reach it while it
  // is hidden.
  EXPECT_TRUE(BalanceAdd::Instance);
  EXPECT_FALSE(BalanceAdd::Instance->gameObject()->activeSelf());

  // Every car of the catalogue can be shown there.
  for (CarManager* c : Catalogue()) {
    // The loop walks templates, which stay valid while the displayed car is replaced again and
    // again.
    gm.Shown_Car_ID = c->Car_ID;
    gm.Spawn_Shown_Car();
    h.frame(2);
    ASSERT_TRUE(CarManager::Instance);
    EXPECT_EQ(CarManager::Instance->Car_ID, c->Car_ID);
  }
  // The same capture has been running since before the showroom loaded, so this covers every car
  // shown as well.
  EXPECT_EQ(log.errors(), 0) << log.joined();
}

TEST_F(CarsTest, BackInTheGarageTheKeptManagerShowsTheSelectedCarAgain) {
  UseGameContent();
  Load(R"([{"template": "Garage/Showroom"}])");
  h.frame();
  GameManager* gm = &GM();
  // Written straight to the save while car 0 is on show; it takes effect when the showroom is
  // loaded again.
  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, 3);
  // This sets the balance and does not add to it: the label at the end reads 1 234, not 6 234.
  gm->Player_Money(1234);
  // The raw pointer gm is used after this line, which is valid only because the manager survives
  // the change of scene.
  engine::SceneManager::LoadSceneNow("Empty");  // off to a race and back
  h.frame();
  EXPECT_FALSE(gm->Current_Shown_Car) << "the displayed car went with the scene";
  Load(R"([{"template": "Garage/Showroom"}])");
  h.frame(2);
  // The second showroom brings a GameManager of its own. Just one may remain, and the next check
  // shows it is the first, with its balance.
  EXPECT_EQ(engine::FindObjectsOfType<GameManager>().size(), 1u);
  EXPECT_EQ(GameManager::Instance.get(), gm);
  ASSERT_TRUE(gm->Current_Shown_Car);
  EXPECT_EQ(gm->Current_Shown_Car->GetComponent<CarManager>()->Car_ID, 3);
  // Counting the cars in the scene shows that the return did not leave two on the spawn point.
  EXPECT_EQ(engine::FindObjectsOfType<CarManager>().size(), 1u);
  EXPECT_EQ(engine::Find("PlayerMoneyText")->GetComponent<engine::Text>()->text, "  1 234 CR.")
      << "the new labels show the kept balance";
}

}  // namespace
}  // namespace carstest

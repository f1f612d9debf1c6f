/*
 * Exercises cars, their paint, wheels and name plates, the race start and the restriction filter
 * on small templates written as JSON text, not on the game's content. A typical test writes its
 * templates, loads a GameManager holding three paints and two wheel sets, spawns a car and steps a
 * frame so that the car starts; only then are its fields and fitted parts read. Saved values go
 * through MyPlayerPrefs, and a running car takes them up on Update_Car. CarManager::Instance, the
 * CarFilter fields and the NamePlate hooks are static: the fixture resets the filters before each
 * test, while the test that sets the hooks clears them itself.
 */
#include <gtest/gtest.h>

#include "cars/car_manager.h"
#include "cars_fixture.h"
#include "environment/pref_keys.h"
#include "platform/render/mesh_renderer.h"
#include "support/log_capture.h"

namespace carstest {
namespace {

using engine::Color;
using engine::MeshRenderer;

// Needs a direct child named "Body" with a renderer, which TestCar gives to templates and so to
// the cars made from them.
MeshRenderer* BodyOf(GameObject* car) { return car->transform().Find("Body")->gameObject()->GetComponent<MeshRenderer>(); }

TEST_F(CarsTest, OwnershipComesFromTheTemplateUntilAValueIsStored) {
  UseTemplates({{"Torvane_Cars/Car_ID_4", TestCar(4, /*owned*/ 1)}});
  Load("[" + TestGameManager() + "]");
  GameObject* car = Spawn("Torvane_Cars/Car_ID_4");
  h.frame();
  CarManager* cm = car->GetComponent<CarManager>();
  EXPECT_EQ(CarManager::Instance.get(), cm);
  EXPECT_EQ(cm->Owned_State, 1) << "fresh install: the template's default";

  // Zero is stored on purpose: it must count as a value and not be mistaken for "nothing stored",
  // which would bring back the default of 1.
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(4), 0);
  cm->Update_Car();
  EXPECT_EQ(cm->Owned_State, 0) << "the stored value wins over the default";
  // The state is a number and not a yes or no, so 3 has to come through unchanged.
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(4), 3);
  cm->Update_Car();
  EXPECT_EQ(cm->Owned_State, 3);
}

TEST_F(CarsTest, TheCatalogueIsLookedUpWithoutCreatingACar) {
  UseTemplates({{"Torvane_Cars/Car_ID_7", TestCar(7, 0, 42000)}});
  // Nothing has been loaded into the scene, so the car can only come from its template.
  CarManager* c = GameEnvironment::GetCarByIdx(7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Car_ID, 7);
  EXPECT_EQ(c->Price(), 42000);
  EXPECT_EQ(c->gameObject()->scene()->kind(), engine::Scene::Kind::Assets) << "a template, not a scene object";
  // Null marks an id with no template. Loops that count up through the catalogue use it as their
  // end.
  EXPECT_EQ(GameEnvironment::GetCarByIdx(8), nullptr);
  EXPECT_EQ(CarManager::Instance.get(), nullptr);
  EXPECT_EQ(CarResourcePath(12), "Torvane_Cars/Car_ID_12");
}

TEST_F(CarsTest, OnlyBodyMaterialsWithASuffixAreRepainted) {
  // No cars are needed, but the call still writes the two wheel models that the GameManager's list
  // refers to.
  UseTemplates({});
  Load("[" + TestGameManager() + R"J(, {"name": "Model", "components": [{"type": "MeshRenderer", "materials": [
      {"name": "Car_9_Body", "color": [0.5, 0.5, 0.5, 1]},
      {"name": "Car_9_Body (Instance)", "color": [0.5, 0.5, 0.5, 1]},
      {"name": "Glass", "color": [0.5, 0.5, 0.5, 1]}]}],
    "children": [{"name": "Door", "components": [{"type": "MeshRenderer", "materials": [
      {"name": "Car_9_Body_Door", "color": [0.5, 0.5, 0.5, 1]}]}]}]}])J");
  auto base = std::make_shared<engine::Material>("Car_9_Body");
  auto livery = std::make_shared<engine::Texture2D>(2, 2, Color::white());
  // Paint 2 is the third entry, blue with _Metallic 0.8. A material is painted when its name is
  // the base name plus something more, so "Car_9_Body (Instance)" and "Car_9_Body_Door" change
  // while "Car_9_Body" does not.
  CarSetup::Update_Color(&h.get("Model"), base, livery, 2);

  auto& mats = h.get("Model").GetComponent<MeshRenderer>()->sharedMaterials;
  EXPECT_EQ(mats[0]->color(), Color(0.5f, 0.5f, 0.5f)) << "the name itself is the template's material";
  EXPECT_EQ(mats[1]->color(), Color(0, 0, 1)) << "suffixed: a created car's body";
  EXPECT_FLOAT_EQ(mats[1]->GetFloat("_Metallic"), 0.8f) << "every property of the paint";
  EXPECT_EQ(mats[1]->mainTexture(), livery);
  EXPECT_EQ(mats[1]->name, "Car_9_Body (Instance)") << "the name stays";
  EXPECT_EQ(mats[2]->color(), Color(0.5f, 0.5f, 0.5f)) << "unrelated";
  EXPECT_EQ(h.get("Model/Door").GetComponent<MeshRenderer>()->sharedMaterials[0]->color(), Color(0, 0, 1))
      << "children are painted too";
}

TEST_F(CarsTest, EachCreatedCarPaintsItsOwnBody) {
  UseTemplates({{"Torvane_Cars/Car_ID_1", TestCar(1)}});
  Load("[" + TestGameManager() + "]");
  GameObject* a = Spawn("Torvane_Cars/Car_ID_1");
  GameObject* b = Spawn("Torvane_Cars/Car_ID_1");
  h.frame();
  EXPECT_EQ(BodyOf(a)->sharedMaterials[0]->name, "Car_1_Body (Instance)");
  EXPECT_EQ(BodyOf(a)->sharedMaterials[0]->color(), Color(0, 1, 0)) << "default paint 1";
  // Setting the field alone paints nothing; Update_Color applies it. Index 0 is red.
  a->GetComponent<CarManager>()->Paint_ID = 0;
  a->GetComponent<CarManager>()->Update_Color();
  EXPECT_EQ(BodyOf(a)->sharedMaterials[0]->color(), Color(1, 0, 0));
  EXPECT_EQ(BodyOf(b)->sharedMaterials[0]->color(), Color(0, 1, 0)) << "the other car keeps its paint";
  // A painted template would pass its colour on to cars spawned later, so the paint must go on
  // copies.
  GameObject* t = engine::Resources::LoadTemplate("Torvane_Cars/Car_ID_1");
  EXPECT_EQ(BodyOf(t)->sharedMaterials[0]->name, "Car_1_Body") << "the template is never painted";
}

TEST_F(CarsTest, FittingWheelsTwiceLeavesOneModelPerMountPoint) {
  UseTemplates({{"Torvane_Cars/Car_ID_2", TestCar(2)}});
  Load("[" + TestGameManager() + "]");
  GameObject* car = Spawn("Torvane_Cars/Car_ID_2");
  h.frame();
  CarManager* cm = car->GetComponent<CarManager>();
  GameObject* fl = cm->Wheel_Position_FL.get();
  fl->transform().localScale = {1.1f, 1.1f, 1.1f};  // a car with bigger tyres scales its mounts
  cm->Wheel_ID = 1;
  // The car already wears set 0 from its start, so the first call swaps Plain for Star and the
  // second Star for Star. No frame runs before the count, so the old model has to leave its mount
  // at once.
  cm->Update_Wheels();
  cm->Update_Wheels();
  for (GameObject* mount : {fl, cm->Wheel_Position_FR.get(), cm->Wheel_Position_RL.get(), cm->Wheel_Position_RR.get()}) {
    ASSERT_EQ(mount->transform().childCount(), 1) << mount->name;
    engine::Transform* w = mount->transform().GetChild(0);
    EXPECT_EQ(w->gameObject()->name, "Star");
    EXPECT_EQ(w->localPosition, engine::Vec3());
    EXPECT_EQ(w->localRotation, engine::Quat());
    // The model keeps local scale 1 and so takes on the mount's 1.1. Keeping its world size while
    // being attached would give about 0.91 here and cancel the bigger tyre.
    EXPECT_EQ(w->localScale, engine::Vec3(1, 1, 1));
  }
  // A preview replaces the fitted set the same way.
  cm->Shopping_Wheel_ID = 0;
  // The preview reads Shopping_Wheel_ID, while Wheel_ID still holds 1.
  cm->Update_Shop_Wheels();
  ASSERT_EQ(fl->transform().childCount(), 1);
  EXPECT_EQ(fl->transform().GetChild(0)->gameObject()->name, "Plain");
}

TEST_F(CarsTest, AStoredPaintOrWheelOutsideTheCatalogueFallsBackToTheDefaultLoggedOnce) {
  UseTemplates({{"Torvane_Cars/Car_ID_3", TestCar(3)}});
  Load("[" + TestGameManager() + "]");
  // Valid paints are 0 to 2 and valid wheels 0 to 1, so one value is past the end and the other
  // below zero.
  MyPlayerPrefs::SetInt(PrefKeys::CarPaint(3), 17);
  MyPlayerPrefs::SetInt(PrefKeys::CarWheel(3), -2);
  // Capturing begins before the spawn because the stored values are first read when the car
  // starts.
  cstest::LogCapture log;
  GameObject* car = Spawn("Torvane_Cars/Car_ID_3");
  h.frame();
  CarManager* cm = car->GetComponent<CarManager>();
  EXPECT_EQ(cm->Paint_ID, 1);
  EXPECT_EQ(cm->Wheel_ID, 0);
  EXPECT_EQ(BodyOf(car)->sharedMaterials[0]->color(), Color(0, 1, 0));
  EXPECT_EQ(cm->Wheel_Position_RR->transform().childCount(), 1);
  cm->Update_Car();
  cm->Update_Car();
  // One error for the paint and one for the wheel. The two further updates meet the same bad
  // values and add nothing.
  EXPECT_EQ(log.errors(), 2) << log.joined();
  EXPECT_TRUE(log.contains("stored paint 17")) << log.joined();
  EXPECT_TRUE(log.contains("stored wheel -2")) << log.joined();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarPaint(3)), 17) << "the save is left as it was";
}

TEST_F(CarsTest, RestrictionRule) {
  // A bare component without a game object is enough, as the filter looks only at the car's
  // fields.
  CarManager car;
  car.Car_ID = 5;
  car.Car_Origin = CarOrigin::Japan;
  car.aspiration = Aspiration::Turbo;
  car.car_type = CarType::FR;
  car.car_era = 3;
  struct Case {
    CarOrigin origin;
    Aspiration asp;
    CarType type;
    int era;
    std::vector<int> ids;
    bool admitted;
  } cases[] = {
      {CarOrigin::Any, Aspiration::Any, CarType::Any, -1, {}, true},
      {CarOrigin::Japan, Aspiration::Turbo, CarType::FR, 3, {5}, true},
      {CarOrigin::Germany, Aspiration::Any, CarType::Any, -1, {}, false},
      {CarOrigin::Any, Aspiration::NA, CarType::Any, -1, {}, false},
      {CarOrigin::Any, Aspiration::Any, CarType::_4WD, -1, {}, false},
      {CarOrigin::Any, Aspiration::Any, CarType::Any, 0, {}, false},  // era 0 is an era, not "any"
      {CarOrigin::Any, Aspiration::Any, CarType::Any, 2, {}, false},
      {CarOrigin::Any, Aspiration::Any, CarType::Any, -1, {1, 2, 5}, true},
      {CarOrigin::Any, Aspiration::Any, CarType::Any, -1, {1, 2}, false},
  };
  for (const Case& c : cases) {
    CarFilter::OriginFilter = c.origin;
    CarFilter::AspirationFilter = c.asp;
    CarFilter::CarTypeFilter = c.type;
    CarFilter::CarEraFilter = c.era;
    CarFilter::CarIdFilters = c.ids;
    EXPECT_EQ(CarFilter::Admits(car), c.admitted)
        << "origin " << int(c.origin) << " asp " << int(c.asp) << " type " << int(c.type) << " era " << c.era;
  }
  // The filter for era 0 turned the era 3 car away above; now the car itself is of era 0 and must
  // pass.
  car.car_era = 0;
  CarFilter::CarIdFilters.clear();
  CarFilter::CarEraFilter = 0;
  CarFilter::OriginFilter = CarOrigin::Any;
  CarFilter::AspirationFilter = Aspiration::Any;
  CarFilter::CarTypeFilter = CarType::Any;
  EXPECT_TRUE(CarFilter::Admits(car)) << "era 0 admits era-0 cars";
}

TEST_F(CarsTest, TheNamePlateIsMadeOnceAndRenderedOnEveryCall) {
  UseTemplates({{"Torvane_Cars/Car_ID_6", TestCar(6)}, {"Torvane_Cars/Car_ID_8", TestCar(8)}});
  int made = 0;
  std::vector<std::string> rendered;
  // The hook captures locals by reference, so it must not stay installed after this test.
  CarManager::NamePlate.create = [&](GameObject* mount) -> engine::Component* {
    ++made;
    // The real renderer is a scene root of its own, far below the track.
    GameObject* plate = GameObject::Create("Plate_Renderer_" + mount->transform().parent()->gameObject()->name);
    return plate->AddComponent<engine::AudioSource>();  // any component stands in for the renderer
  };
  CarManager::NamePlate.render = [&](engine::Component*, const std::string& n) { rendered.push_back(n); };
  Load("[" + TestGameManager() + "]");
  // Stored before the spawn, so that the car finds the name when it starts and renders it without
  // a SetName call.
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Rin");
  GameObject* car = Spawn("Torvane_Cars/Car_ID_6");
  h.frame();
  CarManager* cm = car->GetComponent<CarManager>();
  cm->SetName("Kai");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(rendered, (std::vector<std::string>{"Rin", "Kai"}));
  engine::Ref<engine::Component> plate = cm->ns;

  // Without a mount nothing is made.
  GameObject* other = Spawn("Torvane_Cars/Car_ID_8");
  // Done between the spawn and the first frame, so the car already starts without its mount.
  engine::DestroyImmediate(other->GetComponent<CarManager>()->NameObj.get());
  h.frame();
  other->GetComponent<CarManager>()->SetName("X");
  EXPECT_EQ(made, 1);
  EXPECT_EQ(CarManager::Instance.get(), other->GetComponent<CarManager>());

  // Destroying a car that is not the current one leaves Instance alone; its plate goes with it.
  engine::DestroyImmediate(car);
  h.frame();
  EXPECT_FALSE(plate);
  EXPECT_EQ(CarManager::Instance.get(), other->GetComponent<CarManager>());
  engine::DestroyImmediate(other);
  EXPECT_FALSE(CarManager::Instance);
  CarManager::NamePlate = {};
}

TEST_F(CarsTest, ANewerRaceStartReplacesTheOlderOne) {
  Load(R"([{"name": "Start_A", "components": [{"type": "CarSpawn"}]}])");
  GameObject* a = &h.get("Start_A");
  EXPECT_EQ(CarSpawn::Instance->GetStartPosition(), a);
  // Load adds to the active scene and does not replace it, so Start_A goes because the newer
  // CarSpawn removes it. The pointer a must not be used after this.
  Load(R"([{"name": "Start_B", "components": [{"type": "CarSpawn"}]}])");
  EXPECT_EQ(h.find("Start_A"), nullptr) << "removed at once";
  EXPECT_EQ(CarSpawn::Instance->GetStartPosition(), &h.get("Start_B"));
  engine::DestroyImmediate(&h.get("Start_B"));
  EXPECT_FALSE(CarSpawn::Instance);
}

TEST_F(CarsTest, WheelHideFlagIsStoredUnderItsId) {
  Wheel prize;
  prize.Id = "21";
  EXPECT_TRUE(prize.GetHide()) << "hidden by default until won";
  prize.SetHide(false);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Wheel_21Hide"), 0);
  // A second object with the same Id still has its own Hide at the default true, so false can only
  // come from the save.
  Wheel again;
  again.Id = "21";
  EXPECT_FALSE(again.GetHide()) << "the stored flag wins over the catalogue's";
  // Nothing is stored for id 3, so its own Hide field decides.
  Wheel shop;
  shop.Id = "3";
  shop.Hide = false;
  EXPECT_FALSE(shop.GetHide());
}

}  // namespace
}  // namespace carstest

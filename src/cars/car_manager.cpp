/*
 * Applies a car's stored choices to its model. Update_Car reads ownership, paint and wheel from
 * the preferences, checks both indices against the GameManager catalogues and passes them to
 * CarSetup, which repaints the body materials and refits the wheel mounts. Painting works only on
 * the material copies made in Awake, so that must run first. The shop variants take the same path
 * with the Shopping_ indices and store nothing. Each frame the car also times its collision
 * lock-out and switches its brake lights. The wheel entries, car filter and spawn point that
 * follow support choosing and placing cars.
 */
#include "cars/car_manager.h"

#include <algorithm>

#include "cars/game_manager.h"
#include "cars/protected_codec.h"
#include "cars/vehicle_link.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/audio/audio_codecs.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/vehicle/vehicle_input.h"

using engine::GameObject;
using engine::Log;

std::string CarResourcePath(int carId) { return "Torvane_Cars/Car_ID_" + std::to_string(carId); }

// Nothing is spawned here: the component returned is the template's own. It is null when the path
// has no resource or the template has no CarManager.
CarManager* GameEnvironment::GetCarByIdx(int idx) {
  std::string path = CarResourcePath(idx);
  if (!engine::Resources::Exists(path)) return nullptr;
  GameObject* t = engine::Resources::LoadTemplate(path);
  return t ? t->GetComponent<CarManager>() : nullptr;
}

// --- CarManager ---------------------------------------------------------------------------

void CarManager::Awake() {
  // Each car paints its own copies: the template's body materials (named exactly like
  // Car_Body_Material) become instances with a suffixed name, which is what the painter looks
  // for, so repainting one car leaves the template and every other car alone.
  if (!Car_Body_Material) return;
  const std::string& base = Car_Body_Material->name;
  for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    bool body = std::any_of(r->sharedMaterials.begin(), r->sharedMaterials.end(),
                            [&](const engine::MaterialPtr& m) { return m && m->name == base; });
    // Called for its side effect, the swap to per-car copies; the returned list is not needed.
    if (body) r->materials();
  }
}

void CarManager::Start() {
  // The car that started last is the current one, which is why OnDestroy clears Instance only if
  // it still points to the car being destroyed.
  Instance = this;
  RCCController = vehicle_link::ControllerRef(gameObject());
  AllSounds = engine::Find("All Audio Sources");
  Update_Car();
  // Must follow Update_Car, which may have replaced a stored wheel that is not in the catalogue.
  Shopping_Wheel_ID = Wheel_ID;
  if (GameObject* s = StopLight.get()) s->SetActive(false);
}

// Returns the index if the catalogue has it, else the car's default. With 12 paints, 0 to 11 pass
// and 12 falls back. Without a GameManager there is nothing to check against, so the index passes
// through. The default itself is not checked here; CarSetup::Update_Color tests the range again
// before using it.
int CarManager::CheckedPaint(int paintId) const {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || (paintId >= 0 && paintId < static_cast<int>(gm->Car_Colors.size()))) return paintId;
  Log::ErrorOnce("car-paint:" + std::to_string(Car_ID) + ":" + std::to_string(paintId),
                 engine::Format("Car {0}: stored paint {1} is not in the paint catalogue ({2} paints); using paint {3}",
                                Car_ID, paintId, static_cast<int>(gm->Car_Colors.size()), Default_Paint_ID));
  return Default_Paint_ID;
}

int CarManager::CheckedWheel(int wheelId) const {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || (wheelId >= 0 && wheelId < static_cast<int>(gm->WheelsList.size()))) return wheelId;
  // The key holds both car and wheel, so each bad pairing is reported once, however often the car
  // is updated.
  Log::ErrorOnce("car-wheel:" + std::to_string(Car_ID) + ":" + std::to_string(wheelId),
                 engine::Format("Car {0}: stored wheel {1} is not in the wheel catalogue ({2} wheels); using wheel {3}",
                                Car_ID, wheelId, static_cast<int>(gm->WheelsList.size()), Default_Wheel_ID));
  return Default_Wheel_ID;
}

// Rereads everything from the preferences, so unsaved changes to the name, ownership, paint or
// wheel fields are lost. A replaced index is not written back; the stored value stays as it was.
void CarManager::Update_Car() {
  SetName(MyPlayerPrefs::GetString(PrefKeys::CurentName, PrefKeys::kDefaultName));
  Owned_State = MyPlayerPrefs::GetInt(PrefKeys::CarOwned(Car_ID), Default_Owned_State);
  // A hand-edited or old save may name a paint or wheel the catalogue no longer has.
  Paint_ID = CheckedPaint(MyPlayerPrefs::GetInt(PrefKeys::CarPaint(Car_ID), Default_Paint_ID));
  Wheel_ID = CheckedWheel(MyPlayerPrefs::GetInt(PrefKeys::CarWheel(Car_ID), Default_Wheel_ID));
  Update_Color();
  Update_Wheels();
}

void CarManager::Update_Color() { CarSetup::Update_Color(gameObject(), Car_Body_Material, Car_Body_Main_Texture, Paint_ID); }

// Previews the shop's paint without touching Paint_ID or the preferences, so a call to
// Update_Color puts the car's own paint back.
void CarManager::Update_Shop_Color() {
  CarSetup::Update_Color(gameObject(), Car_Body_Material, Car_Body_Main_Texture, Shopping_Paint_ID);
}

namespace {
// Mounts that are not set come out as null entries, which CarSetup::Update_Wheels skips.
std::vector<GameObject*> Mounts(const CarManager& c) {
  return {c.Wheel_Position_FL.get(), c.Wheel_Position_FR.get(), c.Wheel_Position_RL.get(), c.Wheel_Position_RR.get()};
}

// Null stands for no GameManager, an index outside the catalogue or an entry without a model.
// Callers treat all three alike and leave the fitted wheels in place.
const GameObject* WheelModel(int wheelId) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return nullptr;
  if (wheelId < 0 || wheelId >= static_cast<int>(gm->WheelsList.size())) {
    Log::ErrorOnce("wheel-index:" + std::to_string(wheelId),
                   engine::Format("Wheel {0} is not in the wheel catalogue ({1} wheels); no wheels fitted", wheelId,
                                  static_cast<int>(gm->WheelsList.size())));
    return nullptr;
  }
  return gm->WheelsList[static_cast<size_t>(wheelId)].Model.get();
}
}  // namespace

void CarManager::Update_Wheels() {
  // The null test matters: CarSetup::Update_Wheels given a null model would still empty the
  // mounts.
  if (const GameObject* model = WheelModel(Wheel_ID)) CarSetup::Update_Wheels(model, Mounts(*this));
}

void CarManager::Update_Shop_Wheels() {
  if (const GameObject* model = WheelModel(Shopping_Wheel_ID)) CarSetup::Update_Wheels(model, Mounts(*this));
}

void CarManager::SetName(std::string Name) {
  GameObject* mount = NameObj.get();
  if (!mount) return;
  // The plate is created on the first call and reused for later names. If the NamePlate hooks are
  // not set, no name is drawn.
  if (!ns && NamePlate.create) ns = NamePlate.create(mount);
  if (engine::Component* plate = ns.get(); plate && NamePlate.render) NamePlate.render(plate, Name);
}

bool CarManager::Light() const {
  GameObject* s = StopLight.get();
  return s && s->activeSelf();
}

bool CarManager::Smoke() const { return vehicle_link::Smoke(vehicle_link::Get(RCCController)); }

void CarManager::MuteSound() {
  if (GameObject* a = AllSounds.get()) a->SetActive(false);
}

// The brake counts only while driving forward, the handbrake in any direction. Direction -1 with
// brake 1 and no handbrake gives false; with handbrake 0.2 it gives true.
bool CarManager::BrakeLightsOn(int direction, float brake, float handbrake) {
  return (direction > 0 && brake > 0) || handbrake > 0;
}

void CarManager::Update() {
  if (NoMinusDrift) {
    dmt += engine::Time::deltaTime;
    // The lock-out lasts until dmt passes drt. With drt 1 and frames of 0.4 s, dmt reaches 0.4,
    // 0.8 and 1.2, and the third frame ends it.
    NoMinusDrift = drt >= dmt;
  }
  GameObject* lights = StopLight.get();
  // While RaceControls is off the lights keep their last state; they are not switched off here.
  if (!lights || !RaceControls) return;
  engine::VehicleController* c = vehicle_link::Get(RCCController);
  const engine::VehicleInput* in = vehicle_link::Input(c);
  if (!in) return;
  lights->SetActive(BrakeLightsOn(vehicle_link::Direction(c), in->brake, in->handbrake));
}

void CarManager::OnCollisionEnter(const engine::Collision&) {
  // A hit during the lock-out is ignored and does not extend it. With no listener the lock-out
  // does not start at all.
  if (NoMinusDrift || !enabled() || OnCarHit.empty()) return;
  // Flag and timer are set before the listeners run, so they already see the lock-out in force.
  NoMinusDrift = true;
  dmt = 0;
  OnCarHit.Invoke(*this);
}

void CarManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  // The name plate made through the hook is removed along with the car.
  if (engine::Component* plate = ns.get()) engine::Destroy(plate->gameObject());
}

void CarManager::describe(engine::Describer<CarManager>& d) {
  d.field("Car_ID", &CarManager::Car_ID, "template Torvane_Cars/Car_ID_<id>")
      .field("Wheel_ID", &CarManager::Wheel_ID, "index into the wheel catalogue")
      .field("Paint_ID", &CarManager::Paint_ID, "index into the paint catalogue")
      .field("Owned_State", &CarManager::Owned_State, "0 buyable, 1 owned, 3 prize car")
      .field("Default_Owned_State", &CarManager::Default_Owned_State, "while nothing is stored")
      .field("Default_Wheel_ID", &CarManager::Default_Wheel_ID)
      .field("Default_Paint_ID", &CarManager::Default_Paint_ID)
      .field("NotCustomize", &CarManager::NotCustomize, "hide paint and wheel shopping")
      .field("Shopping_Wheel_ID", &CarManager::Shopping_Wheel_ID)
      .field("Shopping_Paint_ID", &CarManager::Shopping_Paint_ID)
      .field("Score_Multiplier", &CarManager::Score_Multiplier, "factor on drift points, 1.0..2.0")
      .field("Car_Price", &CarManager::Car_Price, "credits shown by the car shop")
      .field("Steam_Car_Price", &CarManager::Steam_Car_Price, "data only")
      .field("Google_Car_Price", &CarManager::Google_Car_Price, "credits paid when buying")
      .field("Car_Origin", &CarManager::Car_Origin)
      .field("Engine_Type", &CarManager::Engine_Type)
      .field("Turbo_Type", &CarManager::Turbo_Type)
      .field("Car_Info", &CarManager::Car_Info)
      .field("aspiration", &CarManager::aspiration)
      .field("car_era", &CarManager::car_era, "decade or period number")
      .field("car_type", &CarManager::car_type, "drive layout")
      .field("CarPic", &CarManager::CarPic, "picture name")
      .field("Car_Body_Material", &CarManager::Car_Body_Material, "names the body materials")
      .field("Car_Body_Main_Texture", &CarManager::Car_Body_Main_Texture)
      .field("Car_Body_Textures", &CarManager::Car_Body_Textures, "data only")
      .field("Select_Car_Sound", &CarManager::Select_Car_Sound)
      .field("Wheel_Position_FL", &CarManager::Wheel_Position_FL)
      .field("Wheel_Position_FR", &CarManager::Wheel_Position_FR)
      .field("Wheel_Position_RL", &CarManager::Wheel_Position_RL)
      .field("Wheel_Position_RR", &CarManager::Wheel_Position_RR)
      .field("FrontLight", &CarManager::FrontLight, "data only")
      .field("StopLight", &CarManager::StopLight, "brake lights")
      .field("NameObj", &CarManager::NameObj, "name plate mount")
      .field("drt", &CarManager::drt, "s, collision penalty lock-out")
      .field("dmt", &CarManager::dmt, "s since the last penalty")
      .field("NoMinusDrift", &CarManager::NoMinusDrift);
  d.method("Update_Car", &CarManager::Update_Car)
      .method("Update_Color", &CarManager::Update_Color)
      .method("Update_Shop_Color", &CarManager::Update_Shop_Color)
      .method("Update_Wheels", &CarManager::Update_Wheels)
      .method("Update_Shop_Wheels", &CarManager::Update_Shop_Wheels)
      .method("SetName", &CarManager::SetName)
      .method("MuteSound", &CarManager::MuteSound);
}

// --- CarSetup ----------------------------------------------------------------------------

void CarSetup::Update_Color(GameObject* Go, const std::shared_ptr<engine::Material>& carBody,
                            const std::shared_ptr<engine::Texture>& mainTexture, int paintID) {
  GameManager* gm = GameManager::Instance.get();
  if (!Go || !carBody || !gm) return;
  // An empty catalogue slot is treated like an index out of range: the error is logged once and
  // the materials are left alone.
  if (paintID < 0 || paintID >= static_cast<int>(gm->Car_Colors.size()) || !gm->Car_Colors[paintID]) {
    Log::ErrorOnce("paint-index:" + std::to_string(paintID),
                   engine::Format("Paint {0} is not in the paint catalogue ({1} paints); the car keeps its paint",
                                  paintID, static_cast<int>(gm->Car_Colors.size())));
    return;
  }
  const engine::Material& paint = *gm->Car_Colors[static_cast<size_t>(paintID)];
  const std::string& base = carBody->name;
  for (engine::MeshRenderer* r : Go->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    for (const engine::MaterialPtr& m : r->sharedMaterials) {
      // Accepts only names that begin with the base name and are longer. With base "Body", "Body"
      // itself is skipped as the shared original and "Body (Instance)" is painted. Any longer name
      // with the same beginning counts as a copy.
      if (!m || m->name.size() <= base.size() || m->name.compare(0, base.size(), base) != 0) continue;
      m->CopyPropertiesFromMaterial(paint);
      // Set after the copy, so the car's own texture wins over whatever the paint brought along.
      m->SetMainTexture(mainTexture);
    }
  }
}

// Clears each mount and fits a fresh copy of the model. Everything under a mount is destroyed, so
// it should hold nothing but the wheel. A null model leaves the mounts empty.
void CarSetup::Update_Wheels(const GameObject* wheel, const std::vector<GameObject*>& WheelPos) {
  for (GameObject* mount : WheelPos) {
    if (!mount) continue;
    // Copy the list: destroying a child takes it out of the mount's children.
    std::vector<engine::Transform*> old = mount->transform().children();
    // Destroyed at once, not at the end of the frame, so old and new wheels never share a mount.
    for (engine::Transform* ch : old) engine::DestroyImmediate(ch->gameObject());
    if (!wheel) continue;
    GameObject* w = engine::Instantiate(wheel, &mount->transform());
    if (!w) continue;
    // Resets the copy's local placement so that the mount alone decides where the wheel sits, how
    // it is turned and how large it is.
    w->transform().localPosition = engine::Vec3::zero();
    w->transform().localRotation = engine::Quat::identity();
    w->transform().localScale = engine::Vec3::one();
  }
}

// --- Wheel -------------------------------------------------------------------------------

bool Wheel::GetHide() const { return MyPlayerPrefs::GetInt(PrefKeys::WheelHide(Id), Hide ? 1 : 0) == 1; }

// Writes both the field and the preference. GetHide prefers the stored value and falls back on the
// field, and only a stored 1 reads as hidden.
void Wheel::SetHide(bool val) {
  Hide = val;
  MyPlayerPrefs::SetInt(PrefKeys::WheelHide(Id), val ? 1 : 0);
}

void Wheel::describe(engine::Describer<Wheel>& d) {
  d.field("Id", &Wheel::Id, "the catalogue index in decimal")
      .field("Model", &Wheel::Model, "wheel template fitted on each mount point")
      .field("ShopPic", &Wheel::ShopPic, "wheel shop picture name")
      .field("Price", &Wheel::Price, "credits")
      .field("Hide", &Wheel::Hide, "prize wheel: out of the shop until won");
}

// --- CarFilter ---------------------------------------------------------------------------

bool CarFilter::Admits(const CarManager& car) {
  return Admits(car, OriginFilter, AspirationFilter, CarTypeFilter, CarEraFilter, CarIdFilters);
}

// A car must pass all five tests. Any, a negative era and an empty id list each switch their own
// test off. With era 90 and ids 3 and 7, car 7 of era 80 is refused.
bool CarFilter::Admits(const CarManager& car, CarOrigin origin, Aspiration aspiration, CarType type, int era,
                       const std::vector<int>& ids) {
  return (origin == CarOrigin::Any || origin == car.Car_Origin) &&
         (aspiration == Aspiration::Any || aspiration == car.aspiration) &&
         (type == CarType::Any || type == car.car_type) && (era < 0 || era == car.car_era) &&
         (ids.empty() || std::find(ids.begin(), ids.end(), car.Car_ID) != ids.end());
}

// Afterwards Admits accepts every car. Admits does not look at Use, so clearing it matters only to
// code that reads the flag.
void CarFilter::Reset() {
  OriginFilter = CarOrigin::Any;
  AspirationFilter = Aspiration::Any;
  CarTypeFilter = CarType::Any;
  CarEraFilter = -1;
  CarIdFilters.clear();
  Use = false;
}

// --- CarSpawn, CarList -------------------------------------------------------------------

void CarSpawn::Awake() {
  // The newest spawn point wins, and the earlier one is removed together with its whole object.
  if (CarSpawn* old = Instance.get(); old && old != this) engine::DestroyImmediate(old->gameObject());
  Instance = this;
}

void CarSpawn::OnDestroy() {
  // A replaced spawn point must not clear the reference to its successor.
  if (Instance.get() == this) Instance.reset();
}

void CarList::describe(engine::Describer<CarList>& d) { d.field("List", &CarList::List, "car components"); }

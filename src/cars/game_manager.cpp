/*
 * Keeps one manager alive across scene loads and carries credits, car selection and control scheme
 * between memory, the preference store and the vehicle layer. Start seeds missing preferences and
 * then fills the fields from the store. Spawning turns a car id into a resource path and the path
 * into an object, which the public spawn methods record as the shown car and, except for a garage
 * preview, as the selected one. Purchases and selections write preferences at once, but in this
 * code only Save_Game calls for a flush.
 */
#include "cars/game_manager.h"

#include "cars/balance.h"
#include "cars/protected_codec.h"
#include "cars/vehicle_link.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/audio/audio_codecs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/language.h"

using engine::GameObject;
using engine::Log;

// A duplicate returns before it registers anything, so the loading host and the scene-loaded
// subscription stay with the first manager.
void GameManager::Awake() {
  if (GameManager* first = Instance.get(); first && first != this) {
    // The garage was loaded again: the manager kept from the first visit stays in charge.
    engine::DestroyImmediate(gameObject());
    return;
  }
  Instance = this;
  // Only a root can be kept across loads; the showroom carries the manager as a child.
  if (transform().parent()) transform().SetParent(nullptr, true);
  engine::DontDestroyOnLoad(gameObject());
  GameEnvironment::SetLoadingHost(this);
  // The lambda captures this, so the subscription is kept for OnDestroy to remove; otherwise a
  // later scene load would call into a destroyed manager.
  sceneLoaded_ = engine::SceneManager::sceneLoaded().Add(
      this, [this](engine::Scene& s, engine::LoadSceneMode m) { OnSceneLoaded(s, m); });
}

void GameManager::OnDestroy() {
  // A duplicate rejected in Awake was never Instance and must leave the registrations of the first
  // manager alone.
  if (Instance.get() != this) return;
  Instance.reset();
  engine::SceneManager::sceneLoaded().Remove(sceneLoaded_);
  // Another host may have been set since Awake, so the entry is cleared only while it still names
  // this manager.
  if (GameEnvironment::LoadingHost() == this) GameEnvironment::SetLoadingHost(nullptr);
}

void GameManager::Start() {
  MyPlayerPrefs::Init();
  vehicle_link::SetMilesPerHour(engine::GetSystemLanguage() == engine::SystemLanguage::English);
  // Defaults go in only where a key is missing, so a returning player's values survive. This has
  // to come before the field is overwritten below, because the field still supplies the starting
  // car here.
  if (!MyPlayerPrefs::HasKey(PrefKeys::Selected_Car_ID)) MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, Selected_Car_ID);
  if (!MyPlayerPrefs::HasKey(PrefKeys::Player_Money)) MyPlayerPrefs::SetInt(PrefKeys::Player_Money, Default_Player_Money);
  if (!MyPlayerPrefs::HasKey(PrefKeys::CurentName)) MyPlayerPrefs::SetString(PrefKeys::CurentName, PrefKeys::kDefaultName);
  // The briefing checks the restrictions against this car before any car is spawned.
  Selected_Car_ID = StoredSelectedCar();
  Control_Type = MyPlayerPrefs::GetInt(PrefKeys::Control_Type, PrefKeys::kDefaultControlType);
  // The setter is used instead of the field so that an existing balance label also refreshes its
  // texts.
  Player_Money(MyPlayerPrefs::GetInt(PrefKeys::Player_Money, Default_Player_Money));
  // A stored 2 selects tilt and is written back as 2. A stored 7 matches no scheme, so the drive
  // settings stay as they are while Control_Type keeps the 7.
  ApplyControls(Control_Type);
}

// Reads the store on each call, with the current field as the candidate when the key is missing.
// Id 0 is accepted without a resource check because it is the fallback: if cars 0 to 4 have
// templates, a stored 3 gives 3 and a stored 9 gives 0.
int GameManager::StoredSelectedCar() const {
  const int stored = MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID, Selected_Car_ID);
  if (stored == 0 || engine::Resources::Exists(CarResourcePath(stored))) return stored;
  // A save from another version (or edited by hand) may name a car this one does not have.
  Log::ErrorOnce("selected-car-" + std::to_string(stored),
                 engine::Format("The saved car id {0} names no car; car 0 is used", stored));
  // Only the result changes; the preference keeps the unusable id until something writes a new
  // one.
  return 0;
}

void GameManager::Player_Money(int value) {
  BalanceAdd* label = BalanceAdd::Instance.get();
  // The old amount is taken before the assignment so the label can count from it: 5000 credits
  // less a price of 1200 calls Show(5000, 3800).
  int current = player_Money;
  if (label && pm && value != current) label->Show(current, value);
  // The flag is set even when no label exists, so the unanimated first set is used up either way.
  pm = true;
  player_Money = value;
  if (label) label->RefreshTexts();
}

void GameManager::Save_Game() {
  // Player_Money(int) changes memory only, so the amount is copied to the store before the flush.
  // Listeners of OnGameSaved then find the current credits there.
  MyPlayerPrefs::SetInt(PrefKeys::Player_Money, player_Money);
  MyPlayerPrefs::Save();
  OnGameSaved.Invoke();
}

void GameManager::Buy_Car() {
  CarManager* car = CarManager::Instance.get();
  if (!car) return;
  int price = car->Google_Car_Price;
  // A price equal to the balance is accepted: 5000 credits buy a car for 5000 and leave 0, while a
  // price of 5001 ends in OpenShop with nothing changed.
  if (Player_Money() < price) {
    OpenShop();
    return;
  }
  Player_Money(Player_Money() - price);
  // The reduced balance and the ownership flag are both in the preferences before Update_Car runs.
  MyPlayerPrefs::SetInt(PrefKeys::Player_Money, player_Money);
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(car->Car_ID), 1);
  car->Update_Car();
  Select_Car();
}

// Makes the car on display the selected one. Without a shown car, or with one that has no
// CarManager, the stored id stays as it was and no sound plays.
void GameManager::Select_Car() {
  Current_Selected_Car = Current_Shown_Car;
  GameObject* shown = Current_Shown_Car.get();
  CarManager* car = shown ? shown->GetComponent<CarManager>() : nullptr;
  if (!car) return;
  Selected_Car_ID = car->Car_ID;
  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, Selected_Car_ID);
  // The sound is optional: the selection is already stored when the speaker, its source or the
  // clip turns out to be missing.
  GameObject* speaker = engine::Find("Select_Car_Sound");
  engine::AudioSource* src = speaker ? speaker->GetComponent<engine::AudioSource>() : nullptr;
  if (src && car->Select_Car_Sound) src->PlayOneShot(car->Select_Car_Sound);
}

// Only blinks the balance label, which is how Buy_Car answers a price above the balance.
void GameManager::OpenShop() {
  if (BalanceAdd* label = BalanceAdd::Instance.get()) label->Blink(0.5f);
}

void GameManager::ApplyControls(int type) {
  switch (type) {
    case kControlsUI: Controls_UI(); break;
    case kControlsTilt: Controls_Accelerometer(); break;
    case kControlsWheel: Controls_Wheel(); break;
    case kControlsGamePad: Controls_GamePad(); break;
    default: break;  // an unknown stored scheme leaves the settings as they are
  }
}

namespace {
// The order matters: RefreshTouchButtons decides visibility from the controller type that
// ApplyScheme has just set.
void SwitchControls(GameManager& gm, vehicle_link::Scheme scheme, int type) {
  vehicle_link::ApplyScheme(scheme);
  gm.Control_Type = type;
  MyPlayerPrefs::SetInt(PrefKeys::Control_Type, type);
  vehicle_link::RefreshTouchButtons();
}
}  // namespace

void GameManager::Controls_UI() { SwitchControls(*this, vehicle_link::Scheme::Buttons, kControlsUI); }
void GameManager::Controls_Accelerometer() { SwitchControls(*this, vehicle_link::Scheme::Tilt, kControlsTilt); }
void GameManager::Controls_Wheel() { SwitchControls(*this, vehicle_link::Scheme::Wheel, kControlsWheel); }
void GameManager::Controls_GamePad() { SwitchControls(*this, vehicle_link::Scheme::GamePad, kControlsGamePad); }

// Changes the live input only. Control_Type and its preference keep the player's chosen scheme.
void GameManager::OnGPConnect() {
  vehicle_link::SetGamePadInput(true);
  vehicle_link::RefreshTouchButtons();
}

// The mobile controller kind was not touched on connect, so a player using tilt gets tilt back.
// Under the gamepad scheme the touch screen takes over, since ApplyScheme left that kind selected.
void GameManager::OnGPDisconnect() {
  vehicle_link::SetGamePadInput(false);
  vehicle_link::RefreshTouchButtons();
}

GameObject* GameManager::SpawnCar(int carId, const engine::Vec3& position, const engine::Quat& rotation) {
  // The path is recorded before the check, so after a failed spawn it names the missing template.
  Selected_Car_String = CarResourcePath(carId);
  if (!engine::Resources::Exists(Selected_Car_String)) {
    Log::Error("No car template \"{0}\"", Selected_Car_String);
    return nullptr;
  }
  GameObject* t = engine::Resources::LoadTemplate(Selected_Car_String);
  return t ? engine::Instantiate(t, position, rotation) : nullptr;
}

namespace {
// The garage's spawn point, or null (logged once) when the scene has none.
GameObject* GarageSpawnPoint() {
  GameObject* p = engine::Find("Car_Spawn_Position");
  if (!p) Log::ErrorOnce("no-car-spawn", "No \"Car_Spawn_Position\" in the scene; cars appear at the origin");
  return p;
}

// A null point yields default values, so the spawn methods can pass on a failed lookup without a
// test of their own.
engine::Vec3 PositionOf(GameObject* p) { return p ? p->transform().position() : engine::Vec3{}; }
engine::Quat RotationOf(GameObject* p) { return p ? p->transform().rotation() : engine::Quat{}; }
}  // namespace

// The manager outlives scenes, so the spawn point is looked up afresh. A failed spawn passes null
// through ControllerOf and HoldForDisplay, which both accept it, and leaves both car references
// empty.
void GameManager::Main_Menu_1st_Car_Spawn() {
  Spawn_Position = GarageSpawnPoint();
  Selected_Car_ID = StoredSelectedCar();
  GameObject* car = SpawnCar(Selected_Car_ID, PositionOf(Spawn_Position.get()), RotationOf(Spawn_Position.get()));
  vehicle_link::HoldForDisplay(vehicle_link::ControllerOf(car));
  Current_Shown_Car = car;
  Current_Selected_Car = car;
}

void GameManager::Main_Menu_Car_Spawn() {
  if (GameObject* shown = Current_Shown_Car.get()) engine::Destroy(shown);
  Main_Menu_1st_Car_Spawn();
}

// Previews Shown_Car_ID without touching the selected id or Current_Selected_Car; Select_Car is
// what turns the preview into the selection.
void GameManager::Spawn_Shown_Car() {
  if (GameObject* shown = Current_Shown_Car.get()) engine::Destroy(shown);
  if (!Spawn_Position) Spawn_Position = GarageSpawnPoint();
  GameObject* car = SpawnCar(Shown_Car_ID, PositionOf(Spawn_Position.get()), RotationOf(Spawn_Position.get()));
  vehicle_link::HoldForDisplay(vehicle_link::ControllerOf(car));
  Current_Shown_Car = car;
}

void GameManager::Active_Car_Spawn(engine::Vec3 shift) {
  if (GameObject* shown = Current_Shown_Car.get()) engine::Destroy(shown);
  // A CarSpawn in the scene takes precedence; the named object is looked up only without one.
  GameObject* start = CarSpawn::Instance ? CarSpawn::Instance->GetStartPosition() : engine::Find("Car_Spawn_Position");
  if (!start) Log::ErrorOnce("no-race-spawn", "No CarSpawn nor \"Car_Spawn_Position\" in the scene; the car starts at the origin");
  Spawn_Position = start;
  Selected_Car_ID = StoredSelectedCar();
  engine::Quat rot = RotationOf(start);
  // The shift is rotated into the start point's axes before it is added. With a start at (10, 0,
  // 5) turned half round about y, a shift of (2, 0, -3) becomes (-2, 0, 3) and the car appears at
  // (8, 0, 8). Unlike garage cars, this one is not put on display hold.
  GameObject* car = SpawnCar(Selected_Car_ID, PositionOf(start) + rot * shift, rot);
  Current_Shown_Car = car;
  Current_Selected_Car = car;
}

void GameManager::PlaySound(std::shared_ptr<engine::AudioClip> clip) {
  engine::AudioSource* src = GUISound.get();
  if (!src || !clip) return;
  // The source is shared by the interface sounds, so a volume left by an earlier user must not
  // carry over.
  src->volume = 1;
  src->PlayOneShot(clip);
}

void GameManager::OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode) {
  engine::Resources::UnloadUnusedAssets();
  // Only the garage listens through the manager; a race scene brings its own listener.
  if (engine::AudioListener* al = AL.get()) al->SetEnabled(scene.buildIndex() == 1);
}

void GameManager::describe(engine::Describer<GameManager>& d) {
  d.field("player_Money", &GameManager::player_Money, "credits")
      .field("Default_Player_Money", &GameManager::Default_Player_Money, "credits of a fresh install")
      .field("Selected_Car_ID", &GameManager::Selected_Car_ID, "starting car of a fresh install")
      .field("Shown_Car_ID", &GameManager::Shown_Car_ID)
      .field("Control_Type", &GameManager::Control_Type, "1 buttons, 2 tilt, 3 wheel, 4 gamepad")
      .field("Current_Shown_Car", &GameManager::Current_Shown_Car)
      .field("Current_Selected_Car", &GameManager::Current_Selected_Car)
      .field("WheelsList", &GameManager::WheelsList, "the wheel catalogue")
      .field("Car_Colors", &GameManager::Car_Colors, "the paint catalogue")
      .field("Spawn_Position", &GameManager::Spawn_Position)
      .field("Selected_Car_String", &GameManager::Selected_Car_String)
      .field("GUISound", &GameManager::GUISound)
      .field("GUIExit", &GameManager::GUIExit)
      .field("GUIReject", &GameManager::GUIReject)
      .field("GUIui", &GameManager::GUIui)
      .field("AL", &GameManager::AL, "the garage's listener")
      .field("pm", &GameManager::pm);
  // Player_Money, Active_Car_Spawn and PlaySound are not listed, so they can be reached from C++
  // but not by a name registered here.
  d.method("Save_Game", &GameManager::Save_Game)
      .method("Buy_Car", &GameManager::Buy_Car)
      .method("Select_Car", &GameManager::Select_Car)
      .method("OpenShop", &GameManager::OpenShop)
      .method("Controls_UI", &GameManager::Controls_UI)
      .method("Controls_Accelerometer", &GameManager::Controls_Accelerometer)
      .method("Controls_Wheel", &GameManager::Controls_Wheel)
      .method("Controls_GamePad", &GameManager::Controls_GamePad)
      .method("OnGPConnect", &GameManager::OnGPConnect)
      .method("OnGPDisconnect", &GameManager::OnGPDisconnect)
      .method("Main_Menu_1st_Car_Spawn", &GameManager::Main_Menu_1st_Car_Spawn)
      .method("Main_Menu_Car_Spawn", &GameManager::Main_Menu_Car_Spawn)
      .method("Spawn_Shown_Car", &GameManager::Spawn_Shown_Car);
}

// Main_Menu_1st_Car_Spawn does not remove an earlier car, so the test for a shown one prevents two
// cars on the same spot.
void Showroom_Start::Start() {
  GameManager* gm = GameManager::Instance.get();
  if (gm && !gm->Current_Shown_Car) gm->Main_Menu_1st_Car_Spawn();
}

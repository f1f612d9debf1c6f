/*
 * Keeps a car's livery, body kit, dirt and trip distance up to date and drives a few visual extras
 * from the vehicle controller. Vehicle_Info holds the state: its Start builds the preference keys,
 * restores the saved choices and starts a one-second distance timer. The tuning components find
 * the tagged car, write a raw index or colour into it and let Vehicle_Info wrap, show and save the
 * index. The caliper and flame parts read steering, handbrake and engine speed instead, and the
 * flame part has to join the controller's input sources before it has an effect.
 */
#include "cars/car_props.h"

#include <algorithm>
#include <cmath>

#include "cars/vehicle_link.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/format.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/vehicle_input.h"

using engine::GameObject;

namespace {
// Catalogue sizes are content and the tuning buttons step without bounds, so an index walks
// round its catalogue in both directions.
int Wrap(int index, int count) { return count > 0 ? ((index % count) + count) % count : 0; }

// Car_Tuner, Car_Tuner_Color and Car_Flames find their car by this tag; the calipers use their own
// Car reference and Vehicle_Info its own object.
constexpr const char* kPlayerTag = "Player";
}  // namespace

// --- Vehicle_Info ----------------------------------------------------------------------------

void Vehicle_Info::SetDirtAlpha(float a) {
  if (Car_Dirt) Car_Dirt->SetColor(engine::Color(1, 1, 1, a));
}

void Vehicle_Info::Start() {
  // The keys come first: the reads below and every later save use them, and they depend on Car_ID
  // being set before start.
  Save_Livery = PrefKeys::CarLivery(Car_ID);
  Save_Bodykit = PrefKeys::CarBodykit(Car_ID);
  Save_Dirt = PrefKeys::CarDirt(Car_ID);
  // t is the progress that gets saved, Car_Dirtiness_float the clamped copy that is shown. Both
  // start from the stored value, so the dirt resumes where it was left.
  Car_Dirtiness_float = t = MyPlayerPrefs::GetFloat(Save_Dirt, 0.f);
  SetDirtAlpha(Car_Dirtiness_float);
  Current_Livery = MyPlayerPrefs::GetInt(Save_Livery, 0);
  // A stored index can lie outside the present catalogue, so it is wrapped before use. With no
  // liveries or no body material it stays as stored.
  if (!Liveries.empty() && Car_Color) {
    Current_Livery = Wrap(Current_Livery, static_cast<int>(Liveries.size()));
    Car_Color->SetMainTexture(Liveries[static_cast<size_t>(Current_Livery)]);
  }
  Current_Bodykit = MyPlayerPrefs::GetInt(Save_Bodykit, 0);
  // The list must be filled before Bodykit_Update, which hides everything in it and then shows the
  // chosen variant.
  Tuning_Bodykits.clear();
  for (GameObject* g : engine::FindGameObjectsWithTag("Bodykit")) Tuning_Bodykits.emplace_back(g);
  Bodykit_Update();
  nextUpdate = static_cast<int>(std::floor(engine::Time::time)) + 1;
  // The one-second interval is part of the distance formula in Mileage_Function; change both
  // together.
  InvokeRepeating(&Vehicle_Info::Mileage_Function, 1.f, 1.f);
}

void Vehicle_Info::Update() {
  float kmh = vehicle_link::SpeedKmh(vehicle_link::ControllerOf(gameObject()));
  if (kmh <= kDirtSpeedKmh) return;
  // The overlay gets the value worked out on the previous pass, so it trails t by one frame. At or
  // below the speed limit nothing here runs, and the overlay keeps its last alpha.
  SetDirtAlpha(Car_Dirtiness_float);
  Car_Dirtiness_float = std::clamp(t, 0.f, 1.f);
  // The last step may carry t slightly past 1, after which it stops growing and is no longer
  // saved; the clamp above keeps the shown value within 0..1. At 300 s for full dirt, 150 s of
  // fast driving adds 0.5.
  if (t < 1) {
    t += engine::Time::deltaTime / kFullDirtSeconds;
    MyPlayerPrefs::SetFloat(Save_Dirt, t);
  }
}

void Vehicle_Info::Livery_Update() {
  if (!Liveries.empty()) {
    // Callers may pass an index one past either end: with 4 liveries, 4 becomes 0 and -1 becomes
    // 3. The wrapped value is what gets saved.
    Current_Livery = Wrap(Current_Livery, static_cast<int>(Liveries.size()));
    if (Car_Color) Car_Color->SetMainTexture(Liveries[static_cast<size_t>(Current_Livery)]);
  }
  MyPlayerPrefs::SetInt(Save_Livery, Current_Livery);
}

void Vehicle_Info::Bodykit_Update() {
  // Hiding all kits first leaves the one enabled below as the only tagged kit this method shows.
  for (auto& kit : Tuning_Bodykits)
    if (GameObject* g = kit.get()) g->SetActive(false);
  if (GameObject* body = Body_Tuneable.get(); body && body->transform().childCount() > 0) {
    // The count comes from the children of Body_Tuneable, not from the tagged list, because the
    // index selects a child. With 3 children, -1 becomes 2.
    Current_Bodykit = Wrap(Current_Bodykit, body->transform().childCount());
    body->transform().GetChild(Current_Bodykit)->gameObject()->SetActive(true);
  }
  MyPlayerPrefs::SetInt(Save_Bodykit, Current_Bodykit);
}

void Vehicle_Info::Car_Wash() {
  Car_Dirtiness_float = 0;
  t = 0;
  // Applied at once, because Update leaves the overlay alone while the car is slow or standing.
  SetDirtAlpha(0);
  MyPlayerPrefs::SetFloat(Save_Dirt, 0.f);
}

void Vehicle_Info::Mileage_Function() {
  float kmh = vehicle_link::SpeedKmh(vehicle_link::ControllerOf(gameObject()));
  // Takes the speed at this moment as the speed for the whole second: 90 km/h adds 0.025 km.
  Current_Mileage = kmh / 60.f / 60.f;  // km covered in this second
  Mileage += Current_Mileage;
  nextUpdate = static_cast<int>(std::floor(engine::Time::time)) + 1;
  if (engine::Text* d = Mileage_Display.get()) d->text = engine::Format("{0} KM", Mileage);
}

void Vehicle_Info::describe(engine::Describer<Vehicle_Info>& d) {
  d.field("Car_ID", &Vehicle_Info::Car_ID)
      .field("Car_Color", &Vehicle_Info::Car_Color, "body material carrying the livery")
      .field("Car_Dirt", &Vehicle_Info::Car_Dirt, "dirt overlay material")
      .field("Car_Dirtiness_float", &Vehicle_Info::Car_Dirtiness_float, "dirt shown, 0..1")
      .field("t", &Vehicle_Info::t, "dirt progress, 0..1")
      .field("Mileage", &Vehicle_Info::Mileage, "km since the car was created")
      .field("Current_Mileage", &Vehicle_Info::Current_Mileage, "km of the last step")
      .field("nextUpdate", &Vehicle_Info::nextUpdate, "s of game time of the next step")
      .field("Mileage_Display", &Vehicle_Info::Mileage_Display)
      .field("Liveries", &Vehicle_Info::Liveries, "livery textures")
      .field("Current_Livery", &Vehicle_Info::Current_Livery)
      .field("Body_Tuneable", &Vehicle_Info::Body_Tuneable, "parent of the body kit variants")
      .field("Tuning_Bodykits", &Vehicle_Info::Tuning_Bodykits)
      .field("Current_Bodykit", &Vehicle_Info::Current_Bodykit)
      .field("Save_Livery", &Vehicle_Info::Save_Livery)
      .field("Save_Bodykit", &Vehicle_Info::Save_Bodykit)
      .field("Save_Dirt", &Vehicle_Info::Save_Dirt);
  d.method("Livery_Update", &Vehicle_Info::Livery_Update)
      .method("Bodykit_Update", &Vehicle_Info::Bodykit_Update)
      .method("Car_Wash", &Vehicle_Info::Car_Wash)
      .method("Mileage_Function", &Vehicle_Info::Mileage_Function);
}

// --- Car_Tuner -------------------------------------------------------------------------------

void Car_Tuner::FindCar() {
  // Looked up again on each call, so a replaced car is picked up and a missing one clears both
  // references.
  Car = engine::FindWithTag(kPlayerTag);
  Vehicle_Info_Script = Car ? Car->GetComponent<Vehicle_Info>() : nullptr;
}

void Car_Tuner::Update() {
  FindCar();
  // Copying the index back makes the buttons step from the livery really shown. With 4 liveries,
  // stepping up from 3 sets Livery_ID to 4, the car wraps to 0, and the next Update brings 0 back
  // here.
  if (Vehicle_Info* info = Vehicle_Info_Script.get()) Livery_ID = info->Current_Livery;
}

void Car_Tuner::Change_Livery_Up() {
  FindCar();
  Vehicle_Info* info = Vehicle_Info_Script.get();
  // Without a car the counter does not move either.
  if (!info) return;
  info->Current_Livery = ++Livery_ID;
  info->Livery_Update();
}

void Car_Tuner::Change_Livery_Down() {
  FindCar();
  Vehicle_Info* info = Vehicle_Info_Script.get();
  if (!info) return;
  info->Current_Livery = --Livery_ID;
  info->Livery_Update();
}

void Car_Tuner::Change_Bodykit_Up() {
  FindCar();
  Vehicle_Info* info = Vehicle_Info_Script.get();
  if (!info) return;
  // Bodykit_ID runs on without limits; only the car's copy is wrapped. With 3 variants, a counter
  // of 4 shows child 1.
  info->Current_Bodykit = ++Bodykit_ID;
  info->Bodykit_Update();
}

void Car_Tuner::Change_Bodykit_Down() {
  FindCar();
  Vehicle_Info* info = Vehicle_Info_Script.get();
  if (!info) return;
  info->Current_Bodykit = --Bodykit_ID;
  info->Bodykit_Update();
}

void Car_Tuner::Wash() {
  FindCar();
  if (Vehicle_Info* info = Vehicle_Info_Script.get()) info->Car_Wash();
}

void Car_Tuner::describe(engine::Describer<Car_Tuner>& d) {
  d.field("Livery_ID", &Car_Tuner::Livery_ID)
      .field("Bodykit_ID", &Car_Tuner::Bodykit_ID)
      .field("Car", &Car_Tuner::Car)
      .field("Vehicle_Info_Script", &Car_Tuner::Vehicle_Info_Script);
  d.method("Change_Livery_Up", &Car_Tuner::Change_Livery_Up)
      .method("Change_Livery_Down", &Car_Tuner::Change_Livery_Down)
      .method("Change_Bodykit_Up", &Car_Tuner::Change_Bodykit_Up)
      .method("Change_Bodykit_Down", &Car_Tuner::Change_Bodykit_Down)
      .method("Wash", &Car_Tuner::Wash);
}

// --- Car_Tuner_Color -------------------------------------------------------------------------

void Car_Tuner_Color::Update() {
  Car = engine::FindWithTag(kPlayerTag);
  Vehicle_Info_Script = Car ? Car->GetComponent<Vehicle_Info>() : nullptr;
  // When no car is found, the last material is kept.
  if (Vehicle_Info* info = Vehicle_Info_Script.get()) Car_Body_Color = info->Car_Color;
}

void Car_Tuner_Color::Apply_Color() {
  // Maps a byte to 0..1 and limits stray values: 128 gives about 0.502, 300 gives 1, -5 gives 0.
  auto byte = [](int b) { return static_cast<float>(std::clamp(b, 0, 255)) / 255.f; };
  engine::Color c(byte(Main_color_R), byte(Main_color_G), byte(Main_color_B), byte(Main_color_A));
  if (Car_Body_Color) Car_Body_Color->SetColor(c);
  // Usually the same material as above; this write also reaches the car if its material was
  // replaced since the last Update.
  if (Vehicle_Info* info = Vehicle_Info_Script.get(); info && info->Car_Color) info->Car_Color->SetColor(c);
}

void Car_Tuner_Color::describe(engine::Describer<Car_Tuner_Color>& d) {
  d.field("Main_color_R", &Car_Tuner_Color::Main_color_R, "0..255")
      .field("Main_color_G", &Car_Tuner_Color::Main_color_G, "0..255")
      .field("Main_color_B", &Car_Tuner_Color::Main_color_B, "0..255")
      .field("Main_color_A", &Car_Tuner_Color::Main_color_A, "0..255")
      .field("Car", &Car_Tuner_Color::Car)
      .field("Car_Body_Color", &Car_Tuner_Color::Car_Body_Color)
      .field("Vehicle_Info_Script", &Car_Tuner_Color::Vehicle_Info_Script);
  d.method("Apply_Color", &Car_Tuner_Color::Apply_Color);
}

// --- calipers, flames, display car ------------------------------------------------------------

void Caplier::Update() {
  // Copies local coordinates unchanged, so caliper and wheel need parents with the same space to
  // line up.
  if (engine::Transform* w = Wheel.get()) transform().localPosition = w->localPosition;
  engine::VehicleController* c = vehicle_link::ControllerOf(Car.get());
  if (!c) return;
  // The steering input scales the largest angle: 0.5 with a limit of 40 degrees turns the caliper
  // by 20.
  float steerDeg = vehicle_link::SteerInput(c) * vehicle_link::MaxSteerAngleDeg(c);
  // The whole rotation is set from the steering angle about Y, so the wheel's spin does not reach
  // the caliper.
  transform().localRotation = engine::Quat::Euler(0, steerDeg, 0);
}

void Caplier::describe(engine::Describer<Caplier>& d) {
  d.field("Car", &Caplier::Car)
      .field("Wheel", &Caplier::Wheel)
      .field("Wheel_Rotation_Y", &Caplier::Wheel_Rotation_Y, "data only")
      .field("Wheel_Position_Y", &Caplier::Wheel_Position_Y, "data only")
      .field("Rotation_Vector", &Caplier::Rotation_Vector, "data only");
}

void Caplier_Rear::Update() {
  if (engine::Transform* w = Wheel.get()) transform().localPosition = w->localPosition;
}

void Caplier_Rear::describe(engine::Describer<Caplier_Rear>& d) {
  d.field("Car", &Caplier_Rear::Car).field("Wheel", &Caplier_Rear::Wheel);
}

void Car_Flames::Start() {
  Car_Logic = engine::FindWithTag(kPlayerTag);
  Join();
}

// Joins again after OnDisable has left; Car_Logic is still known from Start by then.
void Car_Flames::OnEnable() { Join(); }

void Car_Flames::Join() {
  engine::VehicleController* c = vehicle_link::ControllerOf(Car_Logic.get());
  // Start and OnEnable both call this, so an existing registration is detected and the source is
  // not added twice.
  if (!c || c == joined_.get()) return;
  c->AddInputSource(this);
  joined_ = engine::Ref<engine::VehicleController>(c);
}

void Car_Flames::OnDisable() {
  // Leaves the controller that was actually joined, since it was handed a pointer to this
  // component. Clearing joined_ lets a later Join register again.
  if (engine::VehicleController* c = joined_.get()) c->RemoveInputSource(this);
  joined_.reset();
}

void Car_Flames::WriteInput(engine::VehicleController& car, engine::VehicleInput& in, float) {
  // Both limits are strict: with the default 6000 rpm, a full handbrake pull fires at 6500 but not
  // at exactly 6000. Otherwise the boost already in the input is left as it is.
  if (in.handbrake > kHandbrakeThreshold && vehicle_link::EngineRPM(&car) > Car_Flame_RPM_Point) in.boost = kBoost;
}

void Car_Flames::describe(engine::Describer<Car_Flames>& d) {
  d.field("Car_Logic", &Car_Flames::Car_Logic)
      .field("Car_Flame_RPM_Point", &Car_Flames::Car_Flame_RPM_Point, "rpm above which the flames fire");
}

void Car_Garage_Steering::Start() {
  // Applied once, at start; nothing here repeats it if the engine is switched on later.
  vehicle_link::SetEngine(vehicle_link::ControllerOf(gameObject()), false, false);
}

#include "race/rcc.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "environment/my_player_prefs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/vehicle/components/vehicle_dashboard.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"
#include "race/car_link.h"
#include "race/physics_link.h"
#include "race/sound_player.h"

using engine::Describer;
using engine::Ref;

std::string RaceShortestNumber(float v);  // game_gui.cpp

// --- RCC ---------------------------------------------------------------------------------------

std::string RCC::VectorToStr(engine::Vec3 p) {
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
         std::to_string(static_cast<int>(p.z));
}

engine::Vec3 RCC::StrToVector(const std::string& s) {
  engine::Vec3 v;
  if (s.empty()) return v;
  std::stringstream in(s);
  std::string part;
  for (int i = 0; i < 3 && std::getline(in, part, ','); ++i) {
    char* end = nullptr;
    float f = std::strtof(part.c_str(), &end);
    if (end == part.c_str()) return {};
    v[i] = f;
  }
  return v;
}

void RCC::Awake() {
  Instance = Ref<RCC>(this);
  RaceCarLink::SetRaceControls(this);
  if (!UICanvas) UICanvas = Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  if (!Inputs) Inputs = Ref<engine::VehicleDashboard>(GetComponent<engine::VehicleDashboard>());
  if (!Buttons) Buttons = Ref<engine::VehicleTouchButtons>(GetComponent<engine::VehicleTouchButtons>());
}

void RCC::Start() { RestoreLayout(); }

void RCC::RestoreLayout() {
  engine::GameObject* ui = CarControlUI.get();
  if (!ui) return;
  const int c = MyPlayerPrefs::GetInt("Control_Type", 1);
  const float scale = UICanvas ? UICanvas->scaleFactor() : 1.f;
  for (engine::Transform* child : ui->transform().children()) {
    engine::RectTransform* r = child->gameObject()->rectTransform();
    if (!r) continue;
    // Positions are kept in layout units so a layout survives a change of screen size.
    const engine::Vec3 pixels{r->anchoredPosition.x * scale, r->anchoredPosition.y * scale, r->localPosition.z};
    const engine::Vec3 p{pixels.x / scale, pixels.y / scale, pixels.z};
    const std::string name = child->gameObject()->name;
    const std::string def = VectorToStr(p);
    MyPlayerPrefs::SetString(name + "_defPOS", def);
    const engine::Vec3 placed =
        StrToVector(MyPlayerPrefs::GetString("Control " + std::to_string(c) + "-" + name + "_setPOS", def)) * scale;
    r->anchoredPosition = {placed.x / scale, placed.y / scale};
    r->localPosition.z = placed.z / scale;
  }
}

void RCC::OnDestroy() {
  if (Instance.get() == this) {
    Instance.reset();
    RaceCarLink::SetRaceControls(nullptr);
  }
}

void RCC::describe(Describer<RCC>& d) {
  d.field("CarControlUI", &RCC::CarControlUI, "parent of the on-screen car controls");
  d.field("UICanvas", &RCC::UICanvas, "canvas of the controls; the one on this object when unset");
  d.field("Inputs", &RCC::Inputs, "dashboard block; the one on this object when unset");
  d.field("Buttons", &RCC::Buttons, "touch buttons; the ones on this object when unset");
}

// --- small pieces ------------------------------------------------------------------------------

void CollisionSound::Touched(engine::GameObject* other) {
  if (other && other->layer == physics_link::kPlayerLayer)
    if (SoundPlayer* s = Crash.get()) s->PlayClip(0, 1);
}

void CollisionSound::OnCollisionEnter(const engine::Collision& collision) { Touched(physics_link::Read(collision).other); }

void CollisionSound::describe(Describer<CollisionSound>& d) {
  d.field("Crash", &CollisionSound::Crash, "sound player of a crash with the player's car");
}

void Gta_Damage::Start() {
  if (Part_Normal) Part_Normal->SetActive(true);
  if (Part_Damaged) Part_Damaged->SetActive(false);
}

void Gta_Damage::Damage() {
  if (Part_Normal) Part_Normal->SetActive(false);
  if (Part_Damaged) Part_Damaged->SetActive(true);
}

void Gta_Damage::OnTriggerEnter(engine::Collider&) { Damage(); }

void Gta_Damage::describe(Describer<Gta_Damage>& d) {
  d.field("Part_Normal", &Gta_Damage::Part_Normal, "shown until something enters the trigger");
  d.field("Part_Damaged", &Gta_Damage::Part_Damaged, "shown from then on");
}

void Race_Start_Manager::Go() {
  engine::InputField* f = Id.get();
  if (!f) return;
  if (f->text().empty()) f->SetText("0");
  OnStartRace.Invoke(std::atoi(f->text().c_str()));
}

void Race_Start_Manager::describe(Describer<Race_Start_Manager>& d) {
  d.field("Id", &Race_Start_Manager::Id, "input field with the race id");
  d.method("Go", &Race_Start_Manager::Go);
}

void Player_Game_Manager::Start() { InvokeRepeating(&Player_Game_Manager::CopyScore, 0, 2); }

void Player_Game_Manager::CopyScore() { Final_Drift_Score_Int = Drift_Score; }

void Player_Game_Manager::Accrue(float a) {
  engine::AudioSource* s = Score_Sound.get();
  auto sound = [s](float pitch) {
    if (s) {
      s->volume = 1;
      s->pitch = pitch;
    }
  };
  // Each row on its own: several may add in the same frame.
  if (a > 0.25f) { Drift_Score += 1; sound(1); }
  if (a > 0.35f) { Drift_Score += 5; sound(1.02f); }
  if (a > 0.45f) { Drift_Score += 10; sound(1.05f); }
  if (a > 0.65f) { Drift_Score += 10; sound(1.1f); }
  if (a > 0.85f) { Drift_Score += 10; sound(1.15f); }
  if (a < 0.25f) { Drift_Score += 1; if (s) s->volume = 0; }
  if (a < -0.25f) { Drift_Score += 1; sound(1); }
  if (a < -0.35f) { Drift_Score += 5; sound(1.02f); }
  if (a < -0.45f) { Drift_Score += 10; sound(1.05f); }
  if (a < -0.65f) { Drift_Score += 10; sound(1.1f); }
  if (a < -0.85f) { Drift_Score += 10; sound(1.15f); }
  if (engine::Text* t = Drift_Score_Text.get()) t->text = std::to_string(Drift_Score) + " Pts.";
  if (engine::Text* t = Current_Drift_Angle.get()) t->text = RaceShortestNumber(a);
}

void Player_Game_Manager::Update() {
  RaceCarLink& link = RaceCarLink::Current();
  Player_Car = Ref<engine::GameObject>(engine::FindWithTag("Player"));
  Player_Car_ID = link.CarID();
  if (!link.HasCar()) return;
  Accrue(link.DriftAngle());
}

void Player_Game_Manager::describe(Describer<Player_Game_Manager>& d) {
  d.field("Player_Car", &Player_Game_Manager::Player_Car, "the object tagged Player");
  d.field("Player_Car_ID", &Player_Game_Manager::Player_Car_ID, "its car id");
  d.field("Level_ID", &Player_Game_Manager::Level_ID, "data only");
  d.field("Drift_Score", &Player_Game_Manager::Drift_Score, "points");
  d.field("Score_Sound", &Player_Game_Manager::Score_Sound, "source whose pitch follows the slide");
  d.field("Drift_Score_Text", &Player_Game_Manager::Drift_Score_Text, "text: points and \" Pts.\"");
  d.field("Current_Drift_Angle", &Player_Game_Manager::Current_Drift_Angle, "text: slip angle, rad");
  d.field("Mileage_Text", &Player_Game_Manager::Mileage_Text, "text bound to the car's mileage");
  d.field("Final_Drift_Score_Int", &Player_Game_Manager::Final_Drift_Score_Int, "copy of the points, every 2 s");
}

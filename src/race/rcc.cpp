/*
 * Keeps the layout of the on-screen car controls, followed by a few independent race components.
 * At start the controls' scene positions are saved as the designed layout, then each control moves
 * to the place stored for the current scheme, or else to its designed one. Positions are kept as
 * comma-separated text in MyPlayerPrefs under keys built from the control's name, and moves go
 * through MoveElement, which fits the control to the canvas. The smaller components react to
 * collisions, triggers, a typed race id or the car's slip angle and share no state with the layout
 * code.
 */
#include "race/rcc.h"

#include <cmath>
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

// Declared by hand rather than through a header, so the signature must stay in step with the
// definition.
std::string RaceShortestNumber(float v);  // game_gui.cpp

// --- RCC ---------------------------------------------------------------------------------------

std::string RCC::VectorToStr(engine::Vec3 p) {
  // The casts cut toward zero, so (12.9, -3.7, 0) becomes "12,-3,0" and a saved position can lose
  // up to a unit per axis.
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "," +
         std::to_string(static_cast<int>(p.z));
}

// More lenient than ParsePos: "5,6" gives (5, 6, 0) and text after a number is ignored, but a part
// that doesn't start with a number makes the whole result zero.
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

void RCC::Start() {
  // Must run before RestoreLayout: once the controls have moved, the player's places would be
  // recorded as the designed ones.
  WriteDesignedLayout();
  RestoreLayout();
}

int RCC::Scheme() { return MyPlayerPrefs::GetInt("Control_Type", 1); }

float RCC::Scale() const {
  const float s = UICanvas ? UICanvas->scaleFactor() : 1.f;
  // A canvas not laid out yet reports 0: positions are kept in layout units, so 1 is safe.
  return std::isfinite(s) && s > 0 ? s : 1.f;
}

// Writes `out` only on success, so a caller's fallback value survives bad text.
bool RCC::ParsePos(const std::string& s, engine::Vec3& out) {
  std::stringstream in(s);
  std::string part;
  engine::Vec3 v;
  int n = 0;
  for (; std::getline(in, part, ','); ++n) {
    char* end = nullptr;
    const float f = std::strtof(part.c_str(), &end);
    // Testing n first rejects a fourth part before v[n] could be written out of range; the check
    // on *end rejects trailing text, as in "10,20px,0".
    if (n >= 3 || end == part.c_str() || *end != '\0' || !std::isfinite(f)) return false;
    v[n] = f;
  }
  // Catches too few parts: "10,20" leaves the loop with n at 2.
  if (n != 3) return false;
  out = v;
  return true;
}

// Collects direct children only, afresh on each call; without CarControlUI the list is empty and
// the layout methods do nothing.
std::vector<engine::RectTransform*> RCC::Elements() const {
  std::vector<engine::RectTransform*> out;
  if (engine::GameObject* ui = CarControlUI.get())
    for (engine::Transform* child : ui->transform().children())
      if (engine::RectTransform* r = child->gameObject()->rectTransform()) out.push_back(r);
  return out;
}

engine::Vec3 RCC::PositionOf(const engine::RectTransform& r) const {
  // Stored as screen position / canvas scale, which is the element's own layout position.
  return {r.anchoredPosition.x, r.anchoredPosition.y, r.localPosition.z};
}

void RCC::MoveElement(engine::RectTransform& r, engine::Vec3 p) const {
  r.anchoredPosition = {p.x, p.y};
  r.localPosition.z = p.z;
  // Keep the whole control on the canvas, whatever was stored or the screen it was stored on.
  const engine::Canvas* canvas = UICanvas.get();
  const engine::RectTransform* screen = canvas ? canvas->gameObject()->rectTransform() : nullptr;
  const engine::Transform* up = r.parent();
  const engine::RectTransform* parent = up ? up->gameObject()->rectTransform() : nullptr;
  // Without a canvas or a parent rectangle the position just set stays as it is, unfitted.
  if (!screen || !parent) return;
  // Read after the new position is set, because the correction is worked out from where the
  // control now lies.
  const engine::Rect box = screen->canvasRect(), e = r.canvasRect();
  // Gives the shift that brings the span elo..ehi inside lo..hi. On a canvas from 0 to 1920, a
  // control from 1900 to 2000 gets 1920 - 2000 = -80; one at least as large as the canvas is
  // centred instead.
  auto fit = [](float lo, float hi, float elo, float ehi) {
    if (ehi - elo >= hi - lo) return (lo + hi) / 2 - (elo + ehi) / 2;
    if (elo < lo) return lo - elo;
    if (ehi > hi) return hi - ehi;
    return 0.f;
  };
  // Offsets are in the parent's units; canvas rectangles are after its scale.
  const float sx = parent->lossyScale().x, sy = parent->lossyScale().y;
  const float dx = fit(box.x, box.x + box.width, e.x, e.x + e.width);
  const float dy = fit(box.y, box.y + box.height, e.y, e.y + e.height);
  // With a parent scale of 0.5, a canvas shift of -80 becomes -160 in the parent's units. The sx
  // test also prevents a division by zero.
  if (dx != 0 && sx > 0) r.anchoredPosition.x += dx / sx;
  if (dy != 0 && sy > 0) r.anchoredPosition.y += dy / sy;
}

// The key holds only the control's name, without the scheme, so all schemes share one designed
// place and two children with the same name would overwrite each other.
void RCC::WriteDesignedLayout() {
  for (engine::RectTransform* r : Elements())
    MyPlayerPrefs::SetString(r->gameObject()->name + "_defPOS", VectorToStr(PositionOf(*r)));
}

engine::Vec3 RCC::DesignedPos(const std::string& element, engine::Vec3 current) {
  engine::Vec3 p;
  return ParsePos(MyPlayerPrefs::GetString(element + "_defPOS", ""), p) ? p : current;
}

// The order of preference is the scheme's stored place, then the designed place, then where the
// control stands now.
void RCC::RestoreLayout() {
  const std::string prefix = "Control " + std::to_string(Scheme()) + "-";
  for (engine::RectTransform* r : Elements()) {
    const std::string name = r->gameObject()->name;
    engine::Vec3 p = DesignedPos(name, PositionOf(*r));
    // A stored place that is not three finite numbers (an edited or damaged save) is ignored.
    engine::Vec3 placed;
    if (ParsePos(MyPlayerPrefs::GetString(prefix + name + "_setPOS", ""), placed)) p = placed;
    MoveElement(*r, p);
  }
}

void RCC::ShowDesignedLayout() {
  for (engine::RectTransform* r : Elements()) MoveElement(*r, DesignedPos(r->gameObject()->name, PositionOf(*r)));
}

// Stores the places under the scheme current at the time of the call, so saving one scheme leaves
// the others' layouts alone.
void RCC::SaveLayout() {
  const std::string prefix = "Control " + std::to_string(Scheme()) + "-";
  for (engine::RectTransform* r : Elements())
    MyPlayerPrefs::SetString(prefix + r->gameObject()->name + "_setPOS", VectorToStr(PositionOf(*r)));
}

void RCC::OnDestroy() {
  // If another RCC has since taken over Instance, destroying this one must not unregister the
  // newer controls.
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
  // Only the touched object's own layer is tested, not that of its parents.
  if (other && other->layer == physics_link::kPlayerLayer)
    if (SoundPlayer* s = Crash.get()) s->PlayClip(0, 1);
}

void CollisionSound::OnCollisionEnter(const engine::Collision& collision) { Touched(physics_link::Read(collision).other); }

void CollisionSound::describe(Describer<CollisionSound>& d) {
  d.field("Crash", &CollisionSound::Crash, "sound player of a crash with the player's car");
}

// Sets both parts explicitly, so the prop starts whole however the scene left them.
void Gta_Damage::Start() {
  if (Part_Normal) Part_Normal->SetActive(true);
  if (Part_Damaged) Part_Damaged->SetActive(false);
}

void Gta_Damage::Damage() {
  if (Part_Normal) Part_Normal->SetActive(false);
  if (Part_Damaged) Part_Damaged->SetActive(true);
}

// Whatever enters the trigger breaks the prop, not just the player's car; another entry merely
// sets the same states again.
void Gta_Damage::OnTriggerEnter(engine::Collider&) { Damage(); }

void Gta_Damage::describe(Describer<Gta_Damage>& d) {
  d.field("Part_Normal", &Gta_Damage::Part_Normal, "shown until something enters the trigger");
  d.field("Part_Damaged", &Gta_Damage::Part_Damaged, "shown from then on");
}

void Race_Start_Manager::Go() {
  engine::InputField* f = Id.get();
  if (!f) return;
  // The "0" is written back into the field, so the player sees the id that is being started.
  if (f->text().empty()) f->SetText("0");
  // atoi reads leading digits only: "12ab" starts race 12, and text without a leading number
  // starts race 0.
  OnStartRace.Invoke(std::atoi(f->text().c_str()));
}

void Race_Start_Manager::describe(Describer<Race_Start_Manager>& d) {
  d.field("Id", &Race_Start_Manager::Id, "input field with the race id");
  d.method("Go", &Race_Start_Manager::Go);
}

// The first copy is due at once and then every two seconds, so Final_Drift_Score_Int can trail
// Drift_Score by that long.
void Player_Game_Manager::Start() { InvokeRepeating(&Player_Game_Manager::CopyScore, 0, 2); }

void Player_Game_Manager::CopyScore() { Final_Drift_Score_Int = Drift_Score; }

// The rows add up, and the last matching one sets the pitch: a slip of 0.5 earns 1 + 5 + 10 = 16
// points at pitch 1.05, and 0.9 earns 36 at 1.15.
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
  // Also matches negative slips, so it has to stand before the rows below: they turn the volume
  // back up for a slide to that side. Driving straight earns one point in silence.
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
  // Looked up every frame, so a car that spawns after this component is still picked up.
  Player_Car = Ref<engine::GameObject>(engine::FindWithTag("Player"));
  Player_Car_ID = link.CarID();
  // Without a car neither the points nor the texts change.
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

/*
 * Runs two panels that show live values in text fields and write each finished edit straight back.
 * Tech reads and writes the driven car through vehicle_link's Tunables, while Tech1 finds the
 * drone camera by reflection and passes each number as JSON. Both stop time and mute sound in
 * OnEnable and resume them in OnDisable, so the two calls have to come in pairs. Text that is not
 * a number, or a missing target, leaves the edited value as it was.
 */
#include "cars/tuning_panels.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cars/car_manager.h"
#include "cars/vehicle_link.h"
#include "environment/game_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/format.h"
#include "platform/core/objects.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"
#include "platform/scene/codec.h"
#include "platform/scene/describe.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"

namespace {

// A number typed into a panel; false (value untouched) when the text is not one.
bool ParseNumber(const engine::Ref<engine::InputField>& field, float& out) {
  engine::InputField* f = field.get();
  if (!f) return false;
  const std::string& s = f->text();
  char* end = nullptr;
  // strtof takes the longest numeric prefix: "12.5x" gives 12.5, while "abc" leaves end at the
  // start and is refused below.
  float v = std::strtof(s.c_str(), &end);
  if (s.empty() || end == s.c_str()) return false;
  // Written only on success. Callers pass an uninitialised float and may read it only after a true
  // result.
  out = v;
  return true;
}

void Show(const engine::Ref<engine::InputField>& field, float v) {
  // Skips the change notification, so filling a panel does not count as an edit by the user.
  if (engine::InputField* f = field.get()) f->SetTextWithoutNotify(engine::Format("{0}", v));
}

// The volume is computed from the setting and not from its level before muting: a SoundVolume of
// 0.8 gives 0.4.
void ResumeSound() { engine::AudioListener::volume = GameEnvironment::SoundVolume * 0.5f; }

// The drone camera lives with the cameras, above this folder; the panel reaches its tunables by
// their registered field names, so it needs no header from there.
class QuietLoad : public engine::LoadContext {
 public:
  // A failed read only sets the flag and logs nothing. References and resources are ignored below,
  // since SetParameter passes nothing but plain numbers.
  void error(const std::string&) override { failed = true; }
  void deferRef(const std::string&, std::function<std::string(engine::GameObject*)>) override {}
  engine::GameObject* resource(const std::string&) override { return nullptr; }
  bool failed = false;
};

// Returns the first match; isA is asked instead of comparing names so that a type derived from
// DroneCamera can match too.
engine::Component* DroneCamera() {
  for (engine::Component* c : engine::AllComponents(false))
    if (const engine::TypeInfo* t = c->typeInfo(); t && t->isA("DroneCamera")) return c;
  return nullptr;
}

// Searches from the component's own type towards its bases, so the most derived field of a given
// name wins. The declaring type is handed back as well, because the field must be accessed through
// that type's view of the object, which owner->self supplies.
const engine::FieldInfo* FieldOf(engine::Component* c, const char* name, const engine::TypeInfo** owner) {
  for (const engine::TypeInfo* t = c->typeInfo(); t; t = t->base)
    if (const engine::FieldInfo* f = t->field(name)) {
      *owner = t;
      return f;
    }
  return nullptr;
}

// Writes the field into a JSON value and accepts it only if it is a number. With no camera, an
// unknown name or another kind of value, out is not touched.
bool GetParameter(engine::Component* cam, const char* name, float& out) {
  const engine::TypeInfo* owner = nullptr;
  const engine::FieldInfo* f = cam ? FieldOf(cam, name, &owner) : nullptr;
  if (!f) return false;
  engine::Json j;
  f->write(owner->self(cam), j);
  if (!j.is_number()) return false;
  out = j.get<float>();
  return true;
}

// The reverse of GetParameter: the number is wrapped as JSON and the field's own reader stores it.
// A null camera or unknown name does nothing.
void SetParameter(engine::Component* cam, const char* name, float v) {
  const engine::TypeInfo* owner = nullptr;
  const engine::FieldInfo* f = cam ? FieldOf(cam, name, &owner) : nullptr;
  if (!f) return;
  QuietLoad ctx;
  f->read(engine::Json(v), owner->self(cam), ctx);
}

}  // namespace

// --- Tech ------------------------------------------------------------------------------------

void Tech::OnEnable() {
  RaceHold::OnPause.Invoke(true);
  RaceHold::OnControlsVisible.Invoke(false);
  engine::Time::timeScale = 0;
  engine::AudioListener::volume = 0;
  CarManager* car = CarManager::Instance.get();
  // Without a car the reference is emptied, so edits cannot reach a controller remembered from an
  // earlier showing.
  controller = car ? car->RCCController : engine::Ref<engine::VehicleController>();
  engine::VehicleController* c = vehicle_link::Get(controller);
  // By now the pause is in force, so a panel without a car still stops the drive but keeps its
  // previous field contents.
  if (!c) return;
  vehicle_link::Tunables t = vehicle_link::GetTunables(c);
  Show(MaxSteerAngle, t.maxSteerAngleDeg);
  Show(MaxSteerAngleXSpeed, t.highSpeedSteerAngleDeg);
  Show(XSpeed, t.highSpeedSteerAngleAtKmh);
  if (engine::Toggle* g = ABS.get()) g->SetIsOnWithoutNotify(t.abs);
  if (engine::Toggle* g = TCS.get()) g->SetIsOnWithoutNotify(t.tcs);
  if (engine::Toggle* g = ESP.get()) g->SetIsOnWithoutNotify(t.esp);
}

void Tech::OnDisable() {
  RaceHold::OnPause.Invoke(false);
  RaceHold::OnControlsVisible.Invoke(true);
  // Time resumes at 1 whatever the scale was when the panel opened; Tech1 restores a saved scale
  // instead.
  engine::Time::timeScale = 1;
  ResumeSound();
}

namespace {
// Reads all the tunables, lets the edit change one through its reference, and writes the whole set
// back. Setting the steering angle from 40 to 35 therefore leaves ABS, TCS and ESP as they were.
template <class Edit>
void EditTunables(const engine::Ref<engine::VehicleController>& controller, Edit edit) {
  engine::VehicleController* c = vehicle_link::Get(controller);
  if (!c) return;
  vehicle_link::Tunables t = vehicle_link::GetTunables(c);
  edit(t);
  vehicle_link::SetTunables(c, t);
}
}  // namespace

// Like the two setters after it, changes the car only when the text parses; otherwise the field
// keeps the typed text and the controller its old value.
void Tech::SetMaxSteerAngle() {
  float v;
  if (ParseNumber(MaxSteerAngle, v)) EditTunables(controller, [v](auto& t) { t.maxSteerAngleDeg = v; });
}
void Tech::SetMaxSteerAngleXSpeed() {
  float v;
  if (ParseNumber(MaxSteerAngleXSpeed, v)) EditTunables(controller, [v](auto& t) { t.highSpeedSteerAngleDeg = v; });
}
void Tech::SetXSpeed() {
  float v;
  if (ParseNumber(XSpeed, v)) EditTunables(controller, [v](auto& t) { t.highSpeedSteerAngleAtKmh = v; });
}
// The toggles deliver a ready bool, so these three need no parsing step.
void Tech::SetABS(bool on) { EditTunables(controller, [on](auto& t) { t.abs = on; }); }
void Tech::SetTCS(bool on) { EditTunables(controller, [on](auto& t) { t.tcs = on; }); }
void Tech::SetESP(bool on) { EditTunables(controller, [on](auto& t) { t.esp = on; }); }

void Tech::describe(engine::Describer<Tech>& d) {
  d.field("MaxSteerAngle", &Tech::MaxSteerAngle, "degrees at standstill")
      .field("MaxSteerAngleXSpeed", &Tech::MaxSteerAngleXSpeed, "degrees at high speed")
      .field("XSpeed", &Tech::XSpeed, "km/h of the high-speed angle")
      .field("ABS", &Tech::ABS)
      .field("TCS", &Tech::TCS)
      .field("ESP", &Tech::ESP);
  d.method("SetMaxSteerAngle", &Tech::SetMaxSteerAngle)
      .method("SetMaxSteerAngleXSpeed", &Tech::SetMaxSteerAngleXSpeed)
      .method("SetXSpeed", &Tech::SetXSpeed)
      .method("SetABS", &Tech::SetABS)
      .method("SetTCS", &Tech::SetTCS)
      .method("SetESP", &Tech::SetESP);
}

// --- Tech1 -----------------------------------------------------------------------------------

namespace {
// Panel field -> drone camera parameter.
struct DroneField {
  // A member pointer instead of a reference, so one constant table serves whichever panel instance
  // applies it.
  engine::Ref<engine::InputField> Tech1::*field;
  const char* parameter;
};
// The strings must match the camera's registered field names; an unknown one is skipped without a
// message. Three differ from the panel's own names: dAngle, UpDownPauseMin and UpDownPauseMax. The
// Change methods below repeat these strings, so a rename has to be made in both places.
constexpr DroneField kDroneFields[] = {
    {&Tech1::MoveAngleSmoosh, "dAngle"},
    {&Tech1::minSpeed, "minSpeed"},
    {&Tech1::maxSpeed, "maxSpeed"},
    {&Tech1::minDistance, "minDistance"},
    {&Tech1::maxDistance, "maxDistance"},
    {&Tech1::UpDistance, "UpDistance"},
    {&Tech1::DownDistance, "DownDistance"},
    {&Tech1::MinUpDownPause, "UpDownPauseMin"},
    {&Tech1::MaxUpDownPause, "UpDownPauseMax"},
    {&Tech1::LeftRightDistance, "LeftRightDistance"},
    {&Tech1::ForwardBackDistance, "ForwardBackDistance"},
    {&Tech1::MinMoveTime, "MinMoveTime"},
    {&Tech1::MaxMoveTime, "MaxMoveTime"},
    {&Tech1::RollAngle, "RollAngle"},
    {&Tech1::RollSmoosh, "RollSmoosh"},
};
}  // namespace

void Tech1::OnEnable() {
  RaceHold::OnPause.Invoke(true);
  RaceHold::OnControlsVisible.Invoke(false);
  // Saved before the scale is zeroed; in the opposite order OnDisable would restore 0 and time
  // would stay stopped.
  tsc = engine::Time::timeScale;
  engine::Time::timeScale = 0;
  engine::AudioListener::volume = 0;
  engine::Component* cam = DroneCamera();
  if (!cam) return;
  for (const DroneField& f : kDroneFields) {
    float v;
    // A parameter that cannot be read leaves its text field alone and the loop goes on with the
    // next.
    if (GetParameter(cam, f.parameter, v)) Show(this->*f.field, v);
  }
}

void Tech1::OnDisable() {
  RaceHold::OnPause.Invoke(false);
  // A drive that ran at 0.5 when the panel opened continues at 0.5.
  engine::Time::timeScale = tsc;
  ResumeSound();
}

// The camera is searched for on every successful parse and not remembered, so an edit reaches the
// one present at that moment. SetParameter accepts the null of a failed search.
void Tech1::Apply(const engine::Ref<engine::InputField>& field, const char* parameter) {
  float v;
  if (ParseNumber(field, v)) SetParameter(DroneCamera(), parameter, v);
}

// Each handler pairs its field with the same parameter that OnEnable reads through the table, so a
// value shown and then edited goes back to where it came from.
void Tech1::ChangeMoveAngleSmoosh() { Apply(MoveAngleSmoosh, "dAngle"); }
void Tech1::ChangeminSpeed() { Apply(minSpeed, "minSpeed"); }
void Tech1::ChangemaxSpeed() { Apply(maxSpeed, "maxSpeed"); }
void Tech1::ChangeminDistance() { Apply(minDistance, "minDistance"); }
void Tech1::ChangemaxDistance() { Apply(maxDistance, "maxDistance"); }
void Tech1::ChangeUpDistance() { Apply(UpDistance, "UpDistance"); }
void Tech1::ChangeDownDistance() { Apply(DownDistance, "DownDistance"); }
void Tech1::ChangeMinUpDownPause() { Apply(MinUpDownPause, "UpDownPauseMin"); }
void Tech1::ChangeMaxUpDownPause() { Apply(MaxUpDownPause, "UpDownPauseMax"); }
void Tech1::ChangeLeftRightDistance() { Apply(LeftRightDistance, "LeftRightDistance"); }
void Tech1::ChangeForwardBackDistance() { Apply(ForwardBackDistance, "ForwardBackDistance"); }
void Tech1::ChangeMinMoveTime() { Apply(MinMoveTime, "MinMoveTime"); }
void Tech1::ChangeMaxMoveTime() { Apply(MaxMoveTime, "MaxMoveTime"); }
void Tech1::ChangeRollAngle() { Apply(RollAngle, "RollAngle"); }
void Tech1::ChangeRollSmoosh() { Apply(RollSmoosh, "RollSmoosh"); }

void Tech1::describe(engine::Describer<Tech1>& d) {
  d.field("MoveAngleSmoosh", &Tech1::MoveAngleSmoosh)
      .field("minSpeed", &Tech1::minSpeed)
      .field("maxSpeed", &Tech1::maxSpeed)
      .field("minDistance", &Tech1::minDistance)
      .field("maxDistance", &Tech1::maxDistance)
      .field("UpDistance", &Tech1::UpDistance)
      .field("DownDistance", &Tech1::DownDistance)
      .field("MinUpDownPause", &Tech1::MinUpDownPause)
      .field("MaxUpDownPause", &Tech1::MaxUpDownPause)
      .field("LeftRightDistance", &Tech1::LeftRightDistance)
      .field("ForwardBackDistance", &Tech1::ForwardBackDistance)
      .field("MinMoveTime", &Tech1::MinMoveTime)
      .field("MaxMoveTime", &Tech1::MaxMoveTime)
      .field("RollAngle", &Tech1::RollAngle)
      .field("RollSmoosh", &Tech1::RollSmoosh)
      .field("tsc", &Tech1::tsc, "time scale before the panel opened");
  // These strings are how the handlers are found by name, so they need to stay in step with
  // whatever refers to them.
  d.method("ChangeMoveAngleSmoosh", &Tech1::ChangeMoveAngleSmoosh)
      .method("ChangeminSpeed", &Tech1::ChangeminSpeed)
      .method("ChangemaxSpeed", &Tech1::ChangemaxSpeed)
      .method("ChangeminDistance", &Tech1::ChangeminDistance)
      .method("ChangemaxDistance", &Tech1::ChangemaxDistance)
      .method("ChangeUpDistance", &Tech1::ChangeUpDistance)
      .method("ChangeDownDistance", &Tech1::ChangeDownDistance)
      .method("ChangeMinUpDownPause", &Tech1::ChangeMinUpDownPause)
      .method("ChangeMaxUpDownPause", &Tech1::ChangeMaxUpDownPause)
      .method("ChangeLeftRightDistance", &Tech1::ChangeLeftRightDistance)
      .method("ChangeForwardBackDistance", &Tech1::ChangeForwardBackDistance)
      .method("ChangeMinMoveTime", &Tech1::ChangeMinMoveTime)
      .method("ChangeMaxMoveTime", &Tech1::ChangeMaxMoveTime)
      .method("ChangeRollAngle", &Tech1::ChangeRollAngle)
      .method("ChangeRollSmoosh", &Tech1::ChangeRollSmoosh);
}

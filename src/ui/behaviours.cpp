/*
 * Small independent scene behaviours, driven by the engine's Start, OnEnable, OnDisable and Update
 * calls or by widget events. Some act once, such as the platform filter, which removes itself
 * after its check. Others run each frame, such as the rotation, where a routine varies the speed
 * that Update applies. References to other objects are tested before use, so an unassigned one
 * skips that step. The two text helpers at the end hold no state.
 */
#include "ui/behaviours.h"

#include <algorithm>

#include "environment/game_environment.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/locale/localization.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/platform_info.h"
#include "platform/system/url.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

using engine::GameObject;
using engine::Ref;

// --- HideObjectOnPlatform ------------------------------------------------------------------------

void HideObjectOnPlatform::Start() {
  // The configured codes are plain integers, so the platform enum is converted before the
  // comparison.
  const int code = static_cast<int>(engine::GetRuntimePlatform());
  // One matching code is enough and repeated codes change nothing. With an empty Platform list
  // nothing is hidden.
  if (std::find(Platform.begin(), Platform.end(), code) != Platform.end())
    for (auto& o : list)
      if (GameObject* g = o.get()) g->SetActive(false);
  // Removes this component, not its object, whether or not anything was hidden. The check is
  // therefore made once, and objects activated later are not hidden again.
  engine::Destroy(this);
}

void HideObjectOnPlatform::describe(engine::Describer<HideObjectOnPlatform>& d) {
  d.field("list", &HideObjectOnPlatform::list, "objects to hide")
      .field("Platform", &HideObjectOnPlatform::Platform, "platform codes (11 Android, 8 iPhone, 32 Switch...)");
}

// --- ActivateOnEnable / ZeroPosOnEnable ------------------------------------------------------------

void ActivateOnEnable::OnEnable() {
  // Despite the class name, activation switches the button off; OnDisable switches it back on.
  if (engine::Button* b = Btn.get()) b->SetEnabled(false);
}
void ActivateOnEnable::OnDisable() {
  // Enables the button without looking at its state before OnEnable, so a button that was already
  // disabled comes out enabled.
  if (engine::Button* b = Btn.get()) b->SetEnabled(true);
}
void ActivateOnEnable::describe(engine::Describer<ActivateOnEnable>& d) {
  d.field("Btn", &ActivateOnEnable::Btn, "disabled while this object is active");
}

// The position is relative to the parent, so a parent that has moved carries the restored object
// with it.
void ZeroPosOnEnable::OnEnable() { transform().localPosition = Pos; }
void ZeroPosOnEnable::describe(engine::Describer<ZeroPosOnEnable>& d) {
  d.field("Pos", &ZeroPosOnEnable::Pos, "local position restored on activation");
}

// --- RandomActivate -----------------------------------------------------------------------------

void RandomActivate::Start() {
  engine::Image* pic = Pic.get();
  // An empty list must stop here, as there would be no valid index to draw. The image then keeps
  // its sprite and its active state.
  if (!pic || List.empty()) return;
  // The list size is passed as the upper bound, which relies on Range excluding it: with 3 names
  // the index is 0, 1 or 2.
  pic->SetSprite(List[engine::Random::Range(0, static_cast<int>(List.size()))]);
  // Activated after the sprite is set, so an image that starts hidden does not appear with its
  // former picture.
  pic->gameObject()->SetActive(true);
}

void RandomActivate::describe(engine::Describer<RandomActivate>& d) {
  d.field("Pic", &RandomActivate::Pic).field("List", &RandomActivate::List, "picture names");
}

// --- OpenUrl / OpenScene ---------------------------------------------------------------------------

void OpenUrl::Open() {
  const engine::RuntimePlatform p = engine::GetRuntimePlatform();
  // Points at the address for the running phone platform, or is null on other platforms, which
  // skips the opening step below.
  const std::string* url = p == engine::RuntimePlatform::Android        ? &AndroidUrl
                           : p == engine::RuntimePlatform::IPhonePlayer ? &IPhoneUrl
                                                                        : nullptr;
  if (url && !url->empty()) {
    std::string error;
    // A failure is only logged; the method goes on to close CloseObj.
    if (!engine::OpenURL(*url, &error)) engine::Log::Warning("Cannot open {0}: {1}", *url, error);
  }
  // Runs on every platform, also when no address was opened.
  if (GameObject* c = CloseObj.get()) engine::Destroy(c);
}

void OpenUrl::describe(engine::Describer<OpenUrl>& d) {
  d.field("AndroidUrl", &OpenUrl::AndroidUrl)
      .field("IPhoneUrl", &OpenUrl::IPhoneUrl)
      .field("CloseObj", &OpenUrl::CloseObj, "destroyed after the tap, may be absent");
  d.method("Open", &OpenUrl::Open);
}

void OpenScene::Open(std::string scene) { engine::SceneManager::LoadScene(scene); }
void OpenScene::describe(engine::Describer<OpenScene>& d) { d.method("Open", &OpenScene::Open); }

// --- RotateTransform ----------------------------------------------------------------------------

void RotateTransform::Update() {
  // Multiplying the step on the right turns the object about its own axes, not its parent's. At
  // Speed (0, 20, 0) a frame of 0.05 s adds 1 degree about Y.
  transform().localRotation = transform().localRotation * engine::Quat::Euler(Speed * engine::Time::deltaTime);
}

void RotateTransform::Start() {
  // Marks rot and spd as captured, which lets later activations restore them.
  strt = true;
  rot = transform().localRotation;
  spd = Speed;
  if (PingPong) StartRoutine(Swing());
}

void RotateTransform::OnEnable() {
  // The first activation comes before Start, when rot and spd hold nothing useful yet. Start
  // launches the first swing itself.
  if (!strt) return;
  transform().localRotation = rot;
  // Swing overwrites Speed as it runs. Without this reset, a swing interrupted at 5 degrees per
  // second would take 5 as its full speed the next time.
  Speed = spd;
  if (PingPong) StartRoutine(Swing());
}

// Only changes Speed; Update does the turning. With the default times each direction takes about 3
// s: 1 speeding up, 1 at full speed, 1 slowing down.
engine::Routine RotateTransform::Swing() {
  // Keeps the full speed before the loop starts writing to Speed.
  RSpeed = Speed;
  float dir = 1;
  for (;;) {
    // Each phase ends on the first frame whose game time passes its length.
    for (float e = 0; e <= SlowAccelTime; e += engine::Time::deltaTime) {
      // With a full speed of 20 and SlowAccelTime 1, e = 0.25 gives 5 degrees per second. A
      // SlowAccelTime of zero uses the fraction 1, which avoids dividing by zero.
      Speed = engine::Vec3::Lerp({}, RSpeed * dir, SlowAccelTime > 0 ? e / SlowAccelTime : 1.f);
      co_await engine::NextFrame();
    }
    // The last blended frame usually falls short of the full speed, so it is set exactly here.
    Speed = RSpeed * dir;
    for (float e = 0; e <= RotateTime; e += engine::Time::deltaTime) co_await engine::NextFrame();
    // The slow-down needs a fixed starting point, because Speed itself changes on each step of the
    // loop.
    const engine::Vec3 from = Speed;
    for (float e = 0; e <= SlowAccelTime; e += engine::Time::deltaTime) {
      Speed = engine::Vec3::Lerp(from, {}, SlowAccelTime > 0 ? e / SlowAccelTime : 1.f);
      co_await engine::NextFrame();
    }
    dir = -dir;
  }
}

void RotateTransform::describe(engine::Describer<RotateTransform>& d) {
  d.field("Speed", &RotateTransform::Speed, "degrees per second about each local axis")
      .field("PingPong", &RotateTransform::PingPong, "swing back and forth")
      .field("RotateTime", &RotateTransform::RotateTime, "s at full speed")
      .field("SlowAccelTime", &RotateTransform::SlowAccelTime, "s to speed up and to slow down");
}

// --- M_Test_Sp ----------------------------------------------------------------------------------

void M_Test_Sp::Spawn(const Ref<GameObject>& pref) {
  // The old car goes before the template and spawn point are checked, so a call with either
  // missing still clears the spot.
  if (GameObject* c = Current_Car.get()) engine::Destroy(c);
  Current_Car.reset();
  GameObject* p = Spawn_Position.get();
  if (!pref || !p) return;
  Current_Car = engine::Instantiate(pref.get(), p->transform().position(), p->transform().rotation());
}

void M_Test_Sp::describe(engine::Describer<M_Test_Sp>& d) {
  d.field("Current_Car", &M_Test_Sp::Current_Car)
      .field("Car_1", &M_Test_Sp::Car_1).field("Car_2", &M_Test_Sp::Car_2)
      .field("Car_3", &M_Test_Sp::Car_3).field("Car_4", &M_Test_Sp::Car_4)
      .field("Car_5", &M_Test_Sp::Car_5).field("Car_6", &M_Test_Sp::Car_6)
      .field("Car_7", &M_Test_Sp::Car_7).field("Car_8", &M_Test_Sp::Car_8)
      .field("Spawn_Position", &M_Test_Sp::Spawn_Position);
  d.method("Spawn_1", &M_Test_Sp::Spawn_1).method("Spawn_2", &M_Test_Sp::Spawn_2)
      .method("Spawn_3", &M_Test_Sp::Spawn_3).method("Spawn_4", &M_Test_Sp::Spawn_4)
      .method("Spawn_5", &M_Test_Sp::Spawn_5).method("Spawn_6", &M_Test_Sp::Spawn_6)
      .method("Spawn_7", &M_Test_Sp::Spawn_7).method("Spawn_8", &M_Test_Sp::Spawn_8);
}

// --- Plane_Flare / SwitchBack ---------------------------------------------------------------------

void Plane_Flare::Update() {
  // The target is looked up by name on each frame, so one that appears later or is replaced is
  // followed. While there is none, the object keeps its last orientation.
  if (GameObject* target = engine::Find("Points_Sound")) transform().LookAt(target->transform().position());
}

void SwitchBack::Start() {
  // Elsewhere the component removes itself, so the cancel axis is polled only on the Switch.
  if (engine::GetRuntimePlatform() != engine::RuntimePlatform::Switch) {
    engine::Destroy(this);
    return;
  }
  // Without an event system the default axis name "Cancel" stays in use.
  if (engine::EventSystem* es = engine::EventSystem::current()) cancel_ = es->cancelButton;
}

void SwitchBack::Update() {
  if (engine::Input::GetAxisRaw(cancel_) <= 0) return;
  if (engine::Button* b = GetComponent<engine::Button>()) b->Press();
}

// --- text helpers -------------------------------------------------------------------------------

std::string StringExtensions::Localize(const std::string& key) { return engine::Locale().Text(key); }

// Works in two steps: the enum registry turns the value into its name, then that name is looked up
// as a localisation key. Renaming a registered value therefore changes the key.
std::string EnumToString::ToString(CarOrigin origin) {
  return GameEnvironment::LocalText(engine::EnumRegistry::Name(typeid(CarOrigin), static_cast<int>(origin)));
}

/*
 * Counts laps, switches scene objects and pushes cones about, driven by trigger, collision and
 * visibility callbacks. The lap, zone and cone callbacks find the other object through
 * physics_link and pass it to a plain method (Crossed, Entered, Hit) that ignores whatever is not
 * on the player layer. Switching by identifier runs over two static events: a TriggerActivator
 * raises them and each subscribed TriggerObject compares the id with its own. A cone root adds a
 * ConusVis to its rendered parts when it starts, and these return the root to its starting pose
 * some time after they go out of view.
 */
#include "race/track_triggers.h"

#include <algorithm>

#include "environment/race_environment.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "race/game_gui.h"
#include "race/physics_link.h"
#include "race/sound_player.h"

using engine::Describer;
using engine::Ref;

// --- LapCounter --------------------------------------------------------------------------------

void LapCounter::Awake() {}

// One counter holds Instance at a time: an earlier one is destroyed with its whole object before
// this one takes its place. The rest of the setup is left to Bind, since the HUD may not exist
// yet.
void LapCounter::Start() {
  if (LapCounter* old = Instance.get(); old && old != this) engine::DestroyImmediate(old->gameObject());
  Instance = Ref<LapCounter>(this);
  StartRoutine(Bind());
}

engine::Routine LapCounter::Bind() {
  co_await engine::WaitUntil([] { return static_cast<bool>(GameGUI::Instance); });
  // Outside a race MaxLap keeps the value it already had. Zero or less removes the whole object
  // before any HUD text is bound.
  if (RaceEnvironment::isRace) MaxLap = RaceEnvironment::Laps;
  if (MaxLap <= 0) {
    engine::Destroy(gameObject());  // not a lap race
    co_return;
  }
  LapCounerText = GameGUI::Instance->Laps;
  // Reached only when there are laps to count, so a lap panel that starts hidden stays hidden
  // otherwise.
  if (engine::Text* t = LapCounerText.get())
    if (engine::Transform* p = t->transform().parent()) p->gameObject()->SetActive(true);
  ShowLaps();
}

void LapCounter::ShowLaps() {
  // The crossing that ends the race makes the count one more than the laps; the HUD, still shown
  // under the results, reads "3/3" then, not "4/3".
  if (engine::Text* t = LapCounerText.get())
    t->text = std::to_string(std::min(CurrentLap(), MaxLap)) + "/" + std::to_string(MaxLap);
}

void LapCounter::Crossed(engine::GameObject* car, engine::Vec3 velocity) {
  if (!enabled()) {
    // A counter switched off never counts later in this scene.
    engine::Destroy(this);
    return;
  }
  if (!car || car->layer != physics_link::kPlayerLayer) return;
  // The velocity is taken in the finish line's own axes, so the object's z axis must point along
  // the driving direction. A car with no velocity counts as forward.
  const engine::Vec3 local = transform().InverseTransformDirection(velocity);
  lap += local.z >= 0 ? 1 : -1;
  // Backing over the line at lap 1 gives 0 and driving on gives 1 again, so going to and fro gains
  // no lap.
  lap = std::max(0, lap);
  ShowLaps();
  // With MaxLap 3, the first forward crossing makes lap 1 and the fourth makes 4, which finishes
  // the race.
  if (lap > MaxLap)
    if (GameGUI* hud = GameGUI::Instance.get()) hud->Finish();
}

void LapCounter::OnTriggerExit(engine::Collider& other) {
  engine::GameObject* go = physics_link::ObjectOf(other);
  Crossed(go, physics_link::RootVelocity(go));
}

// The test keeps a replaced counter from clearing an Instance that already points to its
// successor.
void LapCounter::OnDisable() {
  if (Instance.get() == this) Instance.reset();
}

void LapCounter::describe(Describer<LapCounter>& d) {
  d.field("LapCounerText", &LapCounter::LapCounerText, "the HUD's lap text, bound at start");
  d.field("MaxLap", &LapCounter::MaxLap, "laps to drive; the race's laps in a race");
  d.field("lap", &LapCounter::lap, "crossings forward minus backward, never below 0");
}

// --- TriggerObject / TriggerActivator ----------------------------------------------------------

void TriggerObject::setActive(std::string id, bool active) {
  if (id == Id) gameObject()->SetActive(active);
}

void TriggerObject::switchActive(std::string id) {
  if (id == Id) gameObject()->SetActive(!gameObject()->activeSelf());
}

// Subscribed until destruction, not just while enabled, so an object that was switched off still
// hears the event that switches it on again.
void TriggerObject::Start() {
  SetActive.Add(this, &TriggerObject::setActive);
  SwitchActive.Add(this, &TriggerObject::switchActive);
}

// The events are static and outlive this object, so a handler left in them would be called on a
// destroyed component.
void TriggerObject::OnDestroy() {
  SetActive.Remove(this, &TriggerObject::setActive);
  SwitchActive.Remove(this, &TriggerObject::switchActive);
}

void TriggerObject::describe(Describer<TriggerObject>& d) {
  d.field("Id", &TriggerObject::Id, "identifier the activators name (exact, case-sensitive)");
}

void TriggerActivator::TriggerAction::describe(Describer<TriggerAction>& d) {
  d.field("ID", &TriggerAction::ID, "identifier of the objects to switch");
  d.field("AType", &TriggerAction::AType, "Activate, Deactivate or Switch");
}

// An action reaches only objects whose own Start has already subscribed them. Several actions on
// one ID apply in list order: Activate followed by Switch leaves the object off.
void TriggerActivator::Start() {
  for (const TriggerAction& a : OnStart) {
    switch (a.AType) {
      case TriggerAction::Type::Activate: TriggerObject::SetActive.Invoke(a.ID, true); break;
      case TriggerAction::Type::Deactivate: TriggerObject::SetActive.Invoke(a.ID, false); break;
      case TriggerAction::Type::Switch: TriggerObject::SwitchActive.Invoke(a.ID); break;
    }
  }
}

void TriggerActivator::describe(Describer<TriggerActivator>& d) {
  d.field("OnStart", &TriggerActivator::OnStart, "actions raised in order when it starts");
}

// --- BlockActivator ----------------------------------------------------------------------------

void BlockActivator::DeActivate() {
  // The list is kept after the pass, so the call can be repeated, and an object recorded twice is
  // switched off once.
  if (!ObjList) return;
  for (auto& r : *ObjList)
    if (engine::GameObject* go = r.get(); go && go->activeSelf()) go->SetActive(false);
}

// Each enabling restarts the arming delay.
void BlockActivator::OnEnable() { t = static_cast<float>(engine::Time::time); }

void BlockActivator::Entered(engine::GameObject* other) {
  // With t 100 and ArmDelay 10, entering at 105 does nothing and entering at 110 works. An early
  // entry is not remembered: the car has to enter again.
  if (engine::Time::time - t < ArmDelay) return;
  if (!other || other->layer != physics_link::kPlayerLayer) return;
  if (!ObjList) ObjList = std::make_shared<std::vector<Ref<engine::GameObject>>>();
  for (auto& r : ActivateList)
    if (engine::GameObject* go = r.get()) {
      go->SetActive(true);
      ObjList->push_back(r);
    }
  // Runs after the activations, so an object in both lists ends up off.
  for (auto& r : DeActivateList)
    if (engine::GameObject* go = r.get()) go->SetActive(false);
}

void BlockActivator::OnTriggerEnter(engine::Collider& other) { Entered(physics_link::ObjectOf(other)); }

void BlockActivator::OnDestroy() { ObjList.reset(); }

void BlockActivator::describe(Describer<BlockActivator>& d) {
  d.field("ActivateList", &BlockActivator::ActivateList, "objects switched on when the car enters");
  d.field("DeActivateList", &BlockActivator::DeActivateList, "objects switched off when the car enters");
  d.field("ArmDelay", &BlockActivator::ArmDelay, "s after activation before the zone reacts (10)");
}

// --- cones -------------------------------------------------------------------------------------

engine::Vec3 ConusBlocker::PushFor(engine::Vec3 n, float impulse) const {
  // The vertical part of the normal is replaced by 1, so a hit always lifts the cone. The cap
  // applies to the factor, not to the vector's length: normal (0.6, 0, 0.8) with impulse 1 gives
  // (1.2, 2, 1.6), and with impulse 4 the factor 8 is cut to 5, giving (3, 5, 4).
  return engine::Vec3{n.x, 1, n.z} * std::min(2 * impulse, BampMaxSpeed);
}

void ConusBlocker::Hit(engine::GameObject* other, engine::Vec3 normal, float impulse) {
  if (!other || other->layer != physics_link::kPlayerLayer) return;
  if (SoundPlayer* s = Crash.get()) s->PlayClip(0, 1);
  physics_link::AddImpulse(rb ? rb.get() : gameObject(), PushFor(normal, impulse));
}

void ConusBlocker::Start() {
  if (!rb) rb = Ref<engine::GameObject>(gameObject());
  // Every rendered part watches visibility; the cone root itself counts when nothing else does.
  std::vector<engine::GameObject*> parts;
  // An explicit stack walks the root and all its descendants, however deep the renderers sit.
  std::vector<engine::Transform*> stack{&transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject()->GetComponent<engine::MeshRenderer>()) parts.push_back(t->gameObject());
    for (engine::Transform* ch : t->children()) stack.push_back(ch);
  }
  if (parts.empty()) parts.push_back(gameObject());
  for (engine::GameObject* p : parts) {
    ConusVis* v = p->AddComponent<ConusVis>();
    // Must be set before ConusVis::Start runs, which returns without making a home marker when it
    // finds no parent.
    v->parent = Ref<engine::GameObject>(gameObject());
  }
}

void ConusBlocker::OnCollisionEnter(const engine::Collision& collision) {
  HitInfo h = physics_link::Read(collision);
  Hit(h.other, h.normal, h.impulse);
}

void ConusBlocker::describe(Describer<ConusBlocker>& d) {
  d.field("BampMaxSpeed", &ConusBlocker::BampMaxSpeed, "N*s, cap of the push of a hit (5)");
  d.field("Crash", &ConusBlocker::Crash, "sound player of a hit");
  d.field("rb", &ConusBlocker::rb, "object with the cone's rigid body; this one when unset");
}

// The home pose is whatever the root has at this moment. It is stored in a separate object that is
// not attached to the cone, so a push does not move it.
void ConusVis::Start() {
  engine::GameObject* root = parent.get();
  if (!root) return;
  engine::GameObject* marker = engine::GameObject::Create(root->name + "_Home");
  marker->transform().SetPositionAndRotation(root->transform().position(), root->transform().rotation());
  pos = Ref<engine::GameObject>(marker);
}

void ConusVis::OnBecameInvisible() {
  // backOn allows one waiting return per part. The hierarchy test ignores a part that vanished
  // because it was switched off.
  if (backOn || !gameObject()->activeInHierarchy()) return;
  backOn = true;
  Invoke(&ConusVis::GoHome, ReturnDelay);
}

void ConusVis::GoHome() {
  engine::GameObject* root = parent.get();
  engine::GameObject* home = pos.get();
  if (root && home) {
    root->transform().SetPositionAndRotation(home->transform().position(), home->transform().rotation());
    // Motion left over from a hit would otherwise carry the cone away from home again.
    physics_link::StopBody(root);
  }
  backOn = false;
}

// The marker is an object of its own and would outlive the cone.
void ConusVis::OnDestroy() {
  if (engine::GameObject* home = pos.get()) engine::Destroy(home);
}

void ConusVis::describe(Describer<ConusVis>& d) {
  d.field("parent", &ConusVis::parent, "the cone root");
  d.field("ReturnDelay", &ConusVis::ReturnDelay, "s out of sight before the cone goes home (20)");
}

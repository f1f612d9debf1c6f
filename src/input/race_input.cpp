/*
 * Adds shortcuts, click calls and helper components to the race HUD and the pause menu templates
 * from outside the code that builds them. InstallInput hooks two events: a spawned car runs
 * AttachRaceInput on the live HUD, and a loaded scene runs PatchMenuTemplates alone. Both can run
 * many times over the same objects, so each helper looks for what it would add before adding it. A
 * missing child comes back as null and the helpers ignore it, so a menu may lack some of the
 * buttons.
 */
#include "input/race_input.h"

#include "input/control_buttons.h"
#include "input/custom_rcc_control.h"
#include "input/desktop_controls.h"
#include "input/gamepad_service.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/selectable.h"
#include "race/game_gui.h"
#include "race/race_hooks.h"
#include "settings/pause_menus.h"

using engine::GameObject;

namespace {
// Kept so that InstallInput can remove its earlier handlers before adding new ones.
engine::Subscription gSpawned, gLoaded;

GameObject* Child(GameObject* root, const char* path) {
  engine::Transform* t = root ? root->transform().Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

// One button may carry several AndroidButton components with different keys; only a second one
// with the same key is refused.
void Key(GameObject* button, const char* key) {
  if (!button || !button->GetComponent<engine::Button>()) return;
  for (AndroidButton* a : button->GetComponents<AndroidButton>())
    if (a->key == key) return;
  button->AddComponent<AndroidButton>()->key = key;
}

void Pad(GameObject* button, GamePad::Axes action) {
  if (!button || !button->GetComponent<engine::Button>()) return;
  for (GamePadButton* g : button->GetComponents<GamePadButton>())
    if (g->Key == action) return;
  button->AddComponent<GamePadButton>()->Key = action;
}

// A call counts as present when type and method both match, so repeated patching does not make one
// click run the method twice. The object name stays GamePadService for both types passed in,
// GamePadService and DesktopControls.
void Call(GameObject* button, const char* type, const char* method) {
  auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
  if (!b) return;
  for (const engine::PersistentCall& c : b->onClick.calls)
    if (c.typeName == type && c.method == method) return;
  engine::PersistentCall call;
  call.findName = "GamePadService";
  call.typeName = type;
  call.method = method;
  b->onClick.calls.push_back(std::move(call));
}

// Works on the loaded template itself, not on a menu already open.
void PatchMenu(const char* path) {
  if (!engine::Resources::Exists(path)) return;
  GameObject* menu = engine::Resources::Load(path);
  if (!menu) return;
  // Escape (the phones' back key) and the pad's back button resume.
  GameObject* resume = Child(menu, "Panel/BtnResume");
  Key(resume, "escape");
  Pad(resume, GamePad::Axes::Cancel);
  // A GamePause component marks the phone menu. It receives the two screens as template
  // references, filled only where empty, while the other menus get click calls below.
  if (GamePause* phone = menu->GetComponent<GamePause>()) {
    if (!phone->PosSettingPref) phone->PosSettingPref = engine::Ref<GameObject>(engine::Resources::Load("Input/PosSetting"));
    if (!phone->GamePadSetupPref)
      phone->GamePadSetupPref = engine::Ref<GameObject>(engine::Resources::Load("Input/GamePadSetup"));
  }
  if (GameObject* pad = Child(menu, "Panel/BtnGamePad"); pad && !menu->GetComponent<GamePause>()) {
    Call(pad, "GamePadService", "OpenGamePadSetup");
    if (!pad->GetComponent<GamePadSetupButton>()) pad->AddComponent<GamePadSetupButton>();
  }
  using Role = DesktopControlButton::Role;
  const struct {
    const char* path;
    const char* method;
    Role role;
  } row[] = {{"Panel/BtnLayout", "OpenLayoutEditor", Role::Layout}, {"Panel/TypeKeyboard", "Keyboard", Role::Keyboard},
             {"Panel/TypeTouch", "Touch", Role::Touch}, {"Panel/TypePad", "GamePad", Role::GamePad}};
  for (const auto& r : row) {
    GameObject* b = Child(menu, r.path);
    // The table holds the desktop choices, so a menu with GamePause is skipped even if it has a
    // button at the same path.
    if (!b || menu->GetComponent<GamePause>()) continue;
    Call(b, "DesktopControls", r.method);
    if (!b->GetComponent<DesktopControlButton>()) b->AddComponent<DesktopControlButton>()->role = r.role;
  }
}
}  // namespace

void PatchMenuTemplates() {
  PatchMenu("Race/PausePanel");
  PatchMenu("Race/PausePanelPC");
  PatchMenu("Race/PausePanelSwitch");
}

// Needs a live HUD and otherwise returns before touching anything, the menu templates included.
// That is why it is tied to the car's spawn.
void AttachRaceInput() {
  GameGUI* hud = GameGUI::Instance.get();
  if (!hud) return;
  GameObject* root = hud->gameObject();
  GameObject* pause = Child(root, "Top/BtnPause");
  Key(pause, "escape");
  Pad(pause, GamePad::Axes::Pause);
  Key(Child(root, "Top/BtnRestart"), "r");
  // C is the vehicle's own view key; the pad's view button reaches the same button.
  Pad(Child(root, "Top/BtnCamera"), GamePad::Axes::ChangeView);
  Key(hud->ShootCamBtn.get(), "p");
  Pad(hud->ShootCamBtn.get(), GamePad::Axes::Photo);
  if (!root->GetComponent<CustomRCCControl>()) root->AddComponent<CustomRCCControl>();
  DesktopControls::Apply();
  PatchMenuTemplates();
}

void InstallInput() {
  // Removing first keeps a second InstallInput from leaving two handlers on each event.
  RaceHooks::OnCarSpawned.Remove(gSpawned);
  gSpawned = RaceHooks::OnCarSpawned.Add([] { AttachRaceInput(); });
  engine::SceneManager::sceneLoaded().Remove(gLoaded);
  gLoaded = engine::SceneManager::sceneLoaded().Add([](engine::Scene&, engine::LoadSceneMode) { PatchMenuTemplates(); });
}

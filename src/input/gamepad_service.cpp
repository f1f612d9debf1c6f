/*
 * Keeps one service alive across scenes and turns joystick polling into a connection flag, a
 * current mapping and menu navigation. Awake claims Instance, Start launches the polling routine
 * and the scene hook, and Poll compares the pad it finds with the one it knew. A new pad or a
 * loaded scene leads to ChangeControl, whose routine writes the mapped input names into the
 * EventSystem. The button components read the same shared flag and mapping.
 */
#include "input/gamepad_service.h"

#include "input/gamepad_setup.h"
#include "input/menu_focus.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

using engine::Input;
using engine::Log;
using engine::Ref;

namespace {
// The menu reads the keyboard beside the pad's own input, so a mapping can never lock the
// player out of the menus.
std::string WithKeys(const char* keys, const std::string& pad) { return pad.empty() ? keys : std::string(keys) + "|" + pad; }
}  // namespace

GamePad* GamePadService::CurrentGamePad() {
  GamePadService* s = Instance.get();
  // Points into the service's own storage, so it must not be kept past the service's life. The
  // mapping outlives an unplugged pad, so a non-null result does not mean that one is connected.
  return s && s->CurentGP ? &*s->CurentGP : nullptr;
}

float GamePadService::Value(GamePad::Axes a) {
  const GamePad* gp = CurrentGamePad();
  if (!gp || !GamePadConnected) return 0;
  const std::string& name = gp->field(a);
  return name.empty() ? 0.f : Input::GetAxisRaw(name);
}

void GamePadService::Awake() {
  if (GamePadService* first = Instance.get(); first && first != this) {
    // Removes a second copy, this component included, so nothing may follow but the return.
    engine::DestroyImmediate(gameObject());
    return;
  }
  Instance = Ref<GamePadService>(this);
  // Detached first, since a child would be destroyed together with its parent.
  if (transform().parent()) transform().SetParent(nullptr, true);
  engine::DontDestroyOnLoad(gameObject());
}

void GamePadService::Start() {
  if (Instance.get() != this) return;
  StartRoutine(Polling());
  sceneLoaded_ = engine::SceneManager::sceneLoaded().Add(this, [](engine::Scene&, engine::LoadSceneMode) { ChangeControl(); });
  // The scene already open raises no further load event, so it is served here. With no mapping yet
  // the call does nothing.
  ChangeControl();
}

void GamePadService::LateUpdate() {
  if (Instance.get() == this) menu_focus::Update();
}

void GamePadService::OnDestroy() {
  // A duplicate that goes away must not remove the first service's subscription or clear Instance.
  if (Instance.get() != this) return;
  engine::SceneManager::sceneLoaded().Remove(sceneLoaded_);
  Instance.reset();
}

bool GamePadService::HasGamepad() {
  LastGamePad.clear();
  const std::vector<std::string> names = Input::GetJoystickNames();
  // Searched from the end: for "A", "", "B", "" the result is "B".
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (!it->empty()) {
      LastGamePad = *it;
      return true;
    }
  return false;
}

void GamePadService::Poll() {
  const bool present = HasGamepad();
  if (present && !GamePadConnected) {
    // Listeners run before the flag and the mapping change, so they still see the state from
    // before the connection. The disconnect event below is raised in the same order.
    OnGamePadConnect.Invoke();
    GamePadConnected = true;
    CurentGP = GamePad::GetGamePad(LastGamePad);
    ChangeControl();
  } else if (present && CurentGP && GamePad::DeviceKey(LastGamePad) != CurentGP->DeviceName) {
    // Another pad took the place of the first between two polls: it drives with its own mapping.
    CurentGP = GamePad::GetGamePad(LastGamePad);
    ChangeControl();
  } else if (!present && GamePadConnected) {
    OnGamePadDisconnect.Invoke();
    // CurentGP stays set. If a pad comes back, the first branch loads its mapping afresh.
    GamePadConnected = false;
  }
}

engine::Routine GamePadService::Polling() {
  while (true) {
    // Real time keeps the polls going while game time is stopped. The wait comes first, so the
    // first poll is PollSeconds after Start.
    co_await engine::WaitForSecondsRealtime(PollSeconds);
    Poll();
  }
}

void GamePadService::ChangeControl() {
  GamePadService* s = Instance.get();
  if (!s || !s->CurentGP) return;
  // Run as a routine because a scene may not have its EventSystem yet, and ApplyNavigation waits
  // for one.
  s->StartRoutine(s->ApplyNavigation());
}

engine::Routine GamePadService::ApplyNavigation() {
  while (!engine::EventSystem::current()) co_await engine::NextFrame();
  engine::EventSystem* es = engine::EventSystem::current();
  // Read after the wait, so a mapping that changed in the meantime is the one applied.
  const GamePad* gp = CurrentGamePad();
  if (!gp) co_return;
  // The d-pad (axes 7 and 8 of the standard layout) moves through menus whatever the mapping.
  if (!gp->Horizontal.empty()) es->horizontalAxis = WithKeys("KeyboardHorizontal|Axis7", gp->Horizontal);
  if (!gp->Vertical.empty()) es->verticalAxis = WithKeys("KeyboardVertical|Axis8", gp->Vertical);
  // "Key0" gives "KeyboardSubmit|Key0", and an unassigned action gives "KeyboardSubmit" alone. The
  // two axes above differ: when unassigned they keep the value they had.
  es->submitButton = WithKeys("KeyboardSubmit", gp->Submit);
  es->cancelButton = WithKeys("KeyboardCancel", gp->Cancel);
}

void GamePadService::OpenGamePadSetup() {
  // The screen sets Instance in its Start and clears it in OnDestroy, which keeps a second one
  // from opening over it.
  if (GamePadSetup::Instance) return;
  if (!GamePadConnected) {
    Log::Info("Gamepad setup: no gamepad connected");
    return;
  }
  engine::GameObject* pref = GamePadSetupPref.get();
  if (!pref) {
    Log::Warning("Gamepad setup: no remapping screen template (GamePadSetupPref)");
    return;
  }
  // Over the menu that asked for it: every pause menu's root is "PausePanel".
  engine::GameObject* parent = engine::Find("PausePanel");
  if (!parent) parent = engine::Find("Canvas");
  engine::Instantiate(pref, parent ? &parent->transform() : nullptr);
}

void GamePadSetupButton::Update() {
  if (auto* b = GetComponent<engine::Button>(); b && b->interactable != GamePadService::GamePadConnected)
    b->interactable = GamePadService::GamePadConnected;
}

void GamePadService::ResetForTests() {
  Instance.reset();
  GamePadConnected = false;
  OnGamePadDisconnect.Clear();
}

void GamePadService::describe(engine::Describer<GamePadService>& d) {
  d.field("GamePadSetupPref", &GamePadService::GamePadSetupPref, "template of the remapping screen");
  d.field("PollSeconds", &GamePadService::PollSeconds, "s of real time between polls (2)");
  d.method("OpenGamePadSetup", &GamePadService::OpenGamePadSetup);
}

// --- GamePadButton -----------------------------------------------------------------------------

void GamePadButton::Start() {
  const GamePad* gp = GamePadService::CurrentGamePad();
  if (!GamePadService::GamePadConnected || !gp) {
    SetEnabled(false);
    return;
  }
  // Copied once, so Update needs no lookup. Vertical and Horizontal keep the axisName set on the
  // component.
  if (Key != GamePad::Axes::Vertical && Key != GamePad::Axes::Horizontal) axisName = gp->field(Key);
  if (axisName.empty()) SetEnabled(false);
}

void GamePadButton::Update() {
  if (Input::GetAxisRaw(axisName) > 0.9f) {
    if (down) return;
    // Latched until the input falls to 0.9 or below, so a press held for many frames clicks once.
    down = true;
    if (auto* b = GetComponent<engine::Button>()) b->Press();
  } else {
    down = false;
  }
}

void GamePadButton::describe(engine::Describer<GamePadButton>& d) {
  d.field("Key", &GamePadButton::Key, "the action whose input clicks the button");
  d.field("axisName", &GamePadButton::axisName, "input read for Vertical and Horizontal");
}

/*
 * Turns the player's choice of controls into stored preferences and live driving settings. The
 * three choice methods store the touch flag, then pass the scheme to SetScheme. Apply runs again
 * from LateUpdate and swaps a Mobile controller type for Keyboard when touch is not wanted. The
 * menu buttons read the preferences back in Update, so their marks follow the stored state and not
 * the last click.
 */
#include "input/desktop_controls.h"

#include "cars/game_manager.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/system/platform_info.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"
#include "race/rcc.h"

using engine::DriveSettings;

namespace {
void SetScheme(int type) {
  // With no GameManager the preference alone is written, so Current() still reports the choice.
  if (GameManager* gm = GameManager::Instance.get()) {
    if (type == GameManager::kControlsGamePad) gm->Controls_GamePad();
    else gm->Controls_UI();
  } else {
    MyPlayerPrefs::SetInt(PrefKeys::Control_Type, type);
  }
  // Comes last, so the race controls are laid out after the scheme has changed.
  if (RCC* rcc = RCC::Instance.get()) rcc->RestoreLayout();
}
}  // namespace

bool DesktopControls::TouchWanted() {
  return engine::IsMobilePlatform(engine::GetRuntimePlatform()) || MyPlayerPrefs::GetInt(kTouchOnDesktop, 0) == 1;
}

void DesktopControls::Apply() {
  // Only Mobile is replaced. Once the type is Keyboard this test ends later calls early, until
  // something sets Mobile again.
  if (TouchWanted() || DriveSettings::controllerType != DriveSettings::ControllerType::Mobile) return;
  // A touch scheme that the desktop player never chose: the keys drive and nothing covers the race.
  DriveSettings::controllerType = DriveSettings::ControllerType::Keyboard;
  if (engine::VehicleTouchButtons* b = engine::VehicleTouchButtons::Instance.get()) b->SetControllerVisible(false);
}

void DesktopControls::LateUpdate() { Apply(); }

void DesktopControls::Keyboard() {
  MyPlayerPrefs::SetInt(kTouchOnDesktop, 0);
  SetScheme(GameManager::kControlsUI);
  Apply();
}

void DesktopControls::Touch() {
  // Shares kControlsUI with Keyboard(); this flag alone tells the two choices apart.
  MyPlayerPrefs::SetInt(kTouchOnDesktop, 1);
  SetScheme(GameManager::kControlsUI);
}

void DesktopControls::GamePad() {
  MyPlayerPrefs::SetInt(kTouchOnDesktop, 0);
  SetScheme(GameManager::kControlsGamePad);
}

void DesktopControls::OpenLayoutEditor() {
  engine::GameObject* menu = engine::Find("PausePanel");
  engine::GameObject* pref = engine::Resources::Load("Input/PosSetting");
  if (!menu || !pref || !RCC::Instance) {
    engine::Log::Info("Layout editor: opens from a race's pause menu");
    return;
  }
  engine::Instantiate(pref, &menu->transform());
  // Hidden once the editor exists. UIPositionSetting::Close finds the same "Panel" as the editor's
  // sibling and shows it again.
  if (engine::Transform* panel = menu->transform().Find("Panel")) panel->gameObject()->SetActive(false);
}

void DesktopControls::describe(engine::Describer<DesktopControls>& d) {
  d.method("Keyboard", &DesktopControls::Keyboard);
  d.method("Touch", &DesktopControls::Touch);
  d.method("GamePad", &DesktopControls::GamePad);
  d.method("OpenLayoutEditor", &DesktopControls::OpenLayoutEditor);
}

DesktopControlButton::Role DesktopControlButton::Current() {
  // Tested before touch, so on a phone, where TouchWanted() is true, a gamepad choice is still
  // reported.
  if (MyPlayerPrefs::GetInt(PrefKeys::Control_Type, PrefKeys::kDefaultControlType) == GameManager::kControlsGamePad)
    return Role::GamePad;
  return DesktopControls::TouchWanted() ? Role::Touch : Role::Keyboard;
}

void DesktopControlButton::Update() {
  if (role == Role::Layout) {
    auto* b = GetComponent<engine::Button>();
    const bool usable = Current() == Role::Touch && RCC::Instance;
    if (b && b->interactable != usable) b->interactable = usable;
    return;
  }
  if (engine::Transform* check = transform().Find("Check"))
    if (check->gameObject()->activeSelf() != (Current() == role)) check->gameObject()->SetActive(Current() == role);
}

void DesktopControlButton::describe(engine::Describer<DesktopControlButton>& d) {
  d.field("role", &DesktopControlButton::role, "Keyboard, Touch, GamePad (marks the choice) or Layout");
}

// The phone and tablet pause menu: control scheme, steering sensitivity, particle quality, frame
// rate and resolution quality, the control layout editor and gamepad remapping.
#include <algorithm>

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/ui_refs.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "race/car_link.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "settings/pause_menus.h"

using engine::Describer;
using engine::Ref;

namespace {

// Null references are skipped, so a menu built without some of the toggles still works. Writing
// without notification keeps showing a state apart from choosing one: no change handler runs.
void SetToggle(const Ref<engine::Toggle>& t, bool on) {
  if (engine::Toggle* x = t.get()) x->SetIsOnWithoutNotify(on);
}

// The four SetType methods call this last, after the scheme has been switched. With no RCC present
// there is no layout to restore and nothing happens.
void RestoreControlLayout() {
  if (RCC* rcc = RCC::Instance.get()) rcc->RestoreLayout();
}

bool AnyGamepadConnected() {
  // A list entry with an empty name does not count as a gamepad, so a list such as {"", ""} gives
  // false; testing the list for being non-empty would give true.
  for (const std::string& name : engine::Input::GetJoystickNames())
    if (!name.empty()) return true;
  return false;
}

}  // namespace

void GamePause::OnEnable() {
  GameEnvironment::OnCursorSwitch.Invoke(true);
  // SetQuality and SetFPS hold the pending choice. They start from the values in force, and
  // SaveSettings compares them with those values again, so an untouched menu applies neither.
  SetQuality = GameEnvironment::QualityHi();
  SetFPS = GameEnvironment::FPSHi();
  // While strt is set, QualityChange and FPSChange return at once, so toggles settling during
  // set-up cannot overwrite the pending choice. It is cleared after the toggles are filled, and
  // from then on changes count.
  if (strt) ShowPendingChoices();
  strt = false;
  Instance = Ref<GamePause>(this);
  transform().SetAsLastSibling();
}

void GamePause::ShowPendingChoices() {
  // Both toggles must exist, since the pair shows one flag: SetFPS true lights FPSHi, false lights
  // FPS.
  if (FPS && FPSHi) {
    // On first: a toggle group refuses to switch off its only toggle that is on.
    SetToggle(SetFPS ? FPSHi : FPS, true);
    SetToggle(SetFPS ? FPS : FPSHi, false);
  }
  // Just the reduced choice is written here. With SetQuality true both toggles keep the state they
  // already have.
  if (!SetQuality) {
    SetToggle(Quality, true);
    SetToggle(QualityHi, false);
  }
}

void GamePause::Start() {
  transform().localPosition = {};
  // Again now that every toggle has joined its group: a group met its toggles' design states
  // after the menu first set them.
  ShowPendingChoices();
  // The stored scheme goes through the same methods as a choice in the menu, so the controls, the
  // sensitivity slider and the toggles end up agreeing. A stored value outside the four schemes
  // leaves all of them as they are.
  switch (MyPlayerPrefs::GetInt(PrefKeys::Control_Type, PrefKeys::kDefaultControlType)) {
    case GameManager::kControlsUI: SetTypeUI(); break;
    case GameManager::kControlsTilt: SetTypeAccel(); break;
    case GameManager::kControlsWheel: SetTypeWheel(); break;
    case GameManager::kControlsGamePad: SetTypeGamePad(); break;
    default: break;
  }
  // The slider gets its value before the listener is added, and without notification, so opening
  // the menu does not write the setting back.
  if (engine::Slider* p = ParticleSlider.get()) {
    p->SetValueWithoutNotify(GameEnvironment::ParticleSettings);
    p->onValueChanged.AddListener(this, [this] {
      if (engine::Slider* s = ParticleSlider.get()) ParticleSensSlider(s->value());
    });
  }
  if (PauseFlow::IsOnlineRace()) Show(RestartButton, false);
  // The two screens come with their own templates; a button with nothing to open is not shown.
  Show(PositionButton, static_cast<bool>(PosSettingPref));
  Show(GamePadButton, static_cast<bool>(GamePadSetupPref));
}

void GamePause::HideSensitivity() {
  if (engine::Slider* s = SettingSlider.get()) s->onValueChanged.RemoveListener(sliderListener_);
  // Clearing the handle keeps ShowSensitivity from later removing a listener that is already gone.
  sliderListener_ = {};
  // A menu without a separate row hides the slider's own object instead. With neither, Show
  // receives an empty reference.
  Show(SettingRow ? SettingRow : Ref<engine::GameObject>(SettingSlider ? SettingSlider->gameObject() : nullptr),
       false);
}

// One slider serves both tilt and steering wheel. The caller passes the range, the current value
// and the method that stores changes, so switching scheme means rebinding the slider.
void GamePause::ShowSensitivity(float min, float max, float value, void (GamePause::*listener)(float)) {
  engine::Slider* s = SettingSlider.get();
  if (!s) return;
  // The previous scheme's listener goes before the range and value change. Otherwise a value moved
  // by the new range could be stored as the other scheme's sensitivity.
  s->onValueChanged.RemoveListener(sliderListener_);
  Show(SettingRow ? SettingRow : Ref<engine::GameObject>(s->gameObject()), true);
  // The slider may be switched off itself inside a visible row, so it is activated separately.
  s->gameObject()->SetActive(true);
  s->SetRange(min, max);
  s->SetValueWithoutNotify(value);
  // The handle is kept so that the next scheme change can remove exactly this listener. The slider
  // is looked up again at call time rather than captured as a raw pointer.
  sliderListener_ = s->onValueChanged.AddListener(this, [this, listener] {
    if (engine::Slider* sl = SettingSlider.get()) (this->*listener)(sl->value());
  });
}

// Needs the kControls constants to run from 1 to 4 in the order of this array. Type 3 switches on
// all[2], TypeWheel, and then switches off the other three.
void GamePause::SyncSchemeToggles(int type) {
  const Ref<engine::Toggle>* all[] = {&TypeUI, &TypeAccel, &TypeWheel, &TypeGamePad};
  // The chosen toggle goes on before the others go off, for the same toggle group rule as in
  // ShowPendingChoices. A type outside 1 to 4 skips this step, which also protects the array
  // index.
  if (type >= 1 && type <= 4) SetToggle(*all[type - 1], true);
  for (int i = 0; i < 4; ++i)
    if (i + 1 != type) SetToggle(*all[i], false);
}

void GamePause::SetTypeUI() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Controls_UI();
  HideSensitivity();
  SyncSchemeToggles(GameManager::kControlsUI);
  RestoreControlLayout();
}

void GamePause::SetTypeAccel() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Controls_Accelerometer();
  // The slider starts from the value in GameEnvironment, which GyroSensSlider updates live, so
  // switching to another scheme and back keeps an adjustment that is not yet saved.
  ShowSensitivity(MinGiroSens, MaxGiroSens, GameEnvironment::GyroSens, &GamePause::GyroSensSlider);
  SyncSchemeToggles(GameManager::kControlsTilt);
  RestoreControlLayout();
}

void GamePause::SetTypeWheel() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Controls_Wheel();
  ShowSensitivity(MinWheelSens, MaxWheelSens, GameEnvironment::WheelSens, &GamePause::WheelSensSlider);
  SyncSchemeToggles(GameManager::kControlsWheel);
  RestoreControlLayout();
}

void GamePause::SetTypeGamePad() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Controls_GamePad();
  HideSensitivity();
  SyncSchemeToggles(GameManager::kControlsGamePad);
  RestoreControlLayout();
}

// These three change the live value and leave the preferences alone; SaveSettings writes them when
// the menu is disabled, so dragging a slider does not write on every step.
void GamePause::GyroSensSlider(float val) { GameEnvironment::GyroSens = val; }
void GamePause::WheelSensSlider(float val) { GameEnvironment::WheelSens = val; }
void GamePause::ParticleSensSlider(float val) { GameEnvironment::ParticleSettings = val; }

void GamePause::QualityChange(bool check) {
  if (strt) return;
  engine::Log::Info("Quality {0}", check);
  // Nothing is applied yet. Flipping the toggle there and back before closing leaves no difference
  // for SaveSettings to act on.
  SetQuality = check;
}

void GamePause::FPSChange(bool check) {
  if (strt) return;
  engine::Log::Info("FPS {0}", check);
  SetFPS = check;
}

void GamePause::ButtonResume() {
  PauseFlow::Resume();
  Close();
}

void GamePause::Close() {
  // The clock is set to normal speed here as well, so it runs again even when PauseFlow found no
  // HUD to do it.
  engine::Time::timeScale = 1;
  engine::Destroy(gameObject());
}

void GamePause::ButtonToMainMenu() {
  PauseFlow::ToMainMenu();
  Close();
}

void GamePause::ButtonRestart() {
  PauseFlow::Restart();
  Close();
}

void GamePause::ButtonPositionSetting() {
  // The template is checked before the panel is hidden; otherwise a missing editor would leave the
  // player with neither menu nor editor.
  engine::GameObject* pref = PosSettingPref.get();
  if (!pref) {
    engine::Log::Warning("Pause menu: no control layout editor template (PosSettingPref); the menu stays");
    return;
  }
  // The editor is attached to the menu's own transform, not to PausePanel, which is hidden next.
  engine::Instantiate(pref, &transform());
  Show(PausePanel, false);
}

void GamePause::OpenGamePadSetup() {
  // One remapping screen at a time: while padSetup_ refers to an open one, another press does
  // nothing.
  if (padSetup_) return;
  if (!AnyGamepadConnected()) {
    engine::Log::Info("Pause menu: no gamepad connected, nothing to remap");
    return;
  }
  engine::GameObject* pref = GamePadSetupPref.get();
  if (!pref) {
    engine::Log::Warning("Pause menu: no gamepad remapping template (GamePadSetupPref)");
    return;
  }
  padSetup_ = Ref<engine::GameObject>(engine::Instantiate(pref, &transform()));
}

void GamePause::SaveSettings() {
  MyPlayerPrefs::SetFloat(PrefKeys::GyroSens, GameEnvironment::GyroSens);
  MyPlayerPrefs::SetFloat(PrefKeys::WheelSens, GameEnvironment::WheelSens);
  MyPlayerPrefs::SetFloat(PrefKeys::ParticleSetting, GameEnvironment::ParticleSettings);
  // The frame rate is touched when the choice differs from the one in force. On a phone or tablet
  // true gives 60 and false 30; on other platforms the target is -1 whichever toggle is on.
  if (SetFPS != GameEnvironment::FPSHi()) {
    GameEnvironment::SetFPSHi(SetFPS);
    const bool mobile = engine::IsMobilePlatform(engine::GetRuntimePlatform());
    engine::GetScreen().SetTargetFrameRate(mobile ? (SetFPS ? 60 : 30) : -1);
  }
  if (SetQuality != GameEnvironment::QualityHi()) {
    // The flag must be stored first, because GameEnvironment::SetQuality takes no argument and so
    // cannot be told the new choice.
    GameEnvironment::SetQualityHi(SetQuality);
    GameEnvironment::SetQuality();
  }
  // Goes through PauseFlow because that sets the listener back to 0 while the game is still
  // paused, so saving does not bring the sound back under the menu.
  PauseFlow::SaveVolume();
  RaceCarLink::Current().SetGyroSensitivity(GameEnvironment::GyroSens);
  if (GameGUI* hud = GameGUI::Instance.get()) hud->SetQuality();
}

// Close makes no save call of its own; the settings are written here, when the component is
// disabled.
void GamePause::OnDisable() { SaveSettings(); }

void GamePause::OnDestroy() {
  // The pointer is switched off just when a HUD exists, that is, back in a race. Other screens
  // still need it.
  if (GameGUI::Instance) GameEnvironment::OnCursorSwitch.Invoke(false);
  // A menu opened later may already have replaced Instance, so a menu clears it just when it still
  // points to itself.
  if (Instance.get() == this) Instance.reset();
}

void GamePause::describe(Describer<GamePause>& d) {
  d.field("PausePanel", &GamePause::PausePanel, "the menu panel, hidden while the layout editor is open");
  d.field("PosSettingPref", &GamePause::PosSettingPref, "template of the control layout editor");
  d.field("GamePadSetupPref", &GamePause::GamePadSetupPref, "template of the gamepad remapping screen");
  d.field("PositionButton", &GamePause::PositionButton, "opens the layout editor; shown with its template");
  d.field("GamePadButton", &GamePause::GamePadButton, "opens the remapping screen; shown with its template");
  d.field("SettingSlider", &GamePause::SettingSlider, "steering sensitivity (tilt, steering wheel)");
  d.field("SettingRow", &GamePause::SettingRow, "the sensitivity slider's row, shown and hidden with it");
  d.field("ParticleSlider", &GamePause::ParticleSlider, "particle quality 0..1");
  d.field("MinGiroSens", &GamePause::MinGiroSens, "tilt sensitivity range start (0.5)");
  d.field("MaxGiroSens", &GamePause::MaxGiroSens, "tilt sensitivity range end (1.5)");
  d.field("MinWheelSens", &GamePause::MinWheelSens, "steering-wheel sensitivity range start (0.5)");
  d.field("MaxWheelSens", &GamePause::MaxWheelSens, "steering-wheel sensitivity range end (1.5)");
  d.field("FPS", &GamePause::FPS, "toggle: 30 frames per second");
  d.field("FPSHi", &GamePause::FPSHi, "toggle: 60 frames per second");
  d.field("Quality", &GamePause::Quality, "toggle: reduced resolution");
  d.field("QualityHi", &GamePause::QualityHi, "toggle: full resolution");
  d.field("TypeUI", &GamePause::TypeUI, "toggle: on-screen buttons");
  d.field("TypeAccel", &GamePause::TypeAccel, "toggle: tilt");
  d.field("TypeWheel", &GamePause::TypeWheel, "toggle: steering wheel");
  d.field("TypeGamePad", &GamePause::TypeGamePad, "toggle: gamepad");
  d.field("RestartButton", &GamePause::RestartButton, "hidden in online events");
  d.field("SteeringObj", &GamePause::SteeringObj, "data only");
  d.method("SetTypeUI", &GamePause::SetTypeUI);
  d.method("SetTypeAccel", &GamePause::SetTypeAccel);
  d.method("SetTypeWheel", &GamePause::SetTypeWheel);
  d.method("SetTypeGamePad", &GamePause::SetTypeGamePad);
  d.method("GyroSensSlider", &GamePause::GyroSensSlider);
  d.method("WheelSensSlider", &GamePause::WheelSensSlider);
  d.method("ParticleSensSlider", &GamePause::ParticleSensSlider);
  // For both of these, true stands for the Hi toggle of the pair: full resolution here, 60 frames
  // per second for FPSChange.
  d.method("QualityChange", &GamePause::QualityChange);
  d.method("FPSChange", &GamePause::FPSChange);
  d.method("ButtonResume", &GamePause::ButtonResume);
  d.method("Close", &GamePause::Close);
  d.method("ButtonToMainMenu", &GamePause::ButtonToMainMenu);
  d.method("ButtonRestart", &GamePause::ButtonRestart);
  d.method("ButtonPositionSetting", &GamePause::ButtonPositionSetting);
  d.method("OpenGamePadSetup", &GamePause::OpenGamePadSetup);
  d.method("SaveSettings", &GamePause::SaveSettings);
}

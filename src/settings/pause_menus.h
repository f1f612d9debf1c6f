// The pause menus, one per kind of build, each a template the race HUD creates when the player
// pauses: GamePause (phones and tablets), GamePausePC (desktop) and GamePauseSwitch (console).
// They double as the settings screen and may also be opened outside a race (the garage's
// options), where resume, restart and main menu have no race to act on.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Slider;
class Toggle;
class Dropdown;
}  // namespace engine

// What every menu does to leave the pause (shared by the three menus).
namespace PauseFlow {
// Clears the HUD's pause flag, shows the race controls, the top bar and the photo button, and
// restores the game clock and the listener volume (SoundVolume x 0.5).
void Resume();
// The HUD's restart and return to the main menu; nothing without a HUD.
void Restart();
void ToMainMenu();
// Whether this is an online event's race (no restart there).
bool IsOnlineRace();
// Stores both volumes and sets the listener volume, which stays silent while the race is paused.
void SaveVolume();
}  // namespace PauseFlow

class GamePause : public engine::Component {
 public:
  static inline engine::Ref<GamePause> Instance;

  engine::Ref<engine::GameObject> PausePanel;      // the menu panel, hidden while the layout editor is open
  engine::Ref<engine::GameObject> PosSettingPref;  // template of the on-screen control layout editor
  engine::Ref<engine::GameObject> GamePadSetupPref;  // template of the gamepad remapping screen
  // The buttons that open the two screens above; shown only when their template is set.
  engine::Ref<engine::GameObject> PositionButton, GamePadButton;
  engine::Ref<engine::Slider> SettingSlider;   // steering sensitivity (tilt and steering wheel)
  engine::Ref<engine::GameObject> SettingRow;  // the slider's row with its caption; SettingSlider's object without one
  engine::Ref<engine::Slider> ParticleSlider;  // particle quality factor 0..1
  float MinGiroSens = 0.5f, MaxGiroSens = 1.5f;    // slider range for tilt sensitivity
  float MinWheelSens = 0.5f, MaxWheelSens = 1.5f;  // slider range for steering-wheel sensitivity
  engine::Ref<engine::Toggle> FPS, FPSHi;          // 30 and 60 frames per second
  engine::Ref<engine::Toggle> Quality, QualityHi;  // reduced and full resolution
  // The control scheme toggles: buttons, tilt, steering wheel, gamepad (design state only).
  engine::Ref<engine::Toggle> TypeUI, TypeAccel, TypeWheel, TypeGamePad;
  engine::Ref<engine::GameObject> RestartButton;   // hidden in online events
  engine::Ref<engine::GameObject> SteeringObj;     // data only
  bool SetQuality = true;  // pending full-resolution choice, applied when the menu closes
  bool SetFPS = true;      // pending 60-fps choice, applied when the menu closes
  bool strt = true;        // true while the menu sets its own toggles

  void SetTypeUI();
  void SetTypeAccel();
  void SetTypeWheel();
  void SetTypeGamePad();
  void GyroSensSlider(float val);
  void WheelSensSlider(float val);
  void ParticleSensSlider(float val);
  void QualityChange(bool check);
  void FPSChange(bool check);
  void ButtonResume();
  void Close();
  void ButtonToMainMenu();
  void ButtonRestart();
  void ButtonPositionSetting();
  void OpenGamePadSetup();
  void SaveSettings();

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<GamePause>& d);

 private:
  void ShowSensitivity(float min, float max, float value, void (GamePause::*listener)(float));
  void HideSensitivity();
  void SyncSchemeToggles(int type);
  void ShowPendingChoices();
  engine::Subscription sliderListener_;
  engine::Ref<engine::GameObject> padSetup_;
};

class GamePausePC : public engine::Component {
 public:
  engine::Ref<engine::Slider> Sound, Music;  // 0..1
  engine::Ref<engine::Dropdown> Resolution;
  engine::Ref<engine::Toggle> WinMode;       // on: windowed
  engine::Ref<engine::Toggle> Ultra, Hi, Medium, Low;
  // The camera effects (vignette with chromatic aberration, motion blur); optional.
  engine::Ref<engine::Toggle> Vignette, MotionBlur;
  engine::Ref<engine::GameObject> RestartButton;  // hidden in online events; optional

  void SetQuality(int q);
  void SetWinMode();
  void SetResolution();
  void SetSoundVolume(std::string Type);
  void SetVignette(bool on);
  void SetMotionBlur(bool on);
  void ButtonResume();
  void ButtonToMainMenu();
  void ButtonRestart();
  void Close();

  void OnEnable() override;
  void Start() override;
  static void describe(engine::Describer<GamePausePC>& d);

 private:
  void FillResolutions();
};

class GamePauseSwitch : public engine::Component {
 public:
  engine::Ref<engine::Toggle> Ultra, Hi, Medium, Low;
  engine::Ref<engine::GameObject> RestartButton;  // hidden in online events; optional
  bool strt = true;  // true while the menu sets its own toggles

  void SetQuality(int q);
  void ButtonResume();
  void ButtonToMainMenu();
  void ButtonRestart();
  void Close();

  void OnEnable() override;
  void Start() override;
  static void describe(engine::Describer<GamePauseSwitch>& d);
};

// Presets as the toggles of both menus order them (Ultra, Hi, Medium, Low = 0..3): switches the
// one of `current` on without raising the toggles' handlers.
void ShowPreset(int current, engine::Toggle* ultra, engine::Toggle* hi, engine::Toggle* medium, engine::Toggle* low);
// The desktop and console preset change: applies `q` when its toggle is on and it differs from
// the preset in use, and stores it.
void ApplyPreset(int q, engine::Toggle* ultra, engine::Toggle* hi, engine::Toggle* medium, engine::Toggle* low);

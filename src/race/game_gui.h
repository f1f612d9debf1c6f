// The race HUD and session of a track scene: spawning and holding the car, the start counter,
// the time limit with its beeps, the finish and the results screen; plus the headlight switch.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

class SoundPlayer;

class GameGUI : public engine::Component {
 public:
  static inline engine::Ref<GameGUI> Instance;
  static inline bool Pause = false;  // the pause menu is open

  engine::Ref<engine::Text> OveralScore, Credits, Score, Speed, SpeedUnit, Multiplier, DriftText;
  engine::Ref<engine::GameObject> Needle;
  engine::Ref<engine::Text> ScoreToBeat;
  engine::Ref<engine::Text> TimeLeft;  // its parent is the time panel
  engine::Ref<engine::Text> Laps;      // its parent is the lap panel
  engine::Ref<engine::GameObject> Drift;  // drift panel, shown while a drift is pending
  engine::Ref<engine::Text> HitPenalty;
  engine::Ref<engine::GameObject> Top, ShootCamBtn;
  engine::Ref<engine::GameObject> Counter;  // start lights
  engine::Ref<SoundPlayer> CounterSound;
  engine::Ref<engine::GameObject> PausePref, FinishPref, FadeInPref;  // templates
  // The pause menus of the desktop and the console builds; PausePref (the phone menu) where
  // the build's own is missing.
  engine::Ref<engine::GameObject> PausePrefPC, PausePrefSwitch;
  engine::Ref<SoundPlayer> EndBlip;
  std::vector<engine::Ref<engine::GameObject>> OffMedObj;  // shown only at high quality
  std::vector<engine::Ref<engine::Component>> OffMedCom, OffPost;  // enabled only at high quality
  float ElapsetTime = 0;                  // s of game time since the run started
  engine::Color DriftColor, OveralScoreColor;
  engine::Color Green{0.2f, 1.f, 0.2f, 1};  // flash of a banked drift and of a new overall score
  engine::Color Red{1.f, 0.15f, 0.15f, 1};  // flash of a penalty and the last seconds
  int _overalScore = 0;
  // s of game time from the counter routine's start to the counter showing, then to the run's
  // start, then to the counter hiding.
  float CounterDelay = 1, CounterLength = 3, CounterLinger = 2;

  void ShowDrift(int val);
  void ShowDrift(int val, engine::Color colour, int penalty);
  void ShowOveralScore();
  void SetQuality();
  void Finish();
  void Win();
  // Ignored while paused: one pause menu at a time.
  void ButtonPause();
  // The HUD's side of leaving the pause menu: clears Pause, shows the race controls, the top
  // bar and the photo button, restores the game clock and the listener volume.
  void Resume();
  // The pause menu template of the build the game runs as.
  engine::GameObject* PauseMenuTemplate() const;
  void ButtonRestart();
  void ButtonToMainMenu();
  void ButtonChangeCamera();
  // The view saved under "HUDCamera"; 0 when absent or not one of the race camera's views.
  static int StoredCameraView();

  // The spawned car (null before the spawn or without a car).
  engine::GameObject* car() const { return car_.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<GameGUI>& d);

 private:
  engine::Routine LevelStart();
  engine::Routine StartCounter();
  engine::Routine CarHold();
  engine::Routine DriftFlash(engine::Color colour, int penalty);
  engine::Routine ScoreFlash();
  // Every way out of a pause: the game clock runs and the listener plays again.
  static void LeavePause();
  engine::Ref<engine::GameObject> car_;
};

class Challenge_Level : public engine::Component {
 public:
  static inline engine::Ref<Challenge_Level> Instance;

  engine::Ref<engine::Text> TimeTxt;
  int Minutes = 0, Seconds = 0;  // scene-set for free practice, computed for races
  engine::TimeSpan TimeLeft;
  bool StartBlip = false;        // the last-seconds warning has begun

  // "mm:ss:hh": minutes, seconds and hundredths of `t`, two digits each.
  static std::string TimeText(engine::TimeSpan t);

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Challenge_Level>& d);

 private:
  engine::Routine Countdown();
  engine::Routine Warning();
  void ShowTime();
};

class Level_Manager : public engine::Component {
 public:
  static inline engine::Ref<Level_Manager> Instance;
  int Lights_State = 2;  // 1 low beams on, 0 off, anything else leaves them

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Level_Manager>& d);

 private:
  engine::Routine Lights();
};

/*
 * Runs a drive as the player sees it, from spawning the car to opening the results. LevelStart()
 * waits for loading, spawns the car and fills the labels, then starts the lights and the hold on
 * the controls, which meet at RaceEnvironment::isStart. The countdown waits for the same flag;
 * reaching the target score or running out of time leads to Finish(), which banks the drift,
 * decides the win and leaves the numbers in RaceEnvironment. Pausing stops game time and sound,
 * and the ways out restore both through LeavePause(). The low beams are set separately, once a car
 * exists.
 */
#include "race/game_gui.h"
#include <cmath>
#include <cstdio>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/scene.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/platform_info.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/dashboard.h"
#include "race/car_link.h"
#include "race/drift_score.h"
#include "race/race_hooks.h"
#include "race/rcc.h"
#include "race/sound_player.h"
#include "race/track_triggers.h"

using engine::Describer;
using engine::NextFrame;
using engine::Ref;
using engine::WaitForSeconds;
using engine::WaitUntil;

namespace {


// Switches the parent and not the label, because the parent is the panel around it. A label
// without a parent is left as it is.
void ShowParent(const Ref<engine::Text>& t, bool on) {
  if (engine::Text* x = t.get())
    if (engine::Transform* p = x->transform().parent()) p->gameObject()->SetActive(on);
}

// The shortest decimal form of a float: 1.5 -> "1.5", 2 -> "2".
std::string Shortest(float v) {
  char buf[32];
  // Tries more digits until the text reads back as the same float; nine are enough for any finite
  // one. 1.25 fails as "1" and "1.2" and stops at "1.25".
  for (int prec = 1; prec <= 9; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

void PlayFirst(const Ref<SoundPlayer>& p) {
  if (SoundPlayer* s = p.get()) s->PlayClip(0, 1);
}

void HideCarControls() {
  if (RCC* rcc = RCC::Instance.get()) Show(rcc->CarControlUI, false);
}

// Creates `pref` under `parent` at local position 0 and scale 1.
engine::GameObject* OpenScreen(engine::GameObject* pref, engine::Transform& parent) {
  // A missing template means no screen, not an error: Finish() and ButtonPause() ignore the result
  // and carry on.
  if (!pref) return nullptr;
  engine::GameObject* go = engine::Instantiate(pref, &parent);
  if (!go) return nullptr;
  go->transform().localPosition = {};
  go->transform().localScale = {1, 1, 1};
  if (engine::RectTransform* r = go->rectTransform()) r->anchoredPosition = {};
  return go;
}

}  // namespace

std::string RaceShortestNumber(float v) { return Shortest(v); }

// --- GameGUI -----------------------------------------------------------------------------------

void GameGUI::Awake() { Instance = Ref<GameGUI>(this); }

void GameGUI::Start() {
  GameEnvironment::OnCursorSwitch.Invoke(false);
  SetText(SpeedUnit, RaceCarLink::Current().UnitsName());
  StartRoutine(LevelStart());
  SetQuality();
}

engine::Routine GameGUI::LevelStart() {
  // The flag is static and may still be set from an earlier run. It must be false before the car
  // hold and the countdown wait on it, or they would pass at once.
  RaceEnvironment::isStart = false;
  co_await WaitUntil([] { return !RaceEnvironment::isLoading || RaceEnvironment::isLoaded; });
  RaceCarLink& link = RaceCarLink::Current();
  // The hook decides the side when there is one; otherwise a race uses 1 and free practice 0. Side
  // 1 moves the car 3 along the spawn point's x axis, and 0 leaves it on the point.
  const int side = RaceHooks::Side ? RaceHooks::Side() : (RaceEnvironment::isRace ? 1 : 0);
  car_ = Ref<engine::GameObject>(link.SpawnCar({3.f * static_cast<float>(side), 0, 0}));
  RaceHooks::OnCarSpawned.Invoke();
  co_await NextFrame();
  // LeavePause() restores the volume with this same formula, so the two must change together.
  engine::AudioListener::volume = GameEnvironment::SoundVolume * 0.5f;
  link.SetGyroSensitivity(GameEnvironment::GyroSens);
  // Instance is set only in Challenge_Level::Start(), so the scene is searched too: one that has
  // not started yet must not get a double.
  if (!Challenge_Level::Instance && !engine::FindObjectOfType<Challenge_Level>())
    gameObject()->AddComponent<Challenge_Level>();
  // SpawnCar() may return before the controller exists. The multiplier read below would fall back
  // to 1 without a car manager, and CarHold() would have nothing to lock.
  co_await WaitUntil([] { return RaceCarLink::Current().HasCar(); });
  SetText(ScoreToBeat, std::to_string(RaceEnvironment::Score));
  // Free practice has no score to beat: a "TARGET 0" panel would read as a race lost already.
  if (ScoreToBeat && !RaceEnvironment::isRace)
    if (engine::Transform* panel = ScoreToBeat->transform().parent()) panel->gameObject()->SetActive(false);
  SetText(Multiplier, "x" + Shortest(RaceCarLink::Current().ScoreMultiplier()) + " ");
  SetText(OveralScore, "0");
  SetText(Credits, "0");
  Show(Drift, false);
  // The resting colours are taken before the run, while no flash has changed them; both flash
  // routines return to these values.
  if (DriftText) DriftColor = DriftText->color;
  if (OveralScore) OveralScoreColor = OveralScore->color;
  RaceCarLink::Current().SetCameraSwitchCount(StoredCameraView());
  co_await NextFrame();
  // Level_Manager::Lights() waits for this flag in a race, so it is raised here when no load is in
  // progress.
  if (!RaceEnvironment::isLoading) RaceEnvironment::isLoaded = true;
  StartRoutine(StartCounter());
  StartRoutine(CarHold());
}

// With the default times the lights show after 1 s, the run starts at 4 s and the lights go out at
// 6 s, two seconds into the run.
engine::Routine GameGUI::StartCounter() {
  co_await WaitForSeconds(CounterDelay);
  Show(Counter, true);
  PlayFirst(CounterSound);
  co_await WaitForSeconds(CounterLength);
  RaceHooks::OnRunStart.Invoke();  // the ghost plays and the recorder starts
  RaceEnvironment::isStart = true;
  // Update() has been adding to this since the HUD's first frame, so the time spent loading and at
  // the lights is dropped here.
  ElapsetTime = 0;
  co_await WaitForSeconds(CounterLinger);
  Show(Counter, false);
}

// Must start after the car exists: SetCanControl() does nothing without a controller, and the car
// could then drive off during the lights.
engine::Routine GameGUI::CarHold() {
  RaceCarLink::Current().SetCanControl(false);
  co_await WaitUntil([] { return RaceEnvironment::isStart; });
  RaceCarLink::Current().SetCanControl(true);
}

void GameGUI::Update() {
  ElapsetTime += engine::Time::deltaTime;
  RaceCarLink& link = RaceCarLink::Current();
  // Only the gauges need a dashboard; the elapsed time above counts without one.
  if (!link.HasDashboard()) return;
  if (engine::Text* s = Speed.get()) {
    // The number is in the unit the label beside it names.
    const engine::SpeedUnits units = link.UnitsName() == "MPH" ? engine::SpeedUnits::MPH : engine::SpeedUnits::KMH;
    s->text = std::to_string(static_cast<int>(std::lround(engine::ToUnits(link.KMH(), units))));
  }
  if (engine::GameObject* n = Needle.get()) n->transform().localRotation = link.RPMNeedleRotation();
}

void GameGUI::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  // A scene change while paused must not leave the next scene frozen and silent.
  if (Pause) LeavePause();
  RaceHooks::OnHudEnd.Invoke();  // the recorder goes with the drive
  GameEnvironment::OnCursorSwitch.Invoke(true);
}

// Used for the drift in progress: at least three digits, so 7 shows as "007" while 1234 is not
// cut. The other overload is for a drift that was banked or hit, and flashes.
void GameGUI::ShowDrift(int val) {
  Show(Drift, true);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", val);
  SetText(Score, buf);
}

void GameGUI::ShowDrift(int val, engine::Color colour, int penalty) {
  SetText(HitPenalty, "");
  Show(Drift, true);
  SetText(Score, std::to_string(val));
  // The penalty comes in positive and is negated here, so 50 shows as "-50". Zero marks a banked
  // drift and shows no penalty text.
  StartRoutine(DriftFlash(colour, -penalty));
}

engine::Routine GameGUI::DriftFlash(engine::Color colour, int penalty) {
  if (penalty != 0) SetText(HitPenalty, std::to_string(penalty));
  if (DriftText) DriftText->color = colour;
  co_await WaitForSeconds(0.5f);
  if (DriftText) DriftText->color = DriftColor;
  SetText(HitPenalty, "");
  Drift_Score* ds = Drift_Score::Instance.get();
  // Decided after the flash, from the score as it is by then. A banked drift is back at 0 and the
  // panel hides; a drift of 80 hit for 50 still has 30 and stays visible.
  Show(Drift, ds && ds->Current_Drift_Score > 0);
}

void GameGUI::ShowOveralScore() {
  Drift_Score* ds = Drift_Score::Instance.get();
  if (!ds) return;
  SetText(OveralScore, std::to_string(ds->Overall_Score));
  SetText(Credits, std::to_string(ds->Credits_Earned));
  // Flashes only when the total moved: a drift of 0.4 rounds to 0 and banks without a flash.
  if (ds->Overall_Score != _overalScore) {
    _overalScore = ds->Overall_Score;
    StartRoutine(ScoreFlash());
  }
}

engine::Routine GameGUI::ScoreFlash() {
  if (OveralScore) OveralScore->color = Green;
  co_await WaitForSeconds(0.2f);
  // Returns to the stored colour, not to the one found on entry, so overlapping flashes cannot
  // leave the label green.
  if (OveralScore) OveralScore->color = OveralScoreColor;
}

// Sets both states, not just off, so calling it again after a quality change brings the effects
// back.
void GameGUI::SetQuality() {
  const bool hi = GameEnvironment::QualityHi();
  for (auto& o : OffMedObj) Show(o, hi);
  for (auto& c : OffMedCom)
    if (engine::Component* x = c.get()) x->SetEnabled(hi);
  for (auto& c : OffPost)
    if (engine::Component* x = c.get()) x->SetEnabled(hi);
}

void GameGUI::Finish() {
  // Stops the lights, the flashes and the last-seconds warning, since they all run on the HUD.
  StopAllRoutines();
  // The flag is cleared further down, so a second call ends here and the run is banked once.
  if (!RaceEnvironment::isStart) return;
  Drift_Score* ds = Drift_Score::Instance.get();
  // Banking comes first, because the score and credits copied below must include the pending
  // drift.
  if (ds) ds->FinalBank();
  RaceEnvironment::RaceScore = ds ? ds->Overall_Score : 0;
  RaceEnvironment::RaceCredits = ds ? ds->Credits_Earned : 0;
  LapCounter* laps = LapCounter::Instance.get();
  if (RaceEnvironment::Laps > 0 && laps) RaceEnvironment::RaceLaps = laps->CurrentLap();
  const bool online = RaceEnvironment::isRace && RaceEnvironment::Setup && RaceEnvironment::Setup->Race.OnLine;
  // Online the ghost must be beaten outright, offline the target need only be reached: 5000
  // against 5000 loses online and wins offline. Without a ghost hook the opponent counts as 0.
  if (online)
    RaceEnvironment::isWin = (RaceHooks::GhostScore ? RaceHooks::GhostScore() : 0) < RaceEnvironment::RaceScore;
  else
    RaceEnvironment::isWin = RaceEnvironment::RaceScore >= RaceEnvironment::Score;
  // Points do not make up for missing laps. The lap number has to pass MaxLap, so with MaxLap 3 a
  // finish during lap 3 is a loss.
  if (RaceEnvironment::Laps > 0 && laps && laps->CurrentLap() <= laps->MaxLap) RaceEnvironment::isWin = false;
  HideCarControls();
  RaceEnvironment::isStart = false;
  // The result and both flags are written before the results screen opens and OnFinish is raised,
  // so both find the finished state.
  RaceEnvironment::isFinish = true;
  engine::GameObject* pref = FinishPref.get();
  // A race that brings its own results screen replaces the HUD's default.
  if (RaceEnvironment::isRace && RaceEnvironment::Setup && RaceEnvironment::Setup->Race.FinishUI)
    pref = RaceEnvironment::Setup->Race.FinishUI.get();
  OpenScreen(pref, transform());
  RaceHooks::OnFinish.Invoke();
}

// Forces a finish by meeting its conditions: the target score, a lap number past the last and a
// started run, without which Finish() would return early. A pending drift is still added on top,
// and online the ghost's score still decides.
void GameGUI::Win() {
  if (Drift_Score* ds = Drift_Score::Instance.get()) ds->Overall_Score = RaceEnvironment::Score;
  if (LapCounter* laps = LapCounter::Instance.get()) laps->lap = laps->MaxLap + 1;
  RaceEnvironment::isStart = true;
  Finish();
}

engine::GameObject* GameGUI::PauseMenuTemplate() const {
  const engine::RuntimePlatform platform = engine::GetRuntimePlatform();
  engine::GameObject* own = nullptr;
  if (platform == engine::RuntimePlatform::Switch)
    own = PausePrefSwitch.get();
  else if (!engine::IsMobilePlatform(platform))
    own = PausePrefPC.get();
  // Mobile platforms leave `own` null and take PausePref, as does a console or desktop whose
  // template is not set.
  return own ? own : PausePref.get();
}

void GameGUI::ButtonPause() {
  // A second press must not open a second menu over the first.
  if (Pause) return;
  HideCarControls();
  Pause = true;
  engine::Time::timeScale = 0;
  engine::AudioListener::volume = 0;
  Show(Top, false);
  Show(ShootCamBtn, false);
  OpenScreen(PauseMenuTemplate(), transform());
}

// Shared by resume, restart, main menu and the HUD's destruction. The volume comes from the
// settings and not from a saved copy, so a change made while paused takes effect. The hidden bars
// are left to Resume(), as the other callers give up this HUD.
void GameGUI::LeavePause() {
  Pause = false;
  engine::Time::timeScale = 1;
  engine::AudioListener::volume = GameEnvironment::SoundVolume * 0.5f;
}

void GameGUI::Resume() {
  LeavePause();
  if (RCC* rcc = RCC::Instance.get()) Show(rcc->CarControlUI, true);
  Show(Top, true);
  Show(ShootCamBtn, true);
}

void GameGUI::ButtonRestart() {
  engine::Log::Info("Set Pause");
  LeavePause();
  // With no scene name set, the run was not started from a race setup that names one, so the
  // active scene is loaded again.
  if (RaceEnvironment::SceneName.empty())
    GameEnvironment::LoadLevel(engine::SceneManager::GetActiveScene().name(), "", FadeInPref.get());
  else
    GameEnvironment::LoadLevel(RaceEnvironment::SceneName, RaceEnvironment::AddSceneName, FadeInPref.get());
}

void GameGUI::ButtonToMainMenu() {
  LeavePause();
  // Restarting keeps the race settings because it loads the same run; going to the menu drops
  // them.
  RaceEnvironment::Reset();
  GameEnvironment::LoadLevel(GameEnvironment::MainMenuScene(), "", FadeInPref.get());
}

int GameGUI::StoredCameraView() {
  // A stored view outside the race camera's views (an old or edited save) starts in view 0, so
  // stepping on from it can never run past the end of int.
  const int v = MyPlayerPrefs::GetInt(PrefKeys::HUDCamera, 0);
  return v >= 0 && v < engine::kCameraModeCount ? v : 0;
}

void GameGUI::ButtonChangeCamera() {
  RaceCarLink& link = RaceCarLink::Current();
  link.ChangeCamera();
  // Read after the change, so the view saved is the new one. LevelStart() applies it on the next
  // drive.
  MyPlayerPrefs::SetInt(PrefKeys::HUDCamera, link.CameraSwitchCount());
}

void GameGUI::describe(Describer<GameGUI>& d) {
  d.field("OveralScore", &GameGUI::OveralScore, "text: banked overall score");
  d.field("Credits", &GameGUI::Credits, "text: credits earned");
  d.field("Score", &GameGUI::Score, "text: drift number in the drift panel");
  d.field("Speed", &GameGUI::Speed, "text: speed");
  d.field("SpeedUnit", &GameGUI::SpeedUnit, "text: speed unit");
  d.field("Multiplier", &GameGUI::Multiplier, "text: the car's score multiplier");
  d.field("DriftText", &GameGUI::DriftText, "text: drift label whose colour flashes");
  d.field("Needle", &GameGUI::Needle, "rev-counter needle");
  d.field("ScoreToBeat", &GameGUI::ScoreToBeat, "text: target score");
  d.field("TimeLeft", &GameGUI::TimeLeft, "text: time left; its parent is the time panel");
  d.field("Laps", &GameGUI::Laps, "text: laps; its parent is the lap panel");
  d.field("Drift", &GameGUI::Drift, "drift panel");
  d.field("HitPenalty", &GameGUI::HitPenalty, "text: penalty beside the drift number");
  d.field("Top", &GameGUI::Top, "top bar");
  d.field("ShootCamBtn", &GameGUI::ShootCamBtn, "photo button");
  d.field("Counter", &GameGUI::Counter, "start lights");
  d.field("CounterSound", &GameGUI::CounterSound, "sound player of the start lights");
  d.field("PausePref", &GameGUI::PausePref, "pause menu template of phones (and the fallback)");
  d.field("PausePrefPC", &GameGUI::PausePrefPC, "pause menu template of the desktop");
  d.field("PausePrefSwitch", &GameGUI::PausePrefSwitch, "pause menu template of the console");
  d.field("FinishPref", &GameGUI::FinishPref, "default results template");
  d.field("FadeInPref", &GameGUI::FadeInPref, "loading screen template");
  d.field("EndBlip", &GameGUI::EndBlip, "sound player of the last-seconds beep");
  d.field("OffMedObj", &GameGUI::OffMedObj, "objects shown only at high quality");
  d.field("OffMedCom", &GameGUI::OffMedCom, "effects enabled only at high quality");
  d.field("OffPost", &GameGUI::OffPost, "post effects enabled only at high quality");
  d.field("ElapsetTime", &GameGUI::ElapsetTime, "s since the run started");
  d.field("Green", &GameGUI::Green, "flash colour of a banked drift and a new score");
  d.field("Red", &GameGUI::Red, "flash colour of a penalty and of the last seconds");
  d.field("CounterDelay", &GameGUI::CounterDelay, "s before the start lights show (1)");
  d.field("CounterLength", &GameGUI::CounterLength, "s from the lights to the start (3)");
  d.field("CounterLinger", &GameGUI::CounterLinger, "s the lights stay into the run (2)");
  d.method("Finish", &GameGUI::Finish);
  d.method("Win", &GameGUI::Win);
  d.method("SetQuality", &GameGUI::SetQuality);
  d.method("ButtonPause", &GameGUI::ButtonPause);
  d.method("Resume", &GameGUI::Resume);
  d.method("ButtonRestart", &GameGUI::ButtonRestart);
  d.method("ButtonToMainMenu", &GameGUI::ButtonToMainMenu);
  d.method("ButtonChangeCamera", &GameGUI::ButtonChangeCamera);
}

// --- Challenge_Level ---------------------------------------------------------------------------

std::string Challenge_Level::TimeText(engine::TimeSpan t) {
  // The countdown's last step usually overshoots zero, and a negative time would break the digits.
  if (t.ticks < 0) t.ticks = 0;
  // "mm:ss:cc", every frame of a race: digits by hand cost a tenth of a formatted print.
  std::string out;
  out.reserve(8);
  auto twoDigits = [&out](int v) {
    // The digit arithmetic below holds only for 0 to 99; other values are printed in full.
    if (v < 0 || v > 99) {
      out += std::to_string(v);
      return;
    }
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
  };
  twoDigits(t.Minutes());
  out += ':';
  twoDigits(t.Seconds());
  out += ':';
  twoDigits(t.Milliseconds() / 10);
  return out;
}

void Challenge_Level::ShowTime() { SetText(TimeTxt, TimeText(TimeLeft)); }

void Challenge_Level::Start() {
  if (!Instance) Instance = Ref<Challenge_Level>(this);
  if (RaceEnvironment::isRace) {
    // A race limit of 150 s becomes 2 min 30 s. In free practice the component's own fields stand.
    Minutes = RaceEnvironment::TimeSeconds / 60;
    Seconds = RaceEnvironment::TimeSeconds - 60 * Minutes;
  }
  TimeLeft = engine::TimeSpan::Make(0, 0, Minutes, Seconds);
  // Done before the test for a zero time, so a lap race without a time limit still gets its lap
  // counter.
  if (RaceEnvironment::Laps > 0 && !LapCounter::Instance)
    if (engine::GameObject* finish = engine::Find("Finish"))
      if (LapCounter* lc = finish->GetComponent<LapCounter>()) lc->SetEnabled(true);
  // No time set means no limit: the panel is hidden and the component removes itself, so no
  // countdown can end the run.
  if (TimeLeft.ticks <= 0) {
    if (GameGUI* hud = GameGUI::Instance.get()) ShowParent(hud->TimeLeft, false);
    engine::Destroy(this);
    return;
  }
  StartRoutine(Countdown());
}

engine::Routine Challenge_Level::Countdown() {
  // The label belongs to the HUD, which may awake later than this component starts.
  co_await WaitUntil([] { return static_cast<bool>(GameGUI::Instance); });
  GameGUI* hud = GameGUI::Instance.get();
  TimeTxt = hud->TimeLeft;
  ShowParent(TimeTxt, true);
  ShowTime();
  co_await WaitUntil([] { return RaceEnvironment::isStart; });
  co_await NextFrame();
  while (true) {
    ShowTime();
    TimeLeft.ticks -= static_cast<int64_t>(static_cast<double>(engine::Time::deltaTime) * engine::TimeSpan::kTicksPerSecond);
    // StartBlip keeps the warning to a single start, although this test stays true for the last
    // five seconds.
    if (!StartBlip && TimeLeft.ticks <= 5 * engine::TimeSpan::kTicksPerSecond)
      if (GameGUI* h = GameGUI::Instance.get()) h->StartRoutine(Warning());
    // Only a race with a target and no laps ends early on points. The banked total is compared, so
    // a drift in progress counts only once its window has closed.
    if (RaceEnvironment::isRace && RaceEnvironment::Laps == 0 && RaceEnvironment::Score > 0) {
      Drift_Score* ds = Drift_Score::Instance.get();
      if (ds && ds->Overall_Score >= RaceEnvironment::Score) {
        if (GameGUI* h = GameGUI::Instance.get()) h->Finish();
        co_return;
      }
    }
    // Running out of time does not call Finish() here: Warning() is still running on the HUD and
    // does so after the last sound.
    if (TimeLeft.ticks <= 0) break;
    co_await NextFrame();
  }
}

engine::Routine Challenge_Level::Warning() {
  StartBlip = true;
  GameGUI* hud = GameGUI::Instance.get();
  if (TimeTxt && hud) TimeTxt->color = hud->Red;
  int beep = 5;
  // Runs on the HUD, so the finish stops it with the HUD's other routines.
  while (TimeLeft.ticks > 0) {
    // `beep` is the next whole second to announce. It sounds as the time drops below 5, 4, 3, 2
    // and 1, and once more at zero after the loop.
    if (TimeLeft.TotalSeconds() < beep) {
      --beep;
      if (GameGUI* h = GameGUI::Instance.get()) PlayFirst(h->EndBlip);
    }
    co_await NextFrame();
  }
  SetText(TimeTxt, "00:00:00");
  float wait = 0;
  if (GameGUI* h = GameGUI::Instance.get()) {
    PlayFirst(h->EndBlip);
    // Finish() waits for the length of the last sound, so the results do not cut in on it. Without
    // a sound player the wait is 0.
    if (SoundPlayer* s = h->EndBlip.get()) wait = s->ClipLength();
  }
  co_await WaitForSeconds(wait);
  if (GameGUI* h = GameGUI::Instance.get()) h->Finish();
}

void Challenge_Level::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void Challenge_Level::describe(Describer<Challenge_Level>& d) {
  d.field("TimeTxt", &Challenge_Level::TimeTxt, "text of the time left (the HUD's, bound at start)");
  d.field("Minutes", &Challenge_Level::Minutes, "min of free practice; computed in a race");
  d.field("Seconds", &Challenge_Level::Seconds, "s of free practice; computed in a race");
}

// --- Level_Manager -----------------------------------------------------------------------------

void Level_Manager::Awake() {
  // The newest manager wins. The old one's object is destroyed at once, before Instance is set, so
  // its OnDestroy() cannot clear the new reference.
  if (Level_Manager* old = Instance.get(); old && old != this) engine::DestroyImmediate(old->gameObject());
  Instance = Ref<Level_Manager>(this);
}

void Level_Manager::Start() { StartRoutine(Lights()); }

engine::Routine Level_Manager::Lights() {
  if (RaceEnvironment::isRace) {
    co_await WaitUntil([] { return RaceEnvironment::isLoaded; });
    // Another manager may have taken over during the wait; only the current one may set the
    // lights.
    if (Instance.get() != this) co_return;
  }
  // SetLowBeam() is ignored without a controller, so setting the lights any earlier would be lost.
  co_await WaitUntil([] { return RaceCarLink::Current().HasCar(); });
  if (Lights_State == 1) RaceCarLink::Current().SetLowBeam(true);
  if (Lights_State == 0) RaceCarLink::Current().SetLowBeam(false);
}

void Level_Manager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void Level_Manager::describe(Describer<Level_Manager>& d) {
  d.field("Lights_State", &Level_Manager::Lights_State, "1 low beams on, 0 off, other: leave");
}

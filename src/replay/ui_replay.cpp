/*
 * Runs the replay controls screen: play, pause, seek, frame step, speed and record mode.
 * Time::timeScale is the shared state: zero means paused, and above zero the ghost moves and the
 * slider follows it. Play and Pause are the two transitions that the other controls go through,
 * and both stop this screen's routines, so at most one of the pause watcher and the fade is
 * running. When a playback stops, the camera orbits the car and the screen then pauses. RecButton
 * only handles the look of the record button and its blinking.
 */
#include "replay/ui_replay.h"

#include <algorithm>
#include <cstdio>

#include "environment/game_environment.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "race/game_gui.h"
#include "replay/race_recorder.h"
#include "replay/replay_camera.h"

using engine::Ref;
using engine::Time;

namespace {
RaceRecorder* Recorder() { return RaceRecorder::instance.get(); }

// %g drops trailing zeros, so 0.25 gives "0.25x" and 1 gives "1x".
std::string SpeedText(float s) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%gx", static_cast<double>(s));
  return buf;
}
}  // namespace

// --- UIReplay -----------------------------------------------------------------------------------

void UIReplay::Start() {
  Instance = Ref<UIReplay>(this);
  RaceRecorder::OnPlayStop.Add(this, &UIReplay::PlayStop);
  // Runs the preset index through the clamp and writes the label, before the watcher starts
  // comparing the clock with Speed().
  SetSpeed(SpeedIdx);
  StartRoutine(PauseWatcher());
}

void UIReplay::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  RaceRecorder::OnPlayStop.RemoveOwner(this);
  GameEnvironment::OnCursorSwitch.Invoke(true);
}

engine::Routine UIReplay::PauseWatcher() {
  GameEnvironment::OnCursorSwitch.Invoke(true);
  // After a race the results screen has stopped the clock, so the controls open paused; a
  // watched run opens playing until the player pauses (or the pause menu stops the clock).
  while (Time::timeScale == Speed()) co_await engine::NextFrame();
  Pause();
}

void UIReplay::Play() {
  // Ends the pause watcher, which would otherwise react to later clock changes, and any earlier
  // fade, so the one started below runs alone.
  StopAllRoutines();
  Show(PauseBtn, true);
  Show(PlayBtn, false);
  RaceEnvironment::isStart = true;
  GameGUI::Pause = false;
  Time::timeScale = Speed();
  engine::AudioListener::volume = 0.5f;
  playing_ = true;
  if (RaceRecorder* r = Recorder()) {
    // The next playback starts from the recorder's current sample, so at the end it has to be
    // rewound before PlayRec.
    if (r->AtEnd()) {
      // Played out: play starts the replay again from the top.
      r->VideoPos(0);
      ReplayCamera::Reset();
    }
    r->PlayRec();
  }
  StartRoutine(AutoHide());
}

void UIReplay::Pause() {
  Show(PauseBtn, false);
  Show(PlayBtn, true);
  GameGUI::Pause = true;
  Time::timeScale = 0;
  engine::AudioListener::volume = 0;
  playing_ = false;
  // Covers a pause that did not come from Record, which clears the flag before calling here. The
  // panel must come back and the button must stop blinking.
  if (Recording) {
    Recording = false;
    Show(Panel, true);
    if (RecButton* b = RecBtn.get()) b->StopRec();
  }
  SetAlpha(1);
  // Comes last, as the pause watcher calls Pause from inside its own routine. It also ends the
  // fade, so the controls stay at the full opacity just set.
  StopAllRoutines();
}

void UIReplay::PlayPause() {
  // The clock decides, not playing_, so a run that opened already playing is paused by the first
  // press.
  if (Time::timeScale > 0)
    Pause();
  else
    Play();
}

void UIReplay::Record() {
  Recording = !Recording;
  if (Recording) {
    Show(Panel, false);
    Play();
  } else {
    Show(Panel, true);
    Pause();
  }
}

void UIReplay::VideoPos() {
  // Only while paused: while playing the slider is being moved by the progress itself.
  if (Time::timeScale > 0) return;
  RaceRecorder* r = Recorder();
  engine::Slider* s = Video.get();
  if (!r || !s) return;
  const int n = r->SampleCount();
  if (n < 3) return;  // no range between the first and the last sample
  // The target stays off the first and last samples: with 200 samples, 0.5 gives 100, 0 gives 1
  // and 1 gives 198. Fewer than 3 samples would put the clamp's upper bound below its lower one.
  const int idx = std::clamp(static_cast<int>(s->value() * static_cast<float>(n)), 1, n - 2);
  r->VideoPos(idx);
  ReplayCamera::Reset();
}

void UIReplay::Step(float seconds) {
  if (Time::timeScale > 0) return;  // a frame step is a paused replay's tool
  RaceRecorder* r = Recorder();
  if (!r) return;
  r->StepPlayback(seconds);
  ReplayCamera::Reset();
  // Set without notifying, because a handler bound to VideoPos would seek to a whole sample and
  // lose the fine step.
  if (engine::Slider* s = Video.get()) s->SetValueWithoutNotify(r->VideoProgress());
}

void UIReplay::StepFrame() { Step(kFrameStep); }
void UIReplay::StepBack() { Step(-kFrameStep); }

void UIReplay::SetSpeed(int idx) {
  SpeedIdx = std::clamp(idx, 0, kSpeedCount - 1);
  SetText(SpeedTxt, SpeedText(Speed()));
  // While paused only the index and label change; writing the clock here would set the replay
  // running. Play applies the chosen speed later.
  if (playing_) Time::timeScale = Speed();
}

void UIReplay::SpeedUp() { SetSpeed(SpeedIdx + 1); }
void UIReplay::SpeedDown() { SetSpeed(SpeedIdx - 1); }

void UIReplay::Exit() {
  if (GameGUI* hud = GameGUI::Instance.get()) {
    hud->ButtonToMainMenu();
    return;
  }
  // Pause leaves the clock at 0, so it is set going again before the menu loads.
  Time::timeScale = 1;
  RaceEnvironment::Reset();
  GameEnvironment::LoadLevel(GameEnvironment::MainMenuScene(), "", nullptr);
}

void UIReplay::PlayStop() {
  // The screen may be gone before the 5 s orbit ends, so the callback holds a Ref and checks it
  // rather than keeping `this`.
  Ref<UIReplay> self(this);
  ReplayCamera::StartOrbit(5, [self] {
    if (UIReplay* u = self.get()) u->Pause();
  });
}

void UIReplay::SetAlpha(float a) {
  if (engine::CanvasGroup* g = Group.get()) g->SetAlpha(a);
}

// Loops until Play or Pause stops this screen's routines. Held keys, buttons and touches count as
// use in every frame, so the delay starts on release.
engine::Routine UIReplay::AutoHide() {
  float t = 0;
  while (true) {
    co_await engine::NextFrame();
    // Real time, so the controls fade alike at every replay speed.
    t += Time::unscaledDeltaTime;
    const bool touched = engine::Input::anyKey() || engine::Input::GetMouseButton(0) ||
                         engine::Input::GetMouseButton(1) || engine::Input::GetMouseButton(2) ||
                         engine::Input::touchCount() > 0;
    if (touched) {
      t = 0;
      SetAlpha(1);
    } else if (t > HideDelay) {
      // With a delay of 3 s and a fade of 1 s, 3.5 s without input gives an opacity of 0.5, and
      // from 4 s on it is held at 0.
      SetAlpha(std::max(0.f, 1.f - (t - HideDelay) / FadeLength));
    }
  }
}

void UIReplay::Update() {
  // While paused the slider belongs to the player, and moving it here would fight the drag.
  if (Time::timeScale <= 0) return;
  RaceRecorder* r = Recorder();
  if (engine::Slider* s = Video.get(); s && r && r->SampleCount() >= 3) s->SetValueWithoutNotify(r->VideoProgress());
}

void UIReplay::describe(engine::Describer<UIReplay>& d) {
  d.field("Panel", &UIReplay::Panel, "the controls, hidden in record mode");
  d.field("PlayBtn", &UIReplay::PlayBtn, "shown while paused");
  d.field("PauseBtn", &UIReplay::PauseBtn, "shown while playing");
  d.field("RecBtn", &UIReplay::RecBtn, "record indicator");
  d.field("Video", &UIReplay::Video, "slider: replay position 0..1");
  d.field("SpeedTxt", &UIReplay::SpeedTxt, "text: replay speed");
  d.field("Group", &UIReplay::Group, "canvas group: the screen's opacity");
  d.field("Recording", &UIReplay::Recording, "record mode is on");
  d.field("SpeedIdx", &UIReplay::SpeedIdx, "speed index: 0.25x, 0.5x, 1x, 2x, 4x (2)");
  d.field("HideDelay", &UIReplay::HideDelay, "s of playing before the controls fade (3)");
  d.field("FadeLength", &UIReplay::FadeLength, "s the fade takes (1)");
  // The registered methods take no arguments; Step and SetSpeed are reached through the wrappers
  // that fix theirs.
  d.method("Play", &UIReplay::Play);
  d.method("Pause", &UIReplay::Pause);
  d.method("PlayPause", &UIReplay::PlayPause);
  d.method("Record", &UIReplay::Record);
  d.method("VideoPos", &UIReplay::VideoPos);
  d.method("Exit", &UIReplay::Exit);
  d.method("SpeedUp", &UIReplay::SpeedUp);
  d.method("SpeedDown", &UIReplay::SpeedDown);
  d.method("StepFrame", &UIReplay::StepFrame);
  d.method("StepBack", &UIReplay::StepBack);
}

// --- RecButton ------------------------------------------------------------------------------------

void RecButton::Start() {
  const engine::RuntimePlatform p = engine::GetRuntimePlatform();
  if (p != engine::RuntimePlatform::IPhonePlayer && p != engine::RuntimePlatform::WindowsEditor) {
    // Removes this component only, not its object. Returning at once keeps the run-time handler
    // from being added.
    engine::Destroy(this);  // the button stays and still toggles record mode
    return;
  }
  if (!btn) btn = Ref<engine::Button>(GetComponent<engine::Button>());
  StopRec();
}

// One click handler alternates between StartRec and StopRec. Keeping its subscription in handler_
// lets the next swap take off exactly that one.
void RecButton::SetHandler(void (RecButton::*handler)()) {
  engine::Button* b = btn.get();
  if (!b) return;
  // Only the run-time handler changes; the bindings made in the template stay.
  b->onClick.RemoveListener(handler_);
  handler_ = b->onClick.AddListener(this, [this, handler] { (this->*handler)(); });
}

void RecButton::StopRec() {
  if (engine::Image* ico = RecIco.get()) {
    ico->color = PauseColor;
    // A blink may have been stopped in its dark half, so the icon is switched on again.
    ico->SetEnabled(true);
  }
  SetHandler(&RecButton::StartRec);
  if (blink_) StopRoutine(blink_);
  blink_ = {};
}

void RecButton::StartRec() {
  if (engine::Image* ico = RecIco.get()) ico->color = RecordColor;
  SetHandler(&RecButton::StopRec);
  // A blink still running would switch the same icon out of step with the new one.
  if (blink_) StopRoutine(blink_);
  blink_ = StartRoutine(Blink());
}

engine::Routine RecButton::Blink() {
  bool on = true;
  while (true) {
    if (engine::Image* ico = RecIco.get()) ico->SetEnabled(on);
    // Real time keeps the blink at half a second on and half a second off, whatever the replay
    // speed.
    co_await engine::WaitForSecondsRealtime(0.5f);
    on = !on;
  }
}

void RecButton::describe(engine::Describer<RecButton>& d) {
  d.field("RecIco", &RecButton::RecIco, "the indicator icon");
  d.field("PauseColor", &RecButton::PauseColor, "icon colour while idle");
  d.field("RecordColor", &RecButton::RecordColor, "icon colour while recording");
  d.field("btn", &RecButton::btn, "the button on the same object");
}

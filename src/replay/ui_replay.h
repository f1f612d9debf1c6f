// The replay controls: play and pause, the position slider, the replay speed and a frame step,
// a record mode that hides the controls for filming, and the exit to the main menu. The
// controls fade out while the replay plays and come back at any touch, key or click.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/event.h"

namespace engine {
template <class T>
class Describer;
class Slider;
class Text;
class Image;
class Button;
class CanvasGroup;
}  // namespace engine

class RecButton;

class UIReplay : public engine::Component {
 public:
  static inline engine::Ref<UIReplay> Instance;
  // Replay speeds the speed buttons step through.
  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1.f, 2.f, 4.f};
  static constexpr int kSpeedCount = 5;
  static constexpr float kFrameStep = 1.f / 60.f;  // s of record time per frame step

  engine::Ref<engine::GameObject> Panel;              // the controls (hidden in record mode)
  engine::Ref<engine::GameObject> PlayBtn, PauseBtn;  // exactly one shows
  engine::Ref<RecButton> RecBtn;                      // record indicator (some platforms only)
  engine::Ref<engine::Slider> Video;                  // replay position, 0..1
  engine::Ref<engine::Text> SpeedTxt;                 // "1x" and so on
  engine::Ref<engine::CanvasGroup> Group;             // the screen's opacity
  bool Recording = false;                             // record mode is on
  int SpeedIdx = 2;                                   // index in kSpeeds (1x)
  float HideDelay = 3;                                // s of playing before the controls fade
  float FadeLength = 1;                               // s the fade takes

  float Speed() const { return kSpeeds[SpeedIdx]; }

  void Play();
  void Pause();
  void Record();
  void VideoPos();
  void Exit();
  void PlayStop();
  void SpeedUp();
  void SpeedDown();
  void StepFrame();
  void StepBack();
  void PlayPause();  // one key for both

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UIReplay>& d);

 private:
  engine::Routine PauseWatcher();
  engine::Routine AutoHide();
  void SetSpeed(int idx);
  void SetAlpha(float a);
  void Step(float seconds);
  bool playing_ = false;
};

// The record indicator: a blinking red icon while record mode runs. It works on the phones that
// film the screen themselves; elsewhere it removes itself and the button only toggles record mode.
class RecButton : public engine::Component {
 public:
  engine::Ref<engine::Image> RecIco;
  engine::Color PauseColor{0, 0.5f, 0, 0.5f};   // idle
  engine::Color RecordColor{0.5f, 0, 0, 0.5f};  // recording
  engine::Ref<engine::Button> btn;

  void StopRec();
  void StartRec();

  void Start() override;
  static void describe(engine::Describer<RecButton>& d);

 private:
  engine::Routine Blink();
  void SetHandler(void (RecButton::*handler)());
  engine::Subscription handler_;
  engine::RoutineId blink_;
};

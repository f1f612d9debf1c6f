// Quality around scene changes and the camera effects: LiveTune re-applies the frame-rate (and
// on phones the resolution) choice after every scene load, Visuals switches and remembers the
// vignette and motion-blur effects, Vig_tog switches the vignette from two buttons, FPSCounter
// is the frame-rate overlay for testing (--fps) and Reflection_Manager marks reflection set-ups.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class Scene;
class CameraMotionBlur;
class VignetteAndChromaticAberration;
enum class LoadSceneMode;
}  // namespace engine

class LiveTune : public engine::Component {
 public:
  static inline engine::Ref<LiveTune> Instance;  // the first one created; only it acts

  // What a load of `sceneName` with `buildIndex` applies (the scene-loaded handler).
  static void Apply(const std::string& sceneName, int buildIndex);

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<LiveTune>& d);

 private:
  engine::Subscription sceneLoaded_;
};

class Visuals : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Main_Camera;  // the camera carrying the effects; the main camera when unset
  int Viginette_Effect = 0;   // 1 on (stored under "Viginette_Effect")
  int MotionBlur_Effect = 0;  // 1 on (stored under "MotionBlur_Effect")
  engine::Ref<engine::CameraMotionBlur> am;
  engine::Ref<engine::VignetteAndChromaticAberration> va;

  void Viginette_Effect_State();
  void MotionBlur_Effect_State();
  void Change_Visuals_Viginette();
  void Change_Visuals_MotionBlur();

  void Start() override;
  static void describe(engine::Describer<Visuals>& d);
};

class Vig_tog : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Camera;  // carries the vignette effect
  void On();
  void Off();
  static void describe(engine::Describer<Vig_tog>& d);

 private:
  void Set(bool on);
};

class FPSCounter : public engine::Component {
 public:
  float frequency = 0.5f;  // s of game time between samples
  bool Show = true;        // false: the component removes itself when it starts
  int TargetFPS = 30;      // data only
  int FramesPerSec = 0;    // last sample
  float fps = 0;           // last sample
  float sum_fps = 0;       // sum of samples
  float max_fps = 0;       // largest sample
  float min_fps = 999;     // smallest sample
  float counter = 0;       // number of samples
  int buttonHeight = 40;   // data only
  int mainWindowWidth = 0, mainWindowFullWidth = 0;  // data only: screen width - 90 and screen width
  engine::Ref<engine::Text> Label;  // where the line shows; made on a canvas of its own when unset
  float StartDelay = 2;    // s of real time before the first sample

  // "fps2: 58,  average fps:  59.1 min fps:  55 max fps: 61"
  std::string Line() const;
  // Counts one sample of `frames` frames over `realSeconds` of real time.
  void AddSample(int frames, double realSeconds);

  void Awake() override;
  void Start() override;
  void Update() override;
  static void describe(engine::Describer<FPSCounter>& d);

 private:
  engine::Routine Sampling();
  void MakeLabel();
};

// Marks the objects a reflection set-up belongs to; no behaviour of its own.
class Reflection_Manager : public engine::Component {
 public:
  static void describe(engine::Describer<Reflection_Manager>& d);
};

// An object kept across scene loads carrying an FPSCounter (the --fps overlay).
engine::GameObject* CreateFpsOverlay();

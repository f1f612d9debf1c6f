/*
 * Applies frame-rate and quality choices after scene loads, switches camera effects and measures
 * the frame rate. LiveTune's Start subscribes to the scene-loaded event, whose handler passes the
 * scene's name and build index to Apply. Visuals finds its effects, reads the stored choices and
 * applies them; its Change methods flip a value, store it and apply it again. FPSCounter runs a
 * sampling routine that feeds AddSample, while Update writes the running totals to the label
 * through Line.
 */
#include "settings/quality.h"

#include <cmath>
#include <cstdio>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/camera_effects.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

using engine::Describer;
using engine::Ref;

namespace {
constexpr int kMainMenuBuildIndex = 1;
constexpr int kMenuFrameRate = 30;  // the garage needs no more, and phones stay cool in it

bool IsEditor(engine::RuntimePlatform p) {
  return p == engine::RuntimePlatform::OSXEditor || p == engine::RuntimePlatform::WindowsEditor ||
         p == engine::RuntimePlatform::LinuxEditor;
}
}  // namespace

// --- LiveTune ----------------------------------------------------------------------------------

void LiveTune::Apply(const std::string& sceneName, int buildIndex) {
  if (sceneName == "Empty") return;  // the pass between two scenes
  engine::Screen& screen = engine::GetScreen();
  // The main menu gets its fixed rate on each platform, and the return keeps the player's own
  // choice from overriding it there.
  if (buildIndex == kMainMenuBuildIndex) {
    screen.SetTargetFrameRate(kMenuFrameRate);
    return;
  }
  const engine::RuntimePlatform platform = engine::GetRuntimePlatform();
  if (engine::IsMobilePlatform(platform) || platform == engine::RuntimePlatform::Switch) {
    GameEnvironment::SetQuality();
    return;
  }
  // A desktop window keeps the resolution the player chose; halving it belongs to phones.
  screen.SetTargetFrameRate(GameEnvironment::FPSHi() ? 60 : 30);
}

void LiveTune::Start() {
  // A later LiveTune also subscribes, but its handler does nothing while Instance points to
  // another. Loads that finished before this Start are not handled.
  if (!Instance) Instance = Ref<LiveTune>(this);
  sceneLoaded_ = engine::SceneManager::sceneLoaded().Add(this, [this](engine::Scene& s, engine::LoadSceneMode) {
    if (Instance.get() == this) Apply(s.name(), s.buildIndex());
  });
}

void LiveTune::OnDestroy() {
  // The handler captures this, so it must be gone before the object is.
  engine::SceneManager::sceneLoaded().Remove(sceneLoaded_);
  // The check keeps a duplicate's destruction from clearing the reference to the acting one.
  if (Instance.get() == this) Instance.reset();
}

void LiveTune::describe(Describer<LiveTune>&) {}

// --- Visuals -----------------------------------------------------------------------------------

void Visuals::Start() {
  // In the editor the component goes before it reads or applies anything, so the effects stay as
  // the scene has them.
  if (IsEditor(engine::GetRuntimePlatform())) {
    engine::Destroy(this);
    return;
  }
  engine::GameObject* cam = Main_Camera.get();
  if (!cam)
    if (engine::Camera* c = engine::Camera::main()) cam = c->gameObject();
  // Without a set camera or a main camera, the effects are looked for on this object. Either
  // effect may be missing, and its state method then changes nothing.
  if (!cam) cam = gameObject();
  Main_Camera = Ref<engine::GameObject>(cam);
  am = Ref<engine::CameraMotionBlur>(cam->GetComponent<engine::CameraMotionBlur>());
  va = Ref<engine::VignetteAndChromaticAberration>(cam->GetComponent<engine::VignetteAndChromaticAberration>());
  // The stored values must be read before the state calls, because Viginette_Effect_State writes
  // its field back to the preferences and would otherwise overwrite the player's choice with 0.
  Viginette_Effect = MyPlayerPrefs::GetInt(PrefKeys::Viginette_Effect, 0);
  MotionBlur_Effect = MyPlayerPrefs::GetInt(PrefKeys::MotionBlur_Effect, 0);
  Viginette_Effect_State();
  MotionBlur_Effect_State();
}

void Visuals::Viginette_Effect_State() {
  engine::VignetteAndChromaticAberration* v = va.get();
  if (!v) return;
  MyPlayerPrefs::SetInt(PrefKeys::Viginette_Effect, Viginette_Effect);
  v->SetEnabled(Viginette_Effect == 1);
}

// Unlike the vignette's counterpart this only applies the value; Change_Visuals_MotionBlur stores
// it.
void Visuals::MotionBlur_Effect_State() {
  if (engine::CameraMotionBlur* m = am.get()) m->SetEnabled(MotionBlur_Effect == 1);
}

// Flips between 0 and 1; another stored value, such as 2, stays as it is and counts as off. The
// choice is stored here as well, since the state method returns before storing when the camera has
// no vignette.
void Visuals::Change_Visuals_Viginette() {
  if (Viginette_Effect == 0) {
    Viginette_Effect = 1;
    engine::Log::Info("Vig_On");
  } else if (Viginette_Effect == 1) {
    Viginette_Effect = 0;
    engine::Log::Info("Vig_Off");
  }
  MyPlayerPrefs::SetInt(PrefKeys::Viginette_Effect, Viginette_Effect);
  Viginette_Effect_State();
}

void Visuals::Change_Visuals_MotionBlur() {
  if (MotionBlur_Effect == 0)
    MotionBlur_Effect = 1;
  else if (MotionBlur_Effect == 1)
    MotionBlur_Effect = 0;
  MyPlayerPrefs::SetInt(PrefKeys::MotionBlur_Effect, MotionBlur_Effect);
  MotionBlur_Effect_State();
}

void Visuals::describe(Describer<Visuals>& d) {
  d.field("Main_Camera", &Visuals::Main_Camera, "camera object with the effects; the main camera when unset");
  d.method("Change_Visuals_Viginette", &Visuals::Change_Visuals_Viginette);
  d.method("Change_Visuals_MotionBlur", &Visuals::Change_Visuals_MotionBlur);
}

// --- Vig_tog -----------------------------------------------------------------------------------

void Vig_tog::Set(bool on) {
  // Switches the effect alone and leaves the stored choice untouched, so a Visuals that starts
  // later applies the stored one again.
  if (engine::GameObject* cam = Camera.get())
    if (auto* v = cam->GetComponent<engine::VignetteAndChromaticAberration>()) v->SetEnabled(on);
}
void Vig_tog::On() { Set(true); }
void Vig_tog::Off() { Set(false); }

void Vig_tog::describe(Describer<Vig_tog>& d) {
  d.field("Camera", &Vig_tog::Camera, "object carrying the vignette effect");
  d.method("On", &Vig_tog::On).method("Off", &Vig_tog::Off);
}

// --- FPSCounter --------------------------------------------------------------------------------

void FPSCounter::Awake() {
  const int w = engine::GetScreen().currentResolution().width;
  mainWindowWidth = w - 90;
  mainWindowFullWidth = w;
}

void FPSCounter::Start() {
  // Leaving here means that neither the label nor the sampling routine is ever made.
  if (!Show) {
    engine::Destroy(this);
    return;
  }
  if (!Label) MakeLabel();
  StartRoutine(Sampling());
}

void FPSCounter::MakeLabel() {
  // Font size 30 in a 1000 x 50 box, 15 from the left and 50 up from the bottom edge of a
  // 1920 x 1080 layout, over everything else.
  engine::GameObject* root = engine::GameObject::CreateUI("FPSCounterCanvas", &transform());
  root->AddComponent<engine::Canvas>()->sortingOrder = 1000;
  engine::RectTransform* rr = root->rectTransform();
  // Anchors at opposite corners with no extra size stretch the root over its whole parent.
  rr->anchorMin = {0, 0};
  rr->anchorMax = {1, 1};
  rr->sizeDelta = {0, 0};
  engine::GameObject* go = engine::GameObject::CreateUI("Line", &root->transform());
  engine::RectTransform* r = go->rectTransform();
  // Anchor and pivot share the lower left corner, so the box spans 15 to 1015 across and 0 to 50
  // up.
  r->anchorMin = r->anchorMax = {0, 0};
  r->pivot = {0, 0};
  r->anchoredPosition = {15, 0};
  r->sizeDelta = {1000, 50};
  engine::Text* t = go->AddComponent<engine::Text>();
  t->fontSize = 30;
  t->alignment = engine::TextAnchor::MiddleLeft;
  t->color = {1, 1, 1, 1};
  // The label must not catch clicks meant for the controls beneath it.
  t->raycastTarget = false;
  Label = Ref<engine::Text>(t);
}

// The first wait runs on real time, the later ones on game time, so no sample completes while the
// game clock stands still. The rate still divides by real time: at half speed a 0.5 s wait lasts
// about 1 s, and 60 frames in it count as 60.
engine::Routine FPSCounter::Sampling() {
  co_await engine::WaitForSecondsRealtime(StartDelay);
  while (true) {
    const int frames = engine::Time::frameCount;
    const double real = engine::Time::realtimeSinceStartup;
    co_await engine::WaitForSeconds(frequency);
    AddSample(engine::Time::frameCount - frames, engine::Time::realtimeSinceStartup - real);
  }
}

void FPSCounter::AddSample(int frames, double realSeconds) {
  // An interval of zero would divide by zero, so such a sample is dropped and the totals stay
  // unchanged.
  if (realSeconds <= 0) return;
  // 30 frames in 0.52 s are 57.7 per second, which rounds to 58. As min_fps starts at 999 and
  // max_fps at 0, a first sample of 58 sets both.
  const float sample = static_cast<float>(std::lround(frames / realSeconds));
  FramesPerSec = static_cast<int>(sample);
  fps = sample;
  counter += 1;
  sum_fps += sample;
  if (sample > max_fps) max_fps = sample;
  if (sample < min_fps) min_fps = sample;
}

std::string FPSCounter::Line() const {
  // The average is over the samples taken; none yet reads as 0.
  const float average = counter > 0 ? sum_fps / counter : 0.f;
  char buf[160];
  // After samples of 58 and 61 the sum is 119 over 2, so the average reads 59.5. Before the first
  // sample the line shows min 999 and max 0.
  std::snprintf(buf, sizeof buf, "fps2: %d,  average fps:  %.1f min fps:  %g max fps: %g", FramesPerSec,
                static_cast<double>(average), static_cast<double>(min_fps), static_cast<double>(max_fps));
  return buf;
}

void FPSCounter::Update() {
  if (engine::Text* t = Label.get()) t->text = Line();
}

void FPSCounter::describe(Describer<FPSCounter>& d) {
  d.field("frequency", &FPSCounter::frequency, "s of game time between samples (0.5)");
  d.field("Show", &FPSCounter::Show, "false: removed when it starts (true)");
  d.field("TargetFPS", &FPSCounter::TargetFPS, "data only (30)");
  d.field("buttonHeight", &FPSCounter::buttonHeight, "data only (40)");
  d.field("Label", &FPSCounter::Label, "text of the line; made on its own canvas when unset");
  d.field("StartDelay", &FPSCounter::StartDelay, "s of real time before the first sample (2)");
}

void Reflection_Manager::describe(Describer<Reflection_Manager>&) {}

engine::GameObject* CreateFpsOverlay() {
  engine::GameObject* go = engine::GameObject::Create("FPSCounter");
  // The label's canvas is created as a child of this object, so it survives scene loads along with
  // the counter.
  engine::DontDestroyOnLoad(go);
  go->AddComponent<FPSCounter>();
  return go;
}

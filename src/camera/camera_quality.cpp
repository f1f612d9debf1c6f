/*
 * Switches camera components by platform and quality preset, and keeps the rendering-path toggles
 * in step with the main camera. BuildSwichCamera applies the preset once in Awake and again
 * whenever GameEnvironment::OnApplyCameraQuality fires. CamRenderType outlives scene changes and
 * looks up the main camera on each call, so it holds no pointer to a camera from an earlier scene.
 */
#include "camera/camera_quality.h"

#include "environment/game_environment.h"
#include "platform/core/objects.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/platform_info.h"
#include "platform/ui/toggle.h"

namespace {
// Empty references are skipped, so a list may name components that no longer exist.
void EnableAll(const std::vector<engine::Ref<engine::Component>>& list, bool on) {
  for (const auto& c : list)
    if (engine::Component* comp = c.get()) comp->SetEnabled(on);
}
}  // namespace

void BuildSwichCamera::Awake() {
  Instance = engine::Ref<BuildSwichCamera>(this);
  const engine::RuntimePlatform p = engine::GetRuntimePlatform();
  // In the editor nothing is removed, no preset is applied and no subscription is made.
  if (p == engine::RuntimePlatform::WindowsEditor) return;
  if (engine::IsMobilePlatform(p)) {
    for (const auto& o : OnMobileOff)
      if (engine::GameObject* go = o.get()) engine::Destroy(go);
    // Mobile platforms stop here too, so later preset events do not reach this object.
    return;
  }
  // Applied directly as well, because the subscription below only covers events from now on.
  ApplyQuality();
  quality_ = GameEnvironment::OnApplyCameraQuality.Add(this, [this] { ApplyQuality(); });
}

void BuildSwichCamera::OnDestroy() {
  GameEnvironment::OnApplyCameraQuality.Remove(quality_);
  // Another object's Awake may have replaced Instance in the meantime, and that one must stay
  // registered.
  if (Instance.get() == this) Instance.reset();
}

void BuildSwichCamera::ApplyQuality() {
  // Brings back what the Low preset had switched off; at Low the same components are switched off
  // again below.
  EnableAll(LowMode, true);
  switch (GameEnvironment::PC_Setting) {
    case PCQSettings::Hi: EnableAll(HiMode, false); break;
    case PCQSettings::Medium: EnableAll(MedMode, false); break;
    case PCQSettings::Low: EnableAll(LowMode, false); break;
    case PCQSettings::SwitchMedium: EnableAll(SwitchMed, false); break;
    case PCQSettings::Ultra: break;
  }
}

void BuildSwichCamera::describe(engine::Describer<BuildSwichCamera>& d) {
  d.field("OnMobileOff", &BuildSwichCamera::OnMobileOff, "objects removed on phones and tablets");
  d.field("HiMode", &BuildSwichCamera::HiMode, "components off at the Hi preset");
  d.field("MedMode", &BuildSwichCamera::MedMode, "components off at the Medium preset");
  d.field("LowMode", &BuildSwichCamera::LowMode, "components enabled first; off at the Low preset");
  d.field("SwitchMed", &BuildSwichCamera::SwitchMed, "components off at the SwitchMedium preset");
  d.method("ApplyQuality", &BuildSwichCamera::ApplyQuality);
}

// --- CamRenderType -----------------------------------------------------------------------------

void CamRenderType::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  // A newly loaded scene can bring a main camera with a different path, so the toggles are
  // refreshed after each load.
  loaded_ = engine::SceneManager::sceneLoaded().Add(this, [this](engine::Scene&, engine::LoadSceneMode) { ShowPath(); });
}

void CamRenderType::Start() { ShowPath(); }

void CamRenderType::OnDestroy() { engine::SceneManager::sceneLoaded().Remove(loaded_); }

void CamRenderType::ShowPath() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const bool forward = cam->renderingPath == engine::RenderingPath::Forward;
  engine::Toggle* on = forward ? Forward.get() : Deffered.get();
  // Only mirrors the camera's state, so the toggle's change listeners are not called.
  if (on) on->SetIsOnWithoutNotify(true);
}

// Any value other than 1 selects forward rendering, and without a main camera the call does
// nothing.
void CamRenderType::setPath(int path) {
  if (engine::Camera* cam = engine::Camera::main())
    cam->renderingPath = path == 1 ? engine::RenderingPath::Deferred : engine::RenderingPath::Forward;
}

void CamRenderType::describe(engine::Describer<CamRenderType>& d) {
  d.field("Forward", &CamRenderType::Forward, "toggle of forward rendering");
  d.field("Deffered", &CamRenderType::Deffered, "toggle of deferred rendering");
  d.method("setPath", &CamRenderType::setPath);
}

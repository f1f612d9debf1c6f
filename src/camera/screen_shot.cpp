#include "camera/screen_shot.h"

#include <cmath>

#include "camera/media_share.h"
#include "camera/photo_rig.h"
#include "camera/watermark.h"
#include "cars/car_manager.h"
#include "environment/game_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/render/render_codecs.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/ui/event_system.h"
#include "platform/ui/slider.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "race/sound_player.h"

namespace {
void Show(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void ScreenShot::Start() {
  FillFromHud();
  Show(ExitBtn.get(), false);
  for (auto& o : ShowObj) Show(o.get(), false);
}

void ScreenShot::FillFromHud() {
  GameGUI* hud = GameGUI::Instance.get();
  if (!hud) return;
  if (!CamBtn) CamBtn = hud->ShootCamBtn;
  if (!HideObj.empty()) return;
  for (engine::Transform* ch : hud->transform().children())
    if (ch->gameObject() != CamBtn.get()) HideObj.emplace_back(ch->gameObject());
  // The on-screen driving controls belong to the car-control layer, not the HUD.
  if (RCC* rcc = RCC::Instance.get(); rcc && rcc->CarControlUI) HideObj.push_back(rcc->CarControlUI);
}

void ScreenShot::CameraBtn() {
  if (!CamOn)
    Enter();
  else
    TakePicture();
}

void ScreenShot::Enter() {
  if (HideObj.empty() || !CamBtn) FillFromHud();
  tmScale = engine::Time::timeScale;
  listenerVolume = engine::AudioListener::volume;
  if (pause) {
    engine::Time::timeScale = 0;
    engine::AudioListener::volume = 0;
  }
  CamOn = true;
  Show(ExitBtn.get(), true);
  for (auto& o : ShowObj) Show(o.get(), true);
  wasActive_.clear();
  for (auto& o : HideObj) {
    wasActive_.push_back(o && o->activeSelf());
    Show(o.get(), false);
  }
  // A pad's focus sat on a button that is now hidden (the garage's photo button): it moves to
  // the shutter, and back when photo mode ends.
  if (engine::EventSystem* es = engine::EventSystem::current()) {
    focusBefore_ = es->currentSelectedGameObject();
    engine::GameObject* shutter = CamBtn.get();
    if (focusBefore_ && !focusBefore_->activeInHierarchy() && shutter && shutter->activeInHierarchy())
      es->SetSelectedGameObject(shutter);
  }
  engine::Vec3 at;
  engine::Quat facing;
  if (CarManager* car = CarManager::Instance.get()) {
    at = car->transform().position();
    float yaw = car->transform().eulerAngles().y;
    // The rig starts looking the way the view did (behind the car in a race, the showroom's
    // angle in the garage), so entering photo mode does not jump to another side of the car.
    if (engine::Camera* main = engine::Camera::main()) {
      const engine::Vec3 look = at - main->transform().position();
      if (look.x * look.x + look.z * look.z > 1e-4f) yaw = std::atan2(look.x, look.z) * engine::kRad2Deg;
    }
    facing = engine::Quat::AngleAxis(yaw * engine::kDeg2Rad, engine::Vec3::up());
  }
  if (CamPrefab) {
    engine::GameObject* rig = engine::Instantiate(CamPrefab.get(), at, facing);
    CamCont = rig;
    if (auto* cc = rig->GetComponent<CameraController>(); cc && !cc->m_RollSlider) cc->m_RollSlider = RollSlider;
  } else {
    engine::Log::Warning("Photo mode without a camera rig: CamPrefab is not set");
  }
}

void ScreenShot::TakePicture() {
  MediaShare* share = MediaShare::Instance.get();
  // One picture at a time: a second press while one is taken is ignored.
  if (capturing_ || (share && share->busy())) return;
  if (!share) {
    engine::Log::Error("Picture not taken: no MediaShare in the scene");
    return;
  }
  capturing_ = true;
  Show(CamBtn.get(), false);
  Show(ExitBtn.get(), false);
  for (auto& o : ShowObj) Show(o.get(), false);
  engine::Screen& screen = engine::GetScreen();
  showCursor = screen.cursorVisible();
  screen.SetCursorVisible(false);
  const engine::RuntimePlatform platform = engine::GetRuntimePlatform();
  const bool mac = platform == engine::RuntimePlatform::OSXPlayer;
  const int index = WaterMarkIndex(GameEnvironment::StartRes.width);
  share->WaterMark = mac && WaterMarkSteam ? WaterMarkSteam
                     : index < static_cast<int>(WaterMark.size()) ? WaterMark[static_cast<size_t>(index)]
                                                                  : nullptr;
  if (FotoSound) FotoSound->PlayClip(0, 1);
  SetRes = screen.currentResolution();
  const bool mobile = engine::IsMobilePlatform(platform);
  if (mobile && GameEnvironment::StartRes.width != SetRes.width)
    screen.SetResolution(GameEnvironment::StartRes.width, GameEnvironment::StartRes.height, true);
  share->Share();
  StartRoutine(ButtonsBack());
}

engine::Routine ScreenShot::ButtonsBack() {
  co_await engine::WaitForSecondsRealtime(ButtonDelay);
  capturing_ = false;
  if (!CamOn) co_return;  // left meanwhile: Exit has put things back
  Show(CamBtn.get(), true);
  Show(ExitBtn.get(), true);
  for (auto& o : ShowObj) Show(o.get(), true);
  engine::Screen& screen = engine::GetScreen();
  if (engine::IsMobilePlatform(engine::GetRuntimePlatform()) && GameEnvironment::StartRes.width != SetRes.width)
    screen.SetResolution(SetRes.width, SetRes.height, true);
  screen.SetCursorVisible(showCursor);
}

void ScreenShot::Exit() {
  if (!CamOn) return;
  if (pause) {
    if (tmScale > 0) engine::Time::timeScale = tmScale;
    engine::AudioListener::volume = listenerVolume;
  }
  CamOn = false;
  // The share panel belongs to the picture, not to the screen photo mode returns to.
  if (MediaShare* share = MediaShare::Instance.get()) share->CloseShare();
  if (capturing_) engine::GetScreen().SetCursorVisible(showCursor);
  capturing_ = false;
  Show(CamBtn.get(), true);
  Show(ExitBtn.get(), false);
  for (auto& o : ShowObj) Show(o.get(), false);
  for (size_t i = 0; i < HideObj.size(); ++i)
    if (i >= wasActive_.size() || wasActive_[i]) Show(HideObj[i].get(), true);
  if (engine::EventSystem* es = engine::EventSystem::current()) {
    engine::GameObject* sel = es->currentSelectedGameObject();
    engine::GameObject* before = focusBefore_.get();
    if (before && before->activeInHierarchy() && (!sel || !sel->activeInHierarchy())) es->SetSelectedGameObject(before);
  }
  focusBefore_.reset();
  if (engine::GameObject* rig = CamCont.get()) {
    if (auto* holder = rig->GetComponentInChildren<ScreenShotCamera>()) holder->GiveBack();
    engine::Destroy(rig);
  }
  CamCont.reset();
}

void ScreenShot::LateUpdate() {
  // Escape (or the pad's back button) leaves photo mode as the exit button does; after every
  // Update, so the screen below (the garage's menus, hidden until now) does not take the same
  // press for its own back or quit.
  if (CamOn && engine::Input::GetButtonDown("Cancel")) Exit();
}

void ScreenShot::OnDisable() { Exit(); }

void ScreenShot::describe(engine::Describer<ScreenShot>& d) {
  d.field("CamPrefab", &ScreenShot::CamPrefab, "the photo rig template");
  d.field("CamBtn", &ScreenShot::CamBtn, "shutter button (empty: the HUD's photo button)");
  d.field("ExitBtn", &ScreenShot::ExitBtn, "exit button");
  d.field("HideObj", &ScreenShot::HideObj, "hidden in photo mode (empty: the HUD but the shutter)");
  d.field("ShowObj", &ScreenShot::ShowObj, "shown only in photo mode, not in pictures");
  d.field("RollSlider", &ScreenShot::RollSlider, "the roll slider handed to the rig");
  d.field("WaterMark", &ScreenShot::WaterMark, "watermarks by start-up width: <1000, <1300, <1900, more");
  d.field("WaterMarkSteam", &ScreenShot::WaterMarkSteam, "watermark of the macOS desktop build");
  d.field("FotoSound", &ScreenShot::FotoSound, "shutter sound player");
  d.field("pause", &ScreenShot::pause, "photo mode freezes the game (true)");
  d.field("ButtonDelay", &ScreenShot::ButtonDelay, "s of real time the buttons stay hidden (0.2)");
  d.method("CameraBtn", &ScreenShot::CameraBtn);
  d.method("Exit", &ScreenShot::Exit);
}

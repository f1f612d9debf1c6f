/*
 * Lends the scene's main camera to the photo rig and lets the player aim it by touch or mouse.
 * ScreenShotCamera saves the camera's pose in Awake, switches off what else would move it and
 * hangs it under itself; GiveBack undoes this. In between, CameraController::Update picks one
 * gesture a frame: dragging turns the rig, zooming changes the field of view and rotates the
 * camera itself, and the dolly shifts DollyObj. Each gesture's first frame mainly records a
 * reference, and later frames apply the change since the previous one. Swipe adds a spin that
 * slows down after a quick sideways flick.
 */
#include "camera/photo_rig.h"

#include <algorithm>
#include <cmath>

#include "camera/drift_roll.h"
#include "garage/menu_manager.h"
#include "platform/core/objects.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/system/screen.h"
#include "platform/ui/event_system.h"
#include "platform/ui/slider.h"
#include "platform/vehicle/components/vehicle_camera.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// --- ScreenShotCamera ----------------------------------------------------------------------------

void ScreenShotCamera::Awake() {
  engine::Camera* main = engine::Camera::main();
  if (!main) return;
  engine::GameObject* go = main->gameObject();
  cam = go;
  engine::Transform* p = go->transform().parent();
  par = p ? engine::Ref<engine::GameObject>(p->gameObject()) : engine::Ref<engine::GameObject>();
  // Remembered apart from par, because an empty par alone cannot tell a camera that was a scene
  // root from one whose parent has been destroyed since.
  hadParent_ = p != nullptr;
  pos = go->transform().position();
  rot = go->transform().rotation();
  Fov = main->fieldOfView;
  // The showroom glides its camera between viewpoints every frame; it stands still meanwhile.
  if (Menu_Manager* menu = Menu_Manager::Instance.get()) {
    // Emptying the menu's reference is what stops the glide, so the old value is kept here for
    // GiveBack.
    menuCamera_ = menu->Menu_Camera_Transform;
    menu->Menu_Camera_Transform.reset();
  }
  OnCameraBorrowed.Invoke(true);
  if (engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get(); rc && rc->enabled()) {
    rc->SetEnabled(false);
    hadRaceCamera_ = true;
  }
  // The drift roll would fight the rig over the camera's rotation.
  if (auto* roll = go->GetComponent<Camera_Angle_Script>(); roll && roll->enabled()) {
    roll->SetEnabled(false);
    hadRoll_ = true;
  }
  // The world pose and field of view were saved above and must be read before this point: from
  // here on the camera sits exactly on this object and follows the rig.
  go->transform().SetParent(&transform(), false);
  go->transform().localPosition = Vec3::zero();
  go->transform().localRotation = Quat::identity();
}

void ScreenShotCamera::OnDestroy() { GiveBack(); }

// Runs from ScreenShot::Exit before the rig is destroyed and again from OnDestroy; the flag makes
// the second run do nothing, so a camera already returned is not moved again.
void ScreenShotCamera::GiveBack() {
  if (givenBack_) return;
  givenBack_ = true;
  // Destroying the rig takes its whole subtree down, so the camera is returned first (ScreenShot
  // does); a camera still here now goes down with the rig and is not touched.
  engine::GameObject* go = cam.get();
  engine::GameObject* p = par.get();
  const engine::Scene* scene = go ? go->scene() : nullptr;
  // While its scene is being unloaded the camera goes down with the rig: a camera put back then
  // would outlive the scene it belongs to. So does one whose former parent is gone already.
  const bool unloading = scene && scene->kind() == engine::Scene::Kind::Normal && !scene->isLoaded();
  if (go && !unloading && (p || !hadParent_) && !go->destroyPending() && !gameObject()->destroyPending()) {
    go->transform().SetParent(p ? &p->transform() : nullptr, false);
    // The saved pose is in world space, so it is set after the parent; the other order would let
    // the change of parent shift it.
    go->transform().SetPositionAndRotation(pos, rot);
    if (auto* c = go->GetComponent<engine::Camera>()) c->fieldOfView = Fov;
    // Only a roll script that Awake itself switched off is switched on again; one that was already
    // disabled stays so.
    if (hadRoll_)
      if (auto* roll = go->GetComponent<Camera_Angle_Script>()) roll->SetEnabled(true);
  }
  // Outside the condition above on purpose of order: the race camera and the menu get their state
  // back even when the camera itself is not put back.
  if (hadRaceCamera_)
    if (engine::VehicleCamera* rc = engine::VehicleCamera::Instance.get()) rc->SetEnabled(true);
  // A viewpoint the menu has been given in the meantime wins over the one held here.
  if (Menu_Manager* menu = Menu_Manager::Instance.get(); menu && menuCamera_ && !menu->Menu_Camera_Transform)
    menu->Menu_Camera_Transform = menuCamera_;
  OnCameraBorrowed.Invoke(false);
}

// --- CameraController ----------------------------------------------------------------------------

void CameraController::Start() {
  m_Camera = engine::Camera::main();
  engine::Screen& screen = engine::GetScreen();
  ShowCursor = screen.cursorVisible();
  screen.SetCursorVisible(true);
  if (engine::Slider* s = m_RollSlider.get()) {
    if (m_UseRollSlider) {
      // Range and value are set before the listener is added, so setting up the slider does not
      // call SetRoll.
      s->SetRange(-m_MaxRollAngle, m_MaxRollAngle);
      s->SetValueWithoutNotify(0);
      s->gameObject()->SetActive(true);
      s->onValueChanged.AddListener(this, [this] {
        if (engine::Slider* sl = m_RollSlider.get()) SetRoll(sl->value());
      });
    } else {
      s->gameObject()->SetActive(false);
    }
  }
  if (Swipe* sw = GetComponent<Swipe>()) {
    sw->Target = Target ? Target : engine::Ref<engine::GameObject>(gameObject());
    // With the defaults, 1 s and a recoil of 0.3, the swipe's spin lasts 0.7 s.
    sw->SetRotationTimeAndRecoil(m_SwipeRotationTime, m_Recoil);
  }
  // Once ScreenShotCamera has borrowed the camera, its parent is the object holding it, so the
  // dolly moves that object and not the race or showroom parent.
  if (!DollyObj && m_Camera && m_Camera->transform().parent())
    DollyObj = m_Camera->transform().parent()->gameObject();
  started_ = true;
}

void CameraController::OnDestroy() {
  // Without a completed Start, ShowCursor holds only its default and not the real cursor state, so
  // nothing is restored.
  if (started_) engine::GetScreen().SetCursorVisible(ShowCursor);
}

// Replaces the roll and keeps pitch and yaw. Drag writes m_Roll back with each turn, so the two do
// not undo each other.
void CameraController::SetRoll(float roll) {
  if (!m_UseRollSlider) return;
  m_Roll = roll;
  Vec3 e = transform().localEulerAngles();
  e.z = roll;
  transform().SetLocalEulerAngles(e);
}

bool CameraController::overUi(Vec2 pointer) const {
  return !engine::EventSystem::RaycastAll(pointer).empty();
}

void CameraController::Update() {
  // While the slider is held, the same pointer movement must not also turn the rig.
  if (m_InSlider || !m_Camera) return;
  using engine::Input;
  if (engine::IsMobilePlatform(engine::GetRuntimePlatform())) {
    // The number of fingers selects the gesture. Clearing the other flags makes a gesture start
    // from a fresh reference when the count changes, so the view does not jump as a finger is
    // added or lifted.
    const int n = Input::touchCount();
    if (n == 1) {
      m_InZoom = m_InDolly = false;
      Drag(Input::GetTouch(0).position);
    } else if (n == 2) {
      m_InDrag = m_InDolly = false;
      ZoomTouch(Input::GetTouch(0).position, Input::GetTouch(1).position);
    } else if (n == 3) {
      m_InDrag = m_InZoom = false;
      Dolly(Input::GetTouch(0).position);
    } else {
      m_InDrag = m_InZoom = m_InDolly = false;
    }
    return;
  }
  if (Input::GetMouseButton(0)) {
    m_InZoom = false;
    Drag(Input::mousePosition());
  } else if (Input::mouseScrollDelta().y != 0 || Input::GetMouseButton(1) || Input::GetMouseButton(2)) {
    m_InDrag = false;
    ZoomMouse();
  } else {
    m_InDrag = m_InZoom = false;
  }
}

void CameraController::Drag(Vec2 pointer) {
  if (!m_InDrag) {
    // A press on the shutter, the exit or the slider is not the start of a turn.
    if (overUi(pointer)) return;
    m_DragStart = pointer;
    m_InDrag = true;
    return;
  }
  // Measured from the previous frame's pointer, since m_DragStart moves along at the end. At speed
  // 90, 960 pixels across a 1920 pixel screen turn the rig by 45 degrees.
  const Vec2 d = pointer - m_DragStart;
  if (d.x == 0 && d.y == 0) return;
  const float w = std::max(1, engine::Display::width), h = std::max(1, engine::Display::height);
  const Vec3 e = transform().localEulerAngles();
  const float yaw = e.y + d.x * m_RotationSpeed / w;
  // A pitch read as 350 means -10. Left as it is, it would be clamped to the upper limit instead
  // of the lower one.
  const float x = e.x > 180 ? e.x - 360 : e.x;
  const float pitch = std::clamp(x - d.y * m_RotationSpeed / h, m_MaxDownAngle, m_MaxUpAngle);
  transform().SetLocalEulerAngles({pitch, yaw, m_Roll});
  m_DragStart = pointer;
}

void CameraController::ZoomMouse() {
  using engine::Input;
  const Vec2 mouse = Input::mousePosition();
  const float wheel = Input::mouseScrollDelta().y;
  if (!m_InZoom) {
    // Only a button press is held back by the UI; the wheel zooms over it too.
    if (wheel == 0 && overUi(mouse)) return;
    m_ZoomFov = m_Camera->fieldOfView;
    lt = mouse;
    // The wheel already counts in the first frame, as a single notch may last no longer: 2 units
    // at 1.5 take 60 degrees to 57. Pan and roll wait for a second frame, when there is a movement
    // to measure.
    m_ZoomFov = std::clamp(m_ZoomFov - wheel * mZoomSmoosh, MinFov, MaxFov);
    m_Camera->fieldOfView = m_ZoomFov;
    m_InZoom = true;
    return;
  }
  m_ZoomFov -= wheel * mZoomSmoosh;
  const Vec2 moved = lt - mouse;
  const bool pan = Input::GetMouseButton(2), roll = Input::GetMouseButton(1);
  // A tenth of a degree per pixel, for roll and pan alike: 50 pixels to the left with the right
  // button give an Angle of 5.
  Angle = roll ? moved.x * 0.1f : 0.f;
  lt = mouse;
  ApplyZoom(pan ? moved.x * 0.1f : 0.f, pan ? moved.y * 0.1f : 0.f);
}

namespace {
// Signed angle of v against the x axis in degrees; a zero y counts as positive.
float SignedAngle(Vec2 v) {
  const float len = v.length();
  if (len <= 0) return 0;
  // Rounding can push the quotient just past 1, where acos has no result; hence the clamp.
  const float a = std::acos(std::clamp(v.x / len, -1.f, 1.f)) * engine::kRad2Deg;
  return v.y < 0 ? -a : a;
}
}  // namespace

void CameraController::ZoomTouch(Vec2 a, Vec2 b) {
  const Vec2 mid = (a + b) * 0.5f;
  if (!m_InZoom) {
    m_ZoomFov = m_Camera->fieldOfView;
    m_ZoomDelta = (a - b).length();
    lt = mid;
    dir0 = a - b;
    m_InZoom = true;
    return;
  }
  delta = (a - b).length();
  const Vec2 moved = lt - mid;
  const Vec2 v = a - b;
  // Crossing from 179 to -179 degrees gives -358 instead of 2, which is the same rotation once
  // applied.
  Angle = SignedAngle(v) - SignedAngle(dir0);
  lt = mid;
  dir0 = v;
  // Fingers that meet leave the view as it is rather than dividing by zero.
  if (delta > 0 && m_ZoomDelta > 0) m_ZoomFov = m_ZoomFov * m_ZoomDelta / delta;
  ApplyZoom(moved.x * 0.1f, moved.y * 0.1f);
}

// Shared end of both zoom paths. m_ZoomFov itself is clamped, so movement beyond a limit does not
// pile up and the way back responds at once.
void CameraController::ApplyZoom(float px, float py) {
  m_ZoomFov = std::clamp(m_ZoomFov, MinFov, MaxFov);
  m_Camera->fieldOfView = m_ZoomFov;
  if (px != 0 || py != 0 || Angle != 0) m_Camera->transform().Rotate({py, -px, -Angle});
  // The new finger distance becomes the next frame's reference: spreading from 200 to 400 pixels
  // halves the field of view once, 60 to 30, and holding still then changes nothing.
  m_ZoomDelta = delta;
}

void CameraController::Dolly(Vec2 pointer) {
  if (!m_InDolly) {
    m_DollyStart = pointer;
    m_InDolly = true;
    return;
  }
  engine::GameObject* obj = DollyObj.get();
  if (!obj) return;
  const float h = std::max(1, engine::Display::height);
  Vec3& p = obj->transform().localPosition;
  // A drag over the full screen height is worth 10 m, so 108 of 1080 pixels move 1 m. The limits
  // are sorted because DollyNear (-3) is greater than DollyFar (-15) and std::clamp needs the
  // lower bound first.
  p.z = std::clamp(p.z + (pointer.y - m_DollyStart.y) * 10 / h, std::min(DollyNear, DollyFar), std::max(DollyNear, DollyFar));
  m_DollyStart = pointer;
}

// The values in brackets repeat the defaults in the header, so change both together.
void CameraController::describe(engine::Describer<CameraController>& d) {
  d.field("Target", &CameraController::Target, "object the swipe turns (empty: this one)");
  d.field("DollyObj", &CameraController::DollyObj, "object the dolly moves (empty: the camera's parent)");
  d.field("m_UseRollSlider", &CameraController::m_UseRollSlider, "roll with the slider (true)");
  d.field("m_RollSlider", &CameraController::m_RollSlider, "the roll slider");
  d.field("m_RotationSpeed", &CameraController::m_RotationSpeed, "degrees per screen-wide drag (90)");
  d.field("m_SwipeRotationTime", &CameraController::m_SwipeRotationTime, "s of swipe spin (1)");
  d.field("m_Recoil", &CameraController::m_Recoil, "share of the spin time taken off (0.3)");
  d.field("m_MaxRollAngle", &CameraController::m_MaxRollAngle, "degrees each way (45)");
  d.field("m_MaxUpAngle", &CameraController::m_MaxUpAngle, "highest pitch, degrees (45)");
  d.field("m_MaxDownAngle", &CameraController::m_MaxDownAngle, "lowest pitch, degrees (0)");
  d.field("MinFov", &CameraController::MinFov, "degrees (10)");
  d.field("MaxFov", &CameraController::MaxFov, "degrees (120)");
  d.field("mZoomSmoosh", &CameraController::mZoomSmoosh, "degrees per unit of wheel (1.5)");
  d.field("DollyNear", &CameraController::DollyNear, "m, nearest local z of the dolly (-3)");
  d.field("DollyFar", &CameraController::DollyFar, "m, farthest local z of the dolly (-15)");
  d.method("SetRoll", &CameraController::SetRoll);
  d.method("OnEnterSlider", &CameraController::OnEnterSlider);
  d.method("OnExitSlider", &CameraController::OnExitSlider);
}

// --- Swipe ---------------------------------------------------------------------------------------

void Swipe::DoSwipe(bool right, float t, float dist) {
  m_SwipeRight = right;
  if (t <= 0 || m_RotTime <= 0) {
    m_RotSpeed = 0;
    return;
  }
  // 480 pixels on a 1920 pixel screen in 0.25 s give 90 degrees per second. Slowed evenly over 0.7
  // s, that turns the target by about 31.5 degrees.
  m_RotSpeed = dist * 90 / std::max(1, engine::Display::width) / t;
  m_RotDump = m_RotSpeed / m_RotTime;
}

void Swipe::SetRotationTimeAndRecoil(float time, float recoil) {
  // A recoil of 1 leaves no spin time, and DoSwipe then sets the speed to zero. A spin under way
  // keeps its slowdown, which is worked out per swipe.
  m_RotTime = (1 - recoil) * time;
  m_Recoil = recoil;
}

void Swipe::Update() {
  using engine::Input;
  for (int i = 0; i < Input::touchCount(); ++i) {
    const engine::Touch t = Input::GetTouch(i);
    switch (t.phase) {
      case engine::TouchPhase::Began:
        isSwipe = true;
        fingerStartTime = engine::Time::time;
        fingerStartPos = t.position;
        break;
      case engine::TouchPhase::Canceled: isSwipe = false; break;
      case engine::TouchPhase::Ended: {
        const float dt = static_cast<float>(engine::Time::time - fingerStartTime);
        const Vec2 d = t.position - fingerStartPos;
        const float dist = d.length();
        if (isSwipe && dt < maxSwipeTime && dist > minSwipeDist && std::fabs(d.x) > std::fabs(d.y))
          DoSwipe(d.x > 0, dt, dist);
        break;
      }
      default: break;
    }
  }
  if (m_RotSpeed > 0) {
    engine::GameObject* go = Target ? Target.get() : gameObject();
    const float dt = engine::Time::deltaTime;
    Vec3 e = go->transform().localEulerAngles();
    e.y += (m_SwipeRight ? 1 : -1) * m_RotSpeed * dt;
    go->transform().SetLocalEulerAngles(e);
    // The last step may take the speed below zero; the test above then ends the spin, so it does
    // not turn back.
    m_RotSpeed -= m_RotDump * dt;
  }
}

void Swipe::describe(engine::Describer<Swipe>& d) {
  d.field("Target", &Swipe::Target, "object turned (empty: this one)");
  d.field("minSwipeDist", &Swipe::minSwipeDist, "pixels (50)");
  d.field("maxSwipeTime", &Swipe::maxSwipeTime, "s (0.5)");
  // CameraController::Start overwrites this value on a Swipe that sits on its own object.
  d.field("m_RotTime", &Swipe::m_RotTime, "s the spin lasts (1)");
}

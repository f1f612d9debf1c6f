/*
 * Turns the pad's stick into a screen position and presses the UI button found there. Update does
 * the work each frame: it moves CurMousePos, handles submit, then compares CurMousePos with mpos,
 * the last drawn place, to tell a move from rest. UpdateCursor, which casts into the UI and
 * refreshes CurrentButton, runs on such a move and once from Start, so a submit acts on the button
 * found by the last move. Awake settles which object holds Instance, and Start and Update do
 * nothing in any other.
 */
#include "input/mouse_cursor.h"

#include <algorithm>
#include <cmath>

#include "environment/game_environment.h"
#include "input/gamepad_service.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

using engine::Input;
using engine::Ref;

namespace {
// A plain cut without rescaling: with a dead zone of 0.2, a value of 0.19 gives 0 while 0.2 passes
// through as 0.2.
float Stick(GamePad::Axes a, float deadZone) {
  const float v = GamePadService::Value(a);
  return std::fabs(v) < deadZone ? 0.f : v;
}
// The transform itself counts as under the ancestor, so a hit on the pointer's own object matches
// too.
bool Under(engine::Transform* t, const engine::Transform* ancestor) {
  for (; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}
void Show(const Ref<engine::GameObject>& g, bool on) {
  if (engine::GameObject* x = g.get(); x && x->activeSelf() != on) x->SetActive(on);
}
}  // namespace

void MouseCursor::Awake() {
  if (engine::IsMobilePlatform(engine::GetRuntimePlatform()) || (Instance && Instance.get() != this)) {
    // Phones point with the finger; a second pointer (the start-up scene again) is not wanted.
    engine::Destroy(transform().root()->gameObject());
    return;
  }
  engine::GameObject* root = transform().root()->gameObject();
  engine::DontDestroyOnLoad(root);
  Instance = Ref<MouseCursor>(this);
  cursorSwitch_ = GameEnvironment::OnCursorSwitch.Add(this, [this](bool on) { SetOn(on); });
}

void MouseCursor::Start() {
  if (Instance.get() != this) return;
  CurMousePos = {static_cast<float>(engine::Display::width / 2), static_cast<float>(engine::Display::height / 2), 0};
  mpos = CurMousePos;
  UpdateCursor();
}

// This also runs for a duplicate that Awake destroyed, so Instance is cleared only when it points
// here; otherwise the surviving cursor would be lost.
void MouseCursor::OnDestroy() {
  GameEnvironment::OnCursorSwitch.Remove(cursorSwitch_);
  if (Instance.get() == this) Instance.reset();
}

void MouseCursor::SetOn(bool on) {
  isOn = on;
  if (!on) {
    // A button kept from before would be clicked by the next Enter mid-race.
    CurrentButton.reset();
    BtnClick = false;
  }
}

void MouseCursor::ShowPictures(bool active, bool idle) {
  Show(Active, active);
  Show(Idile, idle);
}

void MouseCursor::Update() {
  if (Instance.get() != this) return;
  if (!isOn) {
    ShowPictures(false, false);
    // CurMousePos keeps its place while mpos goes to zero, so the first Update after switching on
    // sees a difference and looks for the button again.
    mpos = {};
    shown_ = false;
    CurrentButton.reset();
    return;
  }
  using A = GamePad::Axes;
  const float dx = Stick(A::Horizontal, DeadZone), dy = Stick(A::Vertical, DeadZone);
  // The step is per frame, not per second: half stick at Speed 50 moves 25 pixels. The clamp keeps
  // the pointer on the screen.
  CurMousePos.x = std::clamp(CurMousePos.x + dx * Speed, 0.f, static_cast<float>(engine::Display::width));
  CurMousePos.y = std::clamp(CurMousePos.y + dy * Speed, 0.f, static_cast<float>(engine::Display::height));
  // BtnClick keeps a held submit from pressing on every frame. It is cleared when UpdateCursor
  // finds a button after a move, or when the cursor is switched off.
  if (GamePadService::Value(A::Submit) > 0 && CurrentButton && !BtnClick) {
    BtnClick = true;
    // The menu navigation submits its selected button on the same press: not twice.
    engine::EventSystem* es = engine::EventSystem::current();
    engine::Button* b = CurrentButton.get();
    if (b && !(es && es->currentSelectedGameObject() == b->gameObject())) b->Press();
  }
  if (HideOnIdile && dt > IdleSeconds) {
    ShowPictures(false, false);
    shown_ = false;
  }
  if (mpos.x != CurMousePos.x || mpos.y != CurMousePos.y) {
    mpos = CurMousePos;
    dt = 0;
    // Only the pad shows it: the real mouse pointer is the desktop's own.
    shown_ = shown_ || dx != 0 || dy != 0;
    UpdateCursor();
  } else {
    dt += engine::Time::unscaledDeltaTime;
  }
}

void MouseCursor::UpdateCursor() {
  if (engine::RectTransform* r = gameObject()->rectTransform()) {
    // Converts pixels to canvas units: at a scale of 2, pixel 960 becomes 480. A scale of zero or
    // less counts as 1, which avoids the division by zero.
    const float scale = engine::Display::uiScale() > 0 ? engine::Display::uiScale() : 1.f;
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = {mpos.x / scale, mpos.y / scale};
  }
  CurrentButton.reset();
  engine::Button* over = nullptr;
  if (engine::EventSystem::current())
    for (const engine::RaycastResult& hit : engine::EventSystem::RaycastAll({CurMousePos.x, CurMousePos.y})) {
      // The pointer's own pictures lie under the cast point and would otherwise be hit. Buttons
      // without persistent calls are passed over as well, and the search goes on to the next hit.
      if (!hit.gameObject || Under(&hit.gameObject->transform(), &transform())) continue;
      engine::Button* b = hit.gameObject->GetComponentInParent<engine::Button>();
      if (b && b->onClick.GetPersistentEventCount() > 0) {
        over = b;
        break;
      }
    }
  if (over) {
    CurrentButton = Ref<engine::Button>(over);
    BtnClick = false;
  }
  ShowPictures(shown_ && over, shown_ && !over);
}

void MouseCursor::describe(engine::Describer<MouseCursor>& d) {
  d.field("Active", &MouseCursor::Active, "picture shown over a button");
  d.field("Idile", &MouseCursor::Idile, "picture shown elsewhere");
  d.field("HideOnIdile", &MouseCursor::HideOnIdile, "hide after IdleSeconds without a move (true)");
  d.field("IdleSeconds", &MouseCursor::IdleSeconds, "s of real time (5)");
  d.field("isOn", &MouseCursor::isOn, "moves and clicks only while on (true)");
  d.field("Speed", &MouseCursor::Speed, "pixels per frame at full stick (50)");
  d.field("DeadZone", &MouseCursor::DeadZone, "stick values nearer rest are ignored (0.2)");
}

/*
 * Holds small components for the control settings and for keyboard use. The two colour components
 * read a stored preference and tint the matching button through the shared Paint helper; they do
 * not watch the preference, so SetColors has to be called after it changes. KeyControl passes key
 * states to the on-screen driving buttons every frame, and AndroidButton turns a key press into a
 * button press. Both of these check in Start whether they belong on this platform and remove
 * themselves if not.
 */
#include "input/control_buttons.h"

#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"

using engine::Button;
using engine::Input;
using engine::KeyCode;
using engine::Ref;

namespace {
// Colours one button, green when on and white otherwise; an unset button is skipped, which is what
// makes the gamepad button optional.
void Paint(const Ref<Button>& b, bool on, engine::Color green) {
  Button* x = b.get();
  if (!x) return;
  // Hidden and shown again, so the new colours are drawn at once rather than faded to.
  engine::GameObject* go = x->gameObject();
  // Remembered so that a button already hidden stays hidden afterwards.
  const bool was = go->activeSelf();
  go->SetActive(false);
  const engine::Color c = on ? green : engine::Color{1, 1, 1, 1};
  // Both states get the colour, so the marking does not vanish while the button is highlighted.
  x->colors.normalColor = c;
  x->colors.highlightedColor = c;
  go->SetActive(was);
}
}  // namespace

void ControlUIColor::Start() { SetColors(); }

void ControlUIColor::SetColors() {
  // At most one comparison holds, so one button turns green and the others white; with a stored
  // value outside 1 to 4 they are all white.
  const int type = MyPlayerPrefs::GetInt(PrefKeys::Control_Type, PrefKeys::kDefaultControlType);
  Paint(UIControl, type == 1, green);
  Paint(AccelControl, type == 2, green);
  Paint(WheelControl, type == 3, green);
  Paint(GamePadControl, type == 4, green);
}

void ControlUIColor::describe(engine::Describer<ControlUIColor>& d) {
  d.field("UIControl", &ControlUIColor::UIControl, "button of scheme 1 (on-screen buttons)");
  d.field("AccelControl", &ControlUIColor::AccelControl, "button of scheme 2 (tilt)");
  d.field("WheelControl", &ControlUIColor::WheelControl, "button of scheme 3 (steering wheel)");
  d.field("GamePadControl", &ControlUIColor::GamePadControl, "button of scheme 4 (gamepad); optional");
  d.field("green", &ControlUIColor::green, "colour of the scheme in use (0, 1, 0, 1)");
  d.method("SetColors", &ControlUIColor::SetColors);
}

void BrakeUIColor::Start() {
  // Overrides any earlier value, so the colour cannot be set from outside before the start. It
  // must precede SetColors, which uses it.
  green = {0, 1, 0, 1};
  SetColors();
}

void BrakeUIColor::SetColors() {
  // Any stored value but 1 means right, so exactly one of the two layouts is marked.
  const bool left = MyPlayerPrefs::GetInt(PrefKeys::LeftBrake, PrefKeys::kDefaultLeftBrake) == 1;
  Paint(Left, left, green);
  Paint(Right, !left, green);
}

void BrakeUIColor::describe(engine::Describer<BrakeUIColor>& d) {
  d.field("Left", &BrakeUIColor::Left, "button of the left brake layout");
  d.field("Right", &BrakeUIColor::Right, "button of the right brake layout");
  d.method("SetColors", &BrakeUIColor::SetColors);
}

// Removes only this component, so the object it sits on remains in a build for players.
void KeyControl::Start() {
  if (engine::GetRuntimePlatform() != engine::RuntimePlatform::WindowsEditor) engine::Destroy(this);
}

void KeyControl::Update() {
  // The scene's set is looked up every frame when none is assigned, so it may appear later than
  // this component.
  engine::VehicleTouchButtons* b = Buttons ? Buttons.get() : engine::VehicleTouchButtons::Instance.get();
  if (!b) return;
  using B = engine::VehicleTouchButtons::Button;
  // Hold is called with false as well as true, so letting go of a key releases its button on the
  // next frame.
  b->Hold(B::Left, Input::GetKey(KeyCode::A));
  b->Hold(B::Right, Input::GetKey(KeyCode::D));
  b->Hold(B::Gas, Input::GetKey(KeyCode::W));
  b->Hold(B::Brake, Input::GetKey(KeyCode::S));
  b->Hold(B::Handbrake, Input::GetKey(KeyCode::Space));
}

void KeyControl::describe(engine::Describer<KeyControl>& d) {
  d.field("Buttons", &KeyControl::Buttons, "the on-screen set held by the keys; empty: the scene's");
}

void AndroidButton::Start() {
  const engine::RuntimePlatform p = engine::GetRuntimePlatform();
  // The wrong platform removes the whole object, button included, whereas the failures further
  // down remove only this component and leave the button usable by touch. With PCOnly set, a phone
  // loses the button altogether.
  if ((IPhoneOnly && p != engine::RuntimePlatform::IPhonePlayer) || (PCOnly && engine::IsMobilePlatform(p))) {
    engine::Destroy(gameObject());
    return;
  }
  // A button assigned in the scene takes precedence over the one on this object.
  if (!btn) btn = Ref<Button>(GetComponent<Button>());
  if (!btn) {
    engine::Destroy(this);
    return;
  }
  // Checked once here, so a misspelt name is reported a single time and Update never runs with it.
  if (engine::KeyFromName(key) == KeyCode::None) {
    engine::Log::Warning("AndroidButton on {0}: unknown key \"{1}\"", gameObject()->path(), key);
    engine::Destroy(this);
  }
}

void AndroidButton::Update() {
  // GetKeyDown is true only in the frame the key goes down, so holding the key presses the button
  // once. The button is checked again because it can be destroyed after Start.
  if (Button* b = btn.get(); b && Input::GetKeyDown(engine::KeyFromName(key))) b->Press();
}

void AndroidButton::describe(engine::Describer<AndroidButton>& d) {
  d.field("key", &AndroidButton::key, "name of the key that clicks the button (\"escape\")");
  d.field("AndroidOnly", &AndroidButton::AndroidOnly, "data only");
  d.field("IPhoneOnly", &AndroidButton::IPhoneOnly, "removed everywhere but on an iPhone");
  d.field("PCOnly", &AndroidButton::PCOnly, "removed on phones");
  d.field("btn", &AndroidButton::btn, "the button clicked; the one on this object when unset");
}

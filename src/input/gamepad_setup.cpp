/*
 * Asks for new inputs one after another in a routine. For each listed action Capture records the
 * pad's resting state, waits until Detect sees a difference and writes the result into the
 * service's mapping. Start switches menu navigation off and OnDestroy switches it on again, so a
 * finished run and an early exit by mouse or touch restore it the same way.
 */
#include "input/gamepad_setup.h"

#include <cctype>
#include <cmath>

#include "environment/game_environment.h"
#include "garage/menu_manager.h"
#include "input/gamepad_service.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

using engine::Input;
using engine::Ref;

namespace {
void SetText(const Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* x = t.get()) x->text = s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void GamePadInput::describe(engine::Describer<GamePadInput>& d) {
  d.field("Key", &GamePadInput::Key, "the action asked for");
  d.field("Comment", &GamePadInput::Comment, "text key of the prompt");
}

void GamePadSetup::Start() {
  Instance = Ref<GamePadSetup>(this);
  SetText(DeviceTxt, Upper(GameEnvironment::LocalText("GamePad.Title")));
  SetText(CommentTxt, "");
  if (PointFocus* f = PointFocus::Instance.get()) f->Hide();
  // The pad's presses are answers now, not moves through the menu behind.
  if (engine::EventSystem* es = engine::EventSystem::current()) {
    // Remembered so that OnDestroy enables this same event system, whichever one is current by
    // then.
    curES = Ref<engine::EventSystem>(es);
    es->SetEnabled(false);
  }
  StartRoutine(Run());
}

void GamePadSetup::Update() {
  if (closing_) return;
  if (Input::GetMouseButton(0) || Input::touchCount() > 0) {
    // Stops later Update calls from requesting destruction again; Run sets it for the same reason.
    closing_ = true;
    engine::Destroy(gameObject());
  }
}

void GamePadSetup::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
  if (PointFocus* f = PointFocus::Instance.get()) f->Show();
  if (engine::EventSystem* es = curES.get()) es->SetEnabled(true);
}

GamePadSetup::Baseline GamePadSetup::TakeBaseline(bool withAxes) const {
  Baseline b;
  for (int k = 0; k < Input::kJoystickButtons; ++k) b.buttons[k] = Input::GetAxisRaw("Key" + std::to_string(k));
  // Without axes every axisCandidate stays false, and Detect skips them all.
  if (withAxes)
    for (int a = 1; a < Input::kJoystickAxes; ++a) {
      const float v = Input::GetAxisRaw("Axis" + std::to_string(a));
      b.axes[a] = v;
      // With the default limit a stick resting at 0.1 can answer, while a trigger resting at -1 is
      // ignored for this question.
      b.axisCandidate[a] = std::fabs(v) <= RestLimit;
    }
  return b;
}

std::string GamePadSetup::Detect(const Baseline& b) const {
  // Buttons are tested before axes, so a control that reports both in the same frame is taken as a
  // button.
  for (int k = 0; k < Input::kJoystickButtons; ++k) {
    const std::string name = "Key" + std::to_string(k);
    // A press, not the release of a button held when the question came.
    if (Input::GetAxisRaw(name) > 0.5f && b.buttons[k] <= 0.5f) return name;
  }
  for (int a = 1; a < Input::kJoystickAxes; ++a) {
    if (!b.axisCandidate[a]) continue;
    const std::string name = "Axis" + std::to_string(a);
    const float v = Input::GetAxisRaw(name);
    // From a rest of 0.1, a reading of 0.65 gives "Axis2" and -0.45 gives "-Axis2": both moved
    // 0.55, past the default 0.5. RestLimit must stay below AxisThreshold for the sign of v to
    // match the direction moved.
    if (std::fabs(v - b.axes[a]) > AxisThreshold) return v < 0 ? "-" + name : name;
  }
  return {};
}

engine::Routine GamePadSetup::Capture(const GamePadInput& in) {
  SetText(CommentTxt, "");
  // Buttons are recorded before the pause and axes after it, which gives a stick time to settle.
  Baseline b = TakeBaseline(false);
  co_await engine::WaitForSecondsRealtime(0.25f);
  SetText(CommentTxt, GameEnvironment::LocalText(in.Comment));
  const Baseline axes = TakeBaseline(true);
  for (int a = 1; a < Input::kJoystickAxes; ++a) {
    // Only the axis values are taken over. Copying the buttons too would make one pressed during
    // the pause count as already held.
    b.axes[a] = axes.axes[a];
    b.axisCandidate[a] = axes.axisCandidate[a];
  }
  std::string found;
  while ((found = Detect(b)).empty()) co_await engine::NextFrame();
  engine::Log::Info("{0}={1}", GamePad::AxesName(in.Key), found);
  if (GamePad* gp = GamePadService::CurrentGamePad()) {
    gp->SetAxis(in.Key, found);
    GamePadService::ChangeControl();
  }
  SetText(CommentTxt, "");
  // The same press is not taken for the next question.
  co_await engine::WaitForSecondsRealtime(1);
}

engine::Routine GamePadSetup::Run() {
  co_await engine::WaitForSecondsRealtime(1);
  // Awaited one by one, so a question starts after the previous answer and its pause. An empty
  // List closes the screen after the first second.
  for (size_t i = 0; i < List.size(); ++i) co_await Capture(List[i]);
  closing_ = true;
  engine::Destroy(gameObject());
}

void GamePadSetup::describe(engine::Describer<GamePadSetup>& d) {
  d.field("DeviceTxt", &GamePadSetup::DeviceTxt, "title label");
  d.field("CommentTxt", &GamePadSetup::CommentTxt, "prompt label");
  d.field("List", &GamePadSetup::List, "the actions asked for, in order");
  d.field("AxisThreshold", &GamePadSetup::AxisThreshold, "how far an axis must move to be taken (0.5)");
  d.field("RestLimit", &GamePadSetup::RestLimit, "an axis further off-centre at the question is skipped (0.25)");
}

// The remapping screen: a button, each side of a stick, what it must not take (a stick held
// off-centre, resting noise), and leaving it by the mouse with what was assigned kept.
#include "input/gamepad_setup.h"
#include "input_fixture.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace inputtest {
namespace {

const char* kMenu = R"({"objects": [{"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}]}]})";

class RemapTest : public InputTest {
 protected:
  int pad = 0;
  GamePadSetup* open(std::vector<GamePad::Axes> actions) {
    h.loadSceneText(kMenu);
    GamePadService* s = service();
    pad = plug("Pad");
    s->OpenGamePadSetup();
    h.frame();
    GamePadSetup* screen = GamePadSetup::Instance.get();
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    // Replaced one frame after opening, before the first prompt is checked; the order of actions
    // becomes the order of the questions.
    screen->List.clear();
    for (GamePad::Axes a : actions) screen->List.push_back({a, std::string("GamePad.Ask.") + GamePad::AxesName(a)});
    return screen;
  }
  std::string prompt() {
    GamePadSetup* s = GamePadSetup::Instance.get();
    // A closed screen gives a readable word instead of a null access, so a failed comparison shows
    // that the screen had gone.
    return s && s->CommentTxt ? s->CommentTxt->text : "(closed)";
  }
  std::string saved() { return MyPlayerPrefs::GetString("PAD_GamePad"); }
};

TEST_F(RemapTest, TakesAButtonAndEachSideOfAStickButNotAHeldStickOrNoise) {
  using A = GamePad::Axes;
  ASSERT_NE(open({A::Submit, A::Brake, A::Horizontal}), nullptr);
  EXPECT_FALSE(EventSystem::current()) << "the menu behind does not move while answering";
  EXPECT_EQ(GamePadSetup::Instance->DeviceTxt->text, "GAMEPAD BUTTONS");
  h.seconds(1.4);
  EXPECT_EQ(prompt(), "Press the button that confirms in menus");
  Gamepads::SetButton(pad, PadButton::B, true);
  h.frame(2);
  EXPECT_EQ(GamePad::GetGamePad("Pad").Submit, "Key1");
  // Before the next question: one stick pushed away, a trigger resting a little off zero.
  Gamepads::SetButton(pad, PadButton::B, false);
  Gamepads::SetAxis(pad, PadAxis::RightX, 0.8f);
  Gamepads::SetAxis(pad, PadAxis::LeftTrigger, 0.2f);
  h.seconds(1.4);
  EXPECT_EQ(prompt(), "Press the brake");
  // The held stick moves on by 0.2 and the trigger by 0.25, and both are ignored. The same stick
  // is accepted for the steering question below, after it has gone back to 0 first.
  Gamepads::SetAxis(pad, PadAxis::RightX, 1.f);
  Gamepads::SetAxis(pad, PadAxis::LeftTrigger, 0.45f);
  h.frame(10);
  EXPECT_EQ(prompt(), "Press the brake") << "neither was taken";
  Gamepads::SetAxis(pad, PadAxis::LeftY, -1.f);
  h.frame(2);
  EXPECT_EQ(GamePad::GetGamePad("Pad").Brake, "-Axis2");
  Gamepads::SetAxis(pad, PadAxis::LeftY, 0);
  Gamepads::SetAxis(pad, PadAxis::RightX, 0);
  h.seconds(1.4);
  EXPECT_EQ(prompt(), "Push the steering stick to the right");
  Gamepads::SetAxis(pad, PadAxis::RightX, 1.f);
  h.frame(2);
  // The stick up is the menus' vertical too: the brake took it from there.
  EXPECT_EQ(saved(), "Key1|Key1|Axis6|-Axis2|Key0|Key2|Key7|Key6|Key3||Axis4");
  h.seconds(1.1);
  EXPECT_EQ(GamePadSetup::Instance.get(), nullptr) << "closed after the last question";
  ASSERT_NE(EventSystem::current(), nullptr);
  EXPECT_EQ(EventSystem::current()->submitButton, "KeyboardSubmit|Key1");
  EXPECT_EQ(EventSystem::current()->horizontalAxis, "KeyboardHorizontal|Axis7|Axis4");
}

TEST_F(RemapTest, AMouseClickLeavesAndKeepsWhatWasAssigned) {
  using A = GamePad::Axes;
  ASSERT_NE(open({A::Submit, A::Cancel, A::Accel}), nullptr);
  h.seconds(1.4);
  Gamepads::SetButton(pad, PadButton::X, true);
  h.frame(2);
  Gamepads::SetButton(pad, PadButton::X, false);
  h.mouse({640, 360}, true);
  h.frame(2);
  h.mouse({640, 360}, false);
  EXPECT_EQ(GamePadSetup::Instance.get(), nullptr);
  EXPECT_NE(EventSystem::current(), nullptr) << "the menu behind works again";
  // Submit takes Key2, and the sixth field, which holds Key2 in the test above, is left empty,
  // just as the brake emptied the tenth field there.
  EXPECT_EQ(saved(), "Key2|Key1|Axis6|Axis3|Key0||Key7|Key6|Key3|-Axis2|Axis1");
  // No pad, no screen.
  Gamepads::Disconnect(pad);
  h.seconds(2.1);
  GamePadService::Instance->OpenGamePadSetup();
  h.frame();
  EXPECT_EQ(GamePadSetup::Instance.get(), nullptr);
}

}  // namespace
}  // namespace inputtest

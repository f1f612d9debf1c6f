// The service: the 2 s poll and hot-plug, which pad wins, the menu navigation it sets (with the
// keyboard and the d-pad kept), and the pad shortcut on menu buttons.
#include "input_fixture.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace inputtest {
namespace {

// Two buttons one above the other are enough to test focus, with A on top. Pads are plugged in and
// out through Gamepads, and the service learns of it when its poll next runs, so the tests advance
// time past 2 s before they look. What the poll finds flows into the static CurrentGamePad and
// GamePadConnected, from there into the EventSystem's axis and button names, and so to the
// selected button. GamePadButton bypasses the selection and clicks its own button.
const char* kMenu = R"({"objects": [{"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "A", "rect": {"pos": [0, 100], "size": [200, 60]}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "B", "rect": {"pos": [0, -100], "size": [200, 60]}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]})";

TEST_F(InputTest, APadIsSeenWithinAPollOfPluggingAndUnplugging) {
  h.loadSceneText(kMenu);
  GamePadService* s = service();
  int connects = 0, disconnects = 0;
  // These handlers capture local variables while the events are static, so both are removed before
  // the test returns.
  Subscription on = GamePadService::OnGamePadConnect.Add([&] { ++connects; });
  Subscription off = GamePadService::OnGamePadDisconnect.Add([&] { ++disconnects; });
  h.seconds(0.5);
  int id = Gamepads::Connect("Arcade Stick");
  // 0.5 s and 1.4 s make 1.9 s, just short of the first poll; the next 0.2 s carries the clock
  // past it.
  h.seconds(1.4);
  EXPECT_FALSE(GamePadService::GamePadConnected) << "only the poll notices";
  h.seconds(0.2);
  EXPECT_TRUE(GamePadService::GamePadConnected);
  EXPECT_EQ(connects, 1);
  ASSERT_NE(GamePadService::CurrentGamePad(), nullptr);
  EXPECT_EQ(GamePadService::CurrentGamePad()->DeviceName, "ARCADE STICK");
  // LastGamePad keeps the name as the device gave it, while the mapping holds it in upper case.
  EXPECT_EQ(s->LastGamePad, "Arcade Stick");
  h.frame();
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  // Inputs are joined with bars: the keyboard first, then the d-pad's axis, which is not part of
  // the mapping, then the stick axis from the mapping.
  EXPECT_EQ(es->horizontalAxis, "KeyboardHorizontal|Axis7|Axis1");
  EXPECT_EQ(es->verticalAxis, "KeyboardVertical|Axis8|-Axis2");
  EXPECT_EQ(es->submitButton, "KeyboardSubmit|Key0");
  EXPECT_EQ(es->cancelButton, "KeyboardCancel|Key1");
  Gamepads::Disconnect(id);
  h.seconds(2.1);
  EXPECT_FALSE(GamePadService::GamePadConnected);
  EXPECT_EQ(disconnects, 1);
  EXPECT_NE(GamePadService::CurrentGamePad(), nullptr) << "the mapping stays for the next time";
  EXPECT_EQ(connects, 1);
  GamePadService::OnGamePadConnect.Remove(on);
  GamePadService::OnGamePadDisconnect.Remove(off);
}

TEST_F(InputTest, TheLaterPadIsUsedAndAPadSwappedBetweenPollsBringsItsOwnMapping) {
  MyPlayerPrefs::SetString("SECOND_GamePad", "Key2|Key3|Axis6|Axis3|Key0|Key4|Key7|Key6|Key5|-Axis2|Axis1");
  service();
  // Connected without a wait, so that the same poll finds both pads and has to choose.
  int first = Gamepads::Connect("First");
  int second = plug("Second");
  ASSERT_NE(GamePadService::CurrentGamePad(), nullptr);
  EXPECT_EQ(GamePadService::CurrentGamePad()->DeviceName, "SECOND");
  EXPECT_FALSE(GamePadService::CurrentGamePad()->NeedRemap);
  EXPECT_EQ(GamePadService::CurrentGamePad()->Submit, "Key2");
  // Unplugged and another plugged in before the next poll.
  Gamepads::Disconnect(second);
  Gamepads::Disconnect(first);
  Gamepads::Connect("Third");
  h.seconds(2.1);
  // The connected flag is true before and after the swap, so it cannot reveal the change; the name
  // and mapping below do. Third has no record and gets Key0 for confirm, not the Key2 of Second.
  EXPECT_TRUE(GamePadService::GamePadConnected);
  EXPECT_EQ(GamePadService::CurrentGamePad()->DeviceName, "THIRD");
  EXPECT_TRUE(GamePadService::CurrentGamePad()->NeedRemap);
  EXPECT_EQ(GamePadService::CurrentGamePad()->Submit, "Key0");
}

TEST_F(InputTest, MenusFollowTheKeyboardTheDpadAndThePadsOwnSubmitWhateverItsMapping) {
  // The player moved confirm to button 5.
  MyPlayerPrefs::SetString("PAD_GamePad", "Key5|Key1|Axis6|Axis3|Key0|Key2|Key7|Key6|Key3|-Axis2|Axis1");
  h.loadSceneText(kMenu);
  service();
  int pad = plug("Pad");
  int clicksA = 0, clicksB = 0;
  h.get("Canvas/A").GetComponent<Button>()->onClick.AddListener([&] { ++clicksA; });
  h.get("Canvas/B").GetComponent<Button>()->onClick.AddListener([&] { ++clicksB; });
  EventSystem::current()->SetSelectedGameObject(&h.get("Canvas/A"));
  // Two frames down and two up, so that press and release are both seen and the next tap counts as
  // a new press.
  auto tap = [&](PadButton b) {
    Gamepads::SetButton(pad, b, true);
    h.frame(2);
    Gamepads::SetButton(pad, b, false);
    h.frame(2);
  };
  tap(PadButton::DpadDown);
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &h.get("Canvas/B"));
  tap(PadButton::A);
  EXPECT_EQ(clicksB, 0) << "button 0 is no longer confirm";
  // The button's index is what the mapping names: index 5 answers to "Key5".
  tap(static_cast<PadButton>(5));
  EXPECT_EQ(clicksB, 1);
  h.press("up");
  h.frame();
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &h.get("Canvas/A"));
  h.press("return");
  h.frame();
  EXPECT_EQ(clicksA, 1) << "Return confirms whatever the pad's mapping";
}

TEST_F(InputTest, WithNothingSelectedAPushSelectsTheTopWidgetAndTabStepsThroughThemAll) {
  h.loadSceneText(kMenu);
  service();
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
  // Held over a frame and released, so that the push makes one step and does not run on to B.
  h.hold("down", true);
  h.frame();
  h.hold("down", false);
  h.frame();
  EXPECT_EQ(es->currentSelectedGameObject(), &h.get("Canvas/A")) << "the keyboard enters the menu";
  h.press("tab");
  h.frame();
  EXPECT_EQ(es->currentSelectedGameObject(), &h.get("Canvas/B"));
  h.press("tab");
  h.frame();
  EXPECT_EQ(es->currentSelectedGameObject(), &h.get("Canvas/A")) << "round again";
  // A selection that is switched off is dropped: Return then clicks nothing.
  int clicks = 0;
  h.get("Canvas/A").GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  // Focus is on A at this point, so the listener would count a Return that still reached it.
  h.get("Canvas/A").GetComponent<Button>()->interactable = false;
  h.frame();
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
  h.press("return");
  h.frame();
  EXPECT_EQ(clicks, 0);
}

TEST_F(InputTest, APadShortcutClicksItsButtonOncePerPress) {
  h.loadSceneText(kMenu);
  service();
  int pad = plug("Pad");
  GameObject& a = h.get("Canvas/A");
  int clicks = 0;
  a.GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  // Added once the pad is known, because the shortcut checks for a pad when it starts.
  a.AddComponent<GamePadButton>()->Key = GamePad::Axes::Pause;  // start, button 7
  h.frame();
  Gamepads::SetButton(pad, PadButton::Start, true);
  // Thirty frames of holding must still give one click.
  h.frame(30);
  EXPECT_EQ(clicks, 1);
  Gamepads::SetButton(pad, PadButton::Start, false);
  h.frame(2);
  Gamepads::SetButton(pad, PadButton::Start, true);
  h.frame(2);
  EXPECT_EQ(clicks, 2);
  // Without a pad at its start the shortcut stays off.
  GameObject& b = h.get("Canvas/B");
  Gamepads::Disconnect(pad);
  h.seconds(2.1);
  // Created after the poll has noticed the unplugging; any earlier and it would still find a pad
  // at its start.
  auto* off = b.AddComponent<GamePadButton>();
  h.frame();
  EXPECT_FALSE(off->enabled());
}

}  // namespace
}  // namespace inputtest

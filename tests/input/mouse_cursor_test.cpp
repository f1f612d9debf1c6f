// The desktop's virtual pointer: moved by the pad's stick only, stopped at the screen's edges,
// one click per held confirm, and nothing at all while it is switched off.
#include "input/mouse_cursor.h"
#include "input_fixture.h"
#include "platform/core/transform.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace inputtest {
namespace {

const char* kMenu = R"({"objects": [{"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "CanvasGroup"}], "children": [
    {"name": "Btn", "rect": {"anchor": "bottom-left", "pos": [1400, 480], "size": [200, 120]},
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Canvas", "call": "CanvasGroup.SetAlpha", "arg": 1.0}]}]}]}]})";

class PointerTest : public InputTest {
 protected:
  int pad = 0;
  MouseCursor* pointer = nullptr;
  int clicks = 0;
  void SetUp() override {
    InputTest::SetUp();
    Display::width = 1920;
    Display::height = 1080;
    h.loadSceneText(kMenu);
    service();
    Instantiate(Resources::Load("Input/VirtualPointer"));
    pad = plug("Pad");
    pointer = MouseCursor::Instance.get();
    ASSERT_NE(pointer, nullptr);
    h.get("Canvas/Btn").GetComponent<Button>()->onClick.AddListener([this] { ++clicks; });
  }
  void TearDown() override {
    Display::width = 1280;
    Display::height = 720;
    InputTest::TearDown();
  }
  bool pictureShown() {
    return h.get("VirtualPointer/Pointer/Idle").activeSelf() || h.get("VirtualPointer/Pointer/Active").activeSelf();
  }
};

TEST_F(PointerTest, TheStickMovesItToTheEdgesAndNoFurther) {
  EXPECT_EQ(pointer->CurMousePos, (Vec3{960, 540, 0}));
  EXPECT_FALSE(pictureShown()) << "hidden until the pad moves it";
  h.press("right");  // the keyboard drives the menus, not the virtual pointer
  h.frame();
  EXPECT_EQ(pointer->CurMousePos.x, 960);
  Gamepads::SetAxis(pad, PadAxis::LeftX, 1.f);
  Gamepads::SetAxis(pad, PadAxis::LeftY, 1.f);  // down
  h.frame(60);
  EXPECT_EQ(pointer->CurMousePos, (Vec3{1920, 0, 0}));
  EXPECT_TRUE(pictureShown());
  Gamepads::SetAxis(pad, PadAxis::LeftX, -1.f);
  Gamepads::SetAxis(pad, PadAxis::LeftY, -1.f);
  h.frame(60);
  EXPECT_EQ(pointer->CurMousePos, (Vec3{0, 1080, 0}));
  Gamepads::SetAxis(pad, PadAxis::LeftX, 0.1f);  // resting noise
  Gamepads::SetAxis(pad, PadAxis::LeftY, 0);
  h.frame(10);
  EXPECT_EQ(pointer->CurMousePos, (Vec3{0, 1080, 0}));
  h.seconds(5.5);
  EXPECT_FALSE(pictureShown()) << "hidden again when the pad leaves it";
}

TEST_F(PointerTest, AHeldConfirmClicksOnceAndNothingHappensWhileSwitchedOff) {
  // 500 px right of the middle: over the button.
  Gamepads::SetAxis(pad, PadAxis::LeftX, 1.f);
  h.frame(10);
  Gamepads::SetAxis(pad, PadAxis::LeftX, 0);
  h.frame(2);
  ASSERT_EQ(pointer->CurMousePos.x, 1460);
  EXPECT_NE(pointer->CurrentButton.get(), nullptr);
  Gamepads::SetButton(pad, PadButton::A, true);
  h.frame(20);
  EXPECT_EQ(clicks, 1);
  Gamepads::SetButton(pad, PadButton::A, false);
  h.frame(2);
  pointer->SetOn(false);
  EXPECT_EQ(pointer->CurrentButton.get(), nullptr);
  Gamepads::SetAxis(pad, PadAxis::LeftX, -1.f);
  h.frame(10);
  Gamepads::SetAxis(pad, PadAxis::LeftX, 0);
  h.frame(2);
  EXPECT_EQ(pointer->CurMousePos.x, 1460) << "it does not move while off";
  // Nothing selected in the menu either: a confirm now could only come from the pointer.
  EventSystem::current()->SetSelectedGameObject(nullptr);
  Gamepads::SetButton(pad, PadButton::A, true);
  h.frame(10);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(pictureShown());
}

}  // namespace
}  // namespace inputtest

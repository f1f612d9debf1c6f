// Menu navigation: moving the selection with the axes (automatic and
// explicit), the repeat timing of a held key, submit and cancel.
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

std::string ButtonJson(const std::string& name, float x, float y, int arg) {
  return R"({"name": ")" + name + R"(", "rect": {"pos": [)" + Format("{0}, {1}", x, y) +
         R"(], "size": [160, 60]}, "components": [{"type": "Image"},
           {"type": "Button", "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": )" +
         std::to_string(arg) + "}]}]}";
}

std::string CanvasWith(const std::vector<std::string>& children) {
  std::string s = R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [)";
  for (size_t i = 0; i < children.size(); ++i) s += (i ? "," : "") + children[i];
  return s + "]}";
}

TEST_F(UiTest, ArrowsMoveTheSelectionAndSubmitClicksIt) {
  // A B
  // C D
  load(CanvasWith({ButtonJson("A", -150, 100, 1), ButtonJson("B", 150, 100, 2), ButtonJson("C", -150, -100, 3),
                   ButtonJson("D", 150, -100, 4)}),
       R"(, "firstSelected": {"ref": "Canvas/A"})");
  h.frame();
  EventSystem* es = EventSystem::current();
  ASSERT_EQ(es->currentSelectedGameObject(), &h.get("Canvas/A"));
  struct Step {
    const char* key;
    const char* selected;
  } steps[] = {{"down", "Canvas/C"}, {"right", "Canvas/D"}, {"right", "Canvas/D"},
               {"up", "Canvas/B"},   {"left", "Canvas/A"},  {"up", "Canvas/A"}};
  for (const Step& s : steps) {
    h.press(s.key);
    h.frame();
    EXPECT_EQ(es->currentSelectedGameObject()->path(), s.selected) << "after " << s.key;
  }
  // An explicit link overrides the geometry.
  auto* a = get<Button>("Canvas/A");
  a->navigation.mode = Navigation::Mode::Explicit;
  a->navigation.selectOnDown = get<Button>("Canvas/D");
  h.press("down");
  h.frame();
  EXPECT_EQ(es->currentSelectedGameObject()->path(), "Canvas/D");
  h.press("return");
  EXPECT_EQ(calls(), std::vector<std::string>{"Take(4)"});
  // Automatic moves pass over a widget that is not interactable.
  get<Button>("Canvas/C")->interactable = false;
  h.press("left");
  h.frame();
  EXPECT_EQ(es->currentSelectedGameObject()->path(), "Canvas/A");
}

TEST_F(UiTest, AHeldDirectionRepeatsAfterTheDelayThenAtTheRate) {
  std::vector<std::string> list;
  for (int i = 0; i < 8; ++i) list.push_back(ButtonJson("L" + std::to_string(i), 0, 400 - 100.f * i, i));
  load(CanvasWith(list), R"(, "firstSelected": {"ref": "Canvas/L0"})");
  h.frame();
  EventSystem* es = EventSystem::current();
  auto index = [&] { return es->currentSelectedGameObject()->name; };
  h.hold("down", true);
  h.frame();
  EXPECT_EQ(index(), "L1");
  // Frames of 1/60 s after the first move: repeat at 0.5 s, then every 0.1 s.
  struct Check {
    int frame;
    const char* selected;
  } checks[] = {{28, "L1"}, {31, "L2"}, {35, "L2"}, {37, "L3"}, {43, "L4"}};
  int done = 0;
  for (const Check& c : checks) {
    h.frame(c.frame - done);
    done = c.frame;
    EXPECT_EQ(index(), c.selected) << "at frame " << c.frame;
  }
  // Navigation runs on real time: a stopped game clock does not stop it.
  Time::timeScale = 0;
  h.frame(6);
  EXPECT_EQ(index(), "L5");
}

TEST_F(UiTest, CancelGoesToListenersWithTheSelection) {
  load(CanvasWith({ButtonJson("A", 0, 0, 1)}), R"(, "firstSelected": {"ref": "Canvas/A"}, "cancelButton": "Key1")");
  std::vector<GameObject*> seen;
  EventSystem* es = EventSystem::current();
  AddValueListener<GameObject*>(es->onCancel, [&](GameObject* g) { seen.push_back(g); });
  h.frame();
  h.press("escape");  // not the cancel button any more
  EXPECT_TRUE(seen.empty());
  Input::SetJoystickButton(1, true);
  h.frame();
  Input::SetJoystickButton(1, false);
  h.frame();
  EXPECT_EQ(seen, std::vector<GameObject*>{&h.get("Canvas/A")});
}

}  // namespace
}  // namespace uitest

/*
 * Runs automation scripts against a small menu and checks both what they do and the exact message
 * they give when they fail. The menu is loaded from JSON, and its buttons and toggle are bound by
 * name to a counter component, so a step that reaches a widget shows up as a changed total or
 * flag. A script run returns an empty string on success, or else a message with the script's name
 * and line. The fixture registers the counter type before it loads the menu, because the scene
 * refers to it by name. The last test swaps in its own backend to see which steps had taken effect
 * when a screenshot was drawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/scene/describe.h"
#include "platform/core/format.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "support/harness.h"
#include "support/log_capture.h"

using namespace engine;

namespace {

// The target of the menu's bindings. The names registered in describe are the ones that the
// scene's "call" entries and the script's press steps use after "Counter.", so renaming one means
// changing those strings as well.
struct Counter : Component {
  int total = 0;
  bool on = true;
  void Add(int n) { total += n; }
  void Reset() { total = 0; }
  void SetOn(bool v) { on = v; }
  static void describe(Describer<Counter>& d) {
    d.method("Add", &Counter::Add);
    d.method("Reset", &Counter::Reset);
    d.method("SetOn", &Counter::SetOn);
  }
};

// The layout serves particular tests. Add is bound with 3 on one button and with 5 on two, which
// gives a unique and an ambiguous match. Reset sits only on an inactive button. Veil lies over
// Volume, is larger and comes later among the siblings, so once active it takes the pointer. The
// text of BtnPlay belongs to its child.
const char* kMenu = R"({"objects": [
  {"name": "Logic", "components": [{"type": "Counter"}]},
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Main", "rect": {"anchor": "stretch"}, "children": [
      {"name": "Title", "rect": {"size": [400, 80]}, "components": [{"type": "Text", "text": "Countersteer"}]},
      {"name": "BtnPlay", "rect": {"pos": [0, -200], "size": [300, 90]},
       "components": [{"type": "Image"},
                      {"type": "Button", "onClick": [{"target": "Logic", "call": "Counter.Add", "arg": 3}]}],
       "children": [{"name": "Label", "rect": {"anchor": "stretch", "size": [0, 0]},
                     "components": [{"type": "Text", "text": "Play"}]}]},
      {"name": "Name", "rect": {"pos": [0, 200], "size": [300, 60]},
       "components": [{"type": "Image"}, {"type": "InputField"}]},
      {"name": "BtnFive", "rect": {"pos": [400, 0], "size": [100, 50]},
       "components": [{"type": "Image"},
                      {"type": "Button", "onClick": [{"target": "Logic", "call": "Counter.Add", "arg": 5}]}]},
      {"name": "BtnFiveToo", "rect": {"pos": [400, 100], "size": [100, 50]},
       "components": [{"type": "Image"},
                      {"type": "Button", "onClick": [{"target": "Logic", "call": "Counter.Add", "arg": 5}]}]},
      {"name": "BtnReset", "active": false, "rect": {"pos": [400, 200], "size": [100, 50]},
       "components": [{"type": "Image"},
                      {"type": "Button", "onClick": [{"target": "Logic", "call": "Counter.Reset"}]}]},
      {"name": "Volume", "rect": {"pos": [0, -400], "size": [1000, 40]},
       "components": [{"type": "Image"}, {"type": "Slider", "value": 0.5}]},
      {"name": "Veil", "active": false, "rect": {"pos": [0, -400], "size": [1200, 100]},
       "components": [{"type": "Image"}]},
      {"name": "Sound", "rect": {"pos": [-400, 0], "size": [50, 50]},
       "components": [{"type": "Image"},
                      {"type": "Toggle", "onValueChanged": [{"target": "Logic", "call": "Counter.SetOn"}]}]}]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]})";

struct Automation : ::testing::Test {
  cstest::Harness h;
  Counter* counter = nullptr;
  void SetUp() override {
    RegisterComponent<Counter>("Counter");
    ASSERT_FALSE(h.loadSceneText(kMenu).empty());
    // The pointer is into the loaded scene, so it is only good while that scene lives.
    counter = h.get("Logic").GetComponent<Counter>();
    h.frame();
  }
};

TEST_F(Automation, ButtonBoundInDataIsClickedByPath) {
  ASSERT_TRUE(h.click("Canvas/Main/BtnPlay"));
  EXPECT_EQ(counter->total, 3);
  // The path names the button, yet the text found is that of its Label child.
  EXPECT_EQ(h.text("Canvas/Main/BtnPlay"), "Play");
  EXPECT_EQ(h.runScript("click Canvas/Main/BtnPlay\nclick Canvas/Main/BtnPlay\n"), "");
  // The direct click gave 3 and the two scripted ones add 3 each, hence 9.
  EXPECT_EQ(counter->total, 9);
}

TEST_F(Automation, ScriptStepsAndTheirFailures) {
  // Both text steps take the rest of the line after the path, so "Ada Lovelace" needs no quotes.
  EXPECT_EQ(h.runScript("type Canvas/Main/Name Ada Lovelace\nexpect-text Canvas/Main/Name Ada Lovelace\n"
                        "wait 0.5\nexpect-text Canvas/Main/Title Countersteer\n"),
            "");
  struct Case {
    const char* script;
    const char* failure;
  } cases[] = {
      {"expect-text Canvas/Main/Title Drift", "test script:1: expect-text Canvas/Main/Title: expected \"Drift\", found \"Countersteer\""},
      {"wait 1\nclick Canvas/Main/Nope", "test script:2: click: no object at path Canvas/Main/Nope"},
      {"jump Canvas", "test script:1: unknown step \"jump\""},
      {"wait soon", "test script:1: wait needs a number of seconds"},
  };
  for (auto& c : cases) EXPECT_EQ(h.runScript(c.script), c.failure) << c.script;
  // An object that exists but is inactive gets a different message from a path that leads nowhere.
  h.find("Canvas/Main/BtnPlay")->SetActive(false);
  EXPECT_EQ(h.runScript("click Canvas/Main/BtnPlay"), "test script:1: click Canvas/Main/BtnPlay: the object is inactive");
}

TEST_F(Automation, WaitUntilActiveAndDump) {
  GameObject* btn = h.find("Canvas/Main/BtnPlay");
  btn->SetActive(false);
  struct Later : Component {
    Ref<GameObject> target;
    Routine Show() {
      // The delay runs on real time, so it doesn't depend on the game's time scale.
      co_await WaitForSecondsRealtime(0.5f);
      target->SetActive(true);
    }
  };
  auto* l = GameObject::Create("later")->AddComponent<Later>();
  l->target = btn;
  l->StartRoutine(l->Show());
  // The button is still inactive when the script starts. Without the wait the click would fail as
  // it does in the test above; here it is held back until the routine has switched the button on.
  EXPECT_EQ(h.runScript("wait-until Canvas/Main/BtnPlay active\nclick Canvas/Main/BtnPlay"), "");
  EXPECT_EQ(counter->total, 3);
  std::string dump = h.dumpUi();
  EXPECT_NE(dump.find("Canvas/Main/Title text=\"Countersteer\""), std::string::npos) << dump;
}

TEST_F(Automation, PressClicksTheOneWidgetBoundToAnOperation) {
  // With the argument 3 only BtnPlay matches, as the other two Add buttons pass 5. SetOn needs no
  // argument because a single toggle calls it.
  EXPECT_EQ(h.runScript("press Counter.Add 3\npress Counter.SetOn\n"), "");
  EXPECT_EQ(counter->total, 3);
  EXPECT_FALSE(counter->on);  // the toggle went through its click, so its value changed
  EXPECT_EQ(h.runScript("press Counter.Add 3.0\n"), "");  // numbers match by value
  EXPECT_EQ(counter->total, 6);

  // None of these scripts may click anything: an ambiguous press lists its candidates instead of
  // choosing one, and a press without a usable match says so, naming widgets that are merely
  // inactive or disabled. The total of 6 after the loop confirms it.
  struct Case {
    const char* script;
    const char* failure;
  } cases[] = {
      {"press Counter.Add", "test script:1: press Counter.Add: 3 buttons or toggles call it (Canvas/Main/BtnPlay, "
                            "Canvas/Main/BtnFive, Canvas/Main/BtnFiveToo); name one with click PATH or give the argument"},
      {"press Counter.Add 5", "test script:1: press Counter.Add(5): 2 buttons or toggles call it (Canvas/Main/BtnFive, "
                              "Canvas/Main/BtnFiveToo); name one with click PATH or give the argument"},
      {"press Counter.Add 4", "test script:1: press Counter.Add(4): no active, interactable button or toggle calls it"},
      {"press Counter.Reset", "test script:1: press Counter.Reset: no active, interactable button or toggle calls it "
                              "(inactive or disabled: Canvas/Main/BtnReset)"},
      {"press Add", "test script:1: press needs COMPONENT.OPERATION, got \"Add\""},
  };
  for (auto& c : cases) EXPECT_EQ(h.runScript(c.script), c.failure) << c.script;
  EXPECT_EQ(counter->total, 6);

  // A disabled twin leaves one to press.
  h.get("Canvas/Main/BtnFiveToo").GetComponent<Button>()->SetInteractable(false);
  EXPECT_EQ(h.runScript("press Counter.Add 5"), "");
  // With its twin out of play, BtnFive is the only match for 5, and 6 + 5 = 11.
  EXPECT_EQ(counter->total, 11);
}

TEST_F(Automation, DumpShowsTimeScaleAndBoundOperations) {
  Time::timeScale = 0.5f;
  std::string dump = h.dumpUi();
  // Put back straight after the dump, since the time scale is global and would slow later frames.
  Time::timeScale = 1;
  // rfind with position 0 matches only at the start, so this checks that the dump opens with the
  // time scale.
  EXPECT_EQ(dump.rfind("timeScale=0.5\n", 0), 0u) << dump;
  // Each expected line includes its line break, so extra marks at its end would fail the check as
  // well.
  for (const char* line : {"Canvas/Main/BtnPlay (selectable) click=Counter.Add(3)\n",
                           "Canvas/Main/Sound [on] (selectable) change=Counter.SetOn\n",
                           "Canvas/Main/BtnReset (inactive) (disabled) click=Counter.Reset\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

TEST_F(Automation, DragMovesASliderByScreenPixels) {
  auto* volume = h.get("Canvas/Main/Volume").GetComponent<Slider>();
  // Drag distances are in screen pixels, so the width is read from the screen rectangle and not
  // from the 1000 units in the scene, which may be scaled.
  float width = h.get("Canvas/Main/Volume").rectTransform()->screenRect().width;
  // A fifth of the bar to the right, then back past the start.
  EXPECT_EQ(h.runScript(Format("drag Canvas/Main/Volume {0} 0\n", width * 0.2f)), "");
  // The slider starts at 0.5 and a fifth of the bar adds 0.2.
  EXPECT_NEAR(volume->value(), 0.7f, 0.01f);
  EXPECT_FALSE(Input::GetMouseButton(0));  // released at the end
  // A whole width to the left would take 0.7 to -0.3, so the value stops at 0. The 30 pixels of
  // vertical movement make no difference to a horizontal slider.
  EXPECT_EQ(h.runScript(Format("drag Canvas/Main/Volume {0} 30\n", -width)), "");
  EXPECT_EQ(volume->value(), 0);

  // Veil now covers the slider's centre. The drag must fail and name what is in the way, leaving
  // the value alone.
  h.get("Canvas/Main/Veil").SetActive(true);
  EXPECT_EQ(h.runScript("drag Canvas/Main/Volume 50 0"),
            "test script:1: drag Canvas/Main/Volume: the pointer at its centre lands on Canvas/Main/Veil");
  EXPECT_EQ(volume->value(), 0);
  EXPECT_EQ(h.runScript("drag Canvas/Main/Volume 50"), "test script:1: drag needs 3 argument(s)");
  EXPECT_EQ(h.runScript("drag Canvas/Main/Volume far 0"), "test script:1: drag needs PATH DX DY (screen pixels)");
}

// A backend that draws nothing but notes what the screen would show when a
// requested shot is written.
struct ShotBackend : HeadlessBackend {
  // Not owned; it must be set before a shot is rendered, because render reads the total through
  // it.
  Counter* counter = nullptr;
  std::string pending;
  std::vector<int> shots;  // counter total at each written shot
  // Only notes the request and reports success. The shot counts as taken at the next render, so
  // whatever the script does in between would show in it.
  bool captureScreenshot(const std::string& path, std::string&) override {
    pending = path;
    return true;
  }
  void render() override {
    if (!pending.empty()) shots.push_back(counter->total);
    // Cleared after each render, so one request yields one entry.
    pending.clear();
  }
};

TEST_F(Automation, ScreenshotShowsTheStepsBeforeItOnly) {
  ShotBackend shots;
  shots.counter = counter;
  // The engine is given a pointer to a local object, so the harness's backend is put back before
  // this one goes out of scope.
  Engine::SetBackend(&shots);
  std::string result = h.runScript("click Canvas/Main/BtnPlay\nscreenshot a.png\nclick Canvas/Main/BtnPlay\n"
                                   "screenshot b.png\nquit\n");
  Engine::SetBackend(&h.backend());
  EXPECT_EQ(result, "");
  // The first shot must see 3. If the script ran its second click before a frame was rendered, the
  // first entry would be 6.
  EXPECT_EQ(shots.shots, (std::vector<int>{3, 6}));
  EXPECT_EQ(counter->total, 6);
}

}  // namespace

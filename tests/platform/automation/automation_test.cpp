#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/scene/describe.h"
#include "support/harness.h"
#include "support/log_capture.h"

using namespace engine;

namespace {

struct Counter : Component {
  int total = 0;
  void Add(int n) { total += n; }
  static void describe(Describer<Counter>& d) { d.method("Add", &Counter::Add); }
};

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
       "components": [{"type": "Image"}, {"type": "InputField"}]}]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]})";

struct Automation : ::testing::Test {
  cstest::Harness h;
  Counter* counter = nullptr;
  void SetUp() override {
    RegisterComponent<Counter>("Counter");
    ASSERT_FALSE(h.loadSceneText(kMenu).empty());
    counter = h.get("Logic").GetComponent<Counter>();
    h.frame();
  }
};

TEST_F(Automation, ButtonBoundInDataIsClickedByPath) {
  ASSERT_TRUE(h.click("Canvas/Main/BtnPlay"));
  EXPECT_EQ(counter->total, 3);
  EXPECT_EQ(h.text("Canvas/Main/BtnPlay"), "Play");
  EXPECT_EQ(h.runScript("click Canvas/Main/BtnPlay\nclick Canvas/Main/BtnPlay\n"), "");
  EXPECT_EQ(counter->total, 9);
}

TEST_F(Automation, ScriptStepsAndTheirFailures) {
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
  h.find("Canvas/Main/BtnPlay")->SetActive(false);
  EXPECT_EQ(h.runScript("click Canvas/Main/BtnPlay"), "test script:1: click Canvas/Main/BtnPlay: the object is inactive");
}

TEST_F(Automation, WaitUntilActiveAndDump) {
  GameObject* btn = h.find("Canvas/Main/BtnPlay");
  btn->SetActive(false);
  struct Later : Component {
    Ref<GameObject> target;
    Routine Show() {
      co_await WaitForSecondsRealtime(0.5f);
      target->SetActive(true);
    }
  };
  auto* l = GameObject::Create("later")->AddComponent<Later>();
  l->target = btn;
  l->StartRoutine(l->Show());
  EXPECT_EQ(h.runScript("wait-until Canvas/Main/BtnPlay active\nclick Canvas/Main/BtnPlay"), "");
  EXPECT_EQ(counter->total, 3);
  std::string dump = h.dumpUi();
  EXPECT_NE(dump.find("Canvas/Main/Title text=\"Countersteer\""), std::string::npos) << dump;
}

// A backend that draws nothing but notes what the screen would show when a
// requested shot is written.
struct ShotBackend : HeadlessBackend {
  Counter* counter = nullptr;
  std::string pending;
  std::vector<int> shots;  // counter total at each written shot
  bool captureScreenshot(const std::string& path, std::string&) override {
    pending = path;
    return true;
  }
  void render() override {
    if (!pending.empty()) shots.push_back(counter->total);
    pending.clear();
  }
};

TEST_F(Automation, ScreenshotShowsTheStepsBeforeItOnly) {
  ShotBackend shots;
  shots.counter = counter;
  Engine::SetBackend(&shots);
  std::string result = h.runScript("click Canvas/Main/BtnPlay\nscreenshot a.png\nclick Canvas/Main/BtnPlay\n"
                                   "screenshot b.png\nquit\n");
  Engine::SetBackend(&h.backend());
  EXPECT_EQ(result, "");
  EXPECT_EQ(shots.shots, (std::vector<int>{3, 6}));
  EXPECT_EQ(counter->total, 6);
}

}  // namespace

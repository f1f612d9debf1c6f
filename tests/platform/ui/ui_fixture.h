// A fresh engine with the UI types registered, scenes built from JSON text,
// and a receiver component whose bindable operations record their calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/scene/loader.h"
#include "platform/ui/register_ui.h"
#include "support/harness.h"

namespace uitest {
using namespace engine;

// Records every bound call as "Name(value)".
struct Taker : Component {
  std::vector<std::string> calls;
  void Take(int v) { calls.push_back("Take(" + std::to_string(v) + ")"); }
  void TakeFloat(float v) { calls.push_back("TakeFloat(" + Format("{0}", v) + ")"); }
  void TakeBool(bool v) { calls.push_back(std::string("TakeBool(") + (v ? "true" : "false") + ")"); }
  void TakeString(const std::string& v) { calls.push_back("TakeString(" + v + ")"); }
  static void describe(Describer<Taker>& d) {
    d.method("Take", &Taker::Take)
        .method("TakeFloat", &Taker::TakeFloat)
        .method("TakeBool", &Taker::TakeBool)
        .method("TakeString", &Taker::TakeString);
  }
};

struct UiTest : ::testing::Test {
  cstest::Harness h;

  void SetUp() override {
    RegisterUiTypes();
    RegisterComponent<Taker>("Taker");
  }
  void TearDown() override {
    Display::width = 1920;
    Display::height = 1080;
  }

  // Builds {"objects": [ <objects> ]} plus a receiver "Receiver" and an
  // "EventSystem" (with `eventSystemFields`, e.g. `, "repeatDelay": 1`), and starts them.
  void load(const std::string& objects, const std::string& eventSystemFields = "") {
    std::string text = R"({"objects": [{"name": "Receiver", "components": [{"type": "Taker"}]},
                                       {"name": "EventSystem", "components": [{"type": "EventSystem")" +
                       eventSystemFields + "}]}," + objects + "]}";
    auto roots = h.loadSceneText(text);
    ASSERT_FALSE(roots.empty()) << "scene did not load (" << SceneLoader::lastErrorCount() << " faults)";
  }

  std::vector<std::string>& calls() { return h.get("Receiver").GetComponent<Taker>()->calls; }
  template <class T>
  T* get(const std::string& path) {
    T* c = h.get(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  Vec2 centre(const std::string& path) { return h.get(path).rectTransform()->screenRect().center(); }

  void clickAt(Vec2 p) {
    h.mouse(p, true);
    h.frame();
    h.mouse(p, false);
    h.frame();
  }
  void tapAt(Vec2 p) {
    h.touch(0, p, TouchPhase::Began);
    h.frame();
    h.touch(0, p, TouchPhase::Ended);
    h.frame();
  }
};

}  // namespace uitest

// The log console (counters, filters, the entry cap, stack traces and copy, scroll lock, the
// notification strip) and the plain dump (F12, four fingers as a phone), on the shipped templates.
#include <gtest/gtest.h>

#include "debug/my_debug.h"
#include "debug/portable_console.h"
#include "debug/register_debug.h"
#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"
#include "platform/system/clipboard.h"
#include "platform/system/platform_info.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "support/harness.h"

namespace {
using namespace engine;

// Each test starts from an empty scene holding one console made from the template, found by object
// name and borrowed from the scene, which owns it. Messages go in through Log, and the results are
// read both from the component and from the texts and active flags of its objects.
class ConsoleTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  PortableConsole* console = nullptr;
  void SetUp() override {
    RegisterDebugTypes();
    // The flag is static and outlives a test, so it is cleared before the template is
    // instantiated. Left set by the test before, it could make this console take itself for a
    // second one.
    PortableConsole::loaded = false;
    h.loadSceneText(R"({"objects": []})");
    Instantiate(Resources::Load("Debug/PortableConsole"));
    console = h.get("PortableConsole").GetComponent<PortableConsole>();
    h.frame();
  }
  // Puts the platform back even when an ASSERT ends a test early, so the phone platform set by the
  // dump test can't leak into the tests that follow.
  void TearDown() override { ResetRuntimePlatform(); }
  // Builds the path of a severity's counter label, so "Info" reads the text under
  // ToggleInfoButton. This is the drawn text, capped at "99+", where console->counter() gives the
  // real number.
  std::string Counter(const char* kind) {
    return h.text(std::string("PortableConsole/Canvas/Console/TopBar/FirstTopBar/Toggle") + kind + "Button/Counter");
  }
  GameObject& Window() { return h.get("PortableConsole/Canvas/Console"); }
  GameObject& StackTrace() { return h.get("PortableConsole/Canvas/Console/StackTrace"); }
};

// 99 is the last number shown as it is; 100 is the first to turn into "99+".
TEST(ConsoleCounters, ShowTheCountUpTo99ThenNinetyNinePlus) {
  const std::pair<uint32_t, const char*> cases[] = {{0, "0"}, {7, "7"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
  for (auto [n, text] : cases) EXPECT_EQ(PortableConsole::GetCounterText(n), text);
}

TEST_F(ConsoleTest, CountersCountEverySeverityAndTheFilterDecidesTheRows) {
  console->ShowConsoleContent();
  Log::Info("one");
  Log::Warning("two");
  Log::Error("three");
  Log::Exception("four");
  EXPECT_EQ(Counter("Info"), "1");
  EXPECT_EQ(Counter("Warning"), "1");
  EXPECT_EQ(Counter("Error"), "2") << "exceptions count as errors";
  // Four messages make four rows but three counters: 1 + 1 + 2, the exception sharing the error
  // counter.
  EXPECT_EQ(console->drawnRows(), 4);

  // Warnings only: an error raises its counter but draws no row.
  GameObject& infoButton = h.get("PortableConsole/Canvas/Console/TopBar/FirstTopBar/ToggleInfoButton");
  // Both severities start visible, so one click on each button hides them and leaves Warning as
  // the whole filter. Of the four rows just the warning stays, which shows that the error button
  // hides exceptions too.
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/TopBar/FirstTopBar/ToggleInfoButton"));
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/TopBar/FirstTopBar/ToggleErrorButton"));
  EXPECT_EQ(console->logFilter(), static_cast<int>(PortableConsoleLogType::Warning));
  EXPECT_EQ(console->drawnRows(), 1);
  EXPECT_LT(infoButton.GetComponent<Image>()->color.r, 1.f) << "a hidden severity's button is greyed";
  Log::Error("five");
  EXPECT_EQ(Counter("Error"), "3");
  EXPECT_EQ(console->drawnRows(), 1);
  Log::Warning("six");
  EXPECT_EQ(console->drawnRows(), 2);

  // Clearing leaves an open stack-trace window open.
  console->ShowStackTrace(console->logs().front());
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/TopBar/FirstTopBar/ClearButton"));
  EXPECT_TRUE(console->logs().empty());
  EXPECT_EQ(Counter("Warning"), "0");
  EXPECT_EQ(console->drawnRows(), 0);
  EXPECT_TRUE(StackTrace().activeSelf());
}

TEST_F(ConsoleTest, TheListKeepsTheLastThousandEntriesAndTheCountersTheTrueTotals) {
  for (int i = 0; i < 1205; ++i) Log::Info("line {0}", i);
  EXPECT_EQ(console->logs().size(), PortableConsole::kMaxLogs);
  EXPECT_EQ(console->logs().front().Name, "line 205");
  EXPECT_EQ(console->counter(PortableConsoleLogType::Info), 1205u);
  EXPECT_EQ(Counter("Info"), "99+");
  // The entries were logged with the window closed; opening it has to draw the rows for what the
  // list kept.
  console->ShowConsoleContent();
  EXPECT_EQ(console->drawnRows(), 1000);
  Log::Info("line 1205");
  h.frame();
  EXPECT_EQ(console->drawnRows(), 1000) << "the oldest row leaves as the newest comes";
}

TEST_F(ConsoleTest, ARowOpensItsStackTraceWhichCopiesToTheClipboard) {
  console->ShowConsoleContent();
  Log::Warning("tyre pressure low");
  GameObject* row = nullptr;
  // Inactive children of the list are passed over, so row ends up as the last active one, here the
  // row of the single message logged.
  for (Transform* t : h.get("PortableConsole/Canvas/Console/MainContent/Content").transform().children())
    if (t->gameObject()->activeSelf()) row = t->gameObject();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->transform().Find("Content")->gameObject()->GetComponent<Text>()->text, "tyre pressure low");
  row->GetComponent<Button>()->Press();
  EXPECT_TRUE(StackTrace().activeSelf());
  EXPECT_EQ(h.text("PortableConsole/Canvas/Console/StackTrace/TopBar/Name"), "tyre pressure low");
  const std::string shown =
      h.text("PortableConsole/Canvas/Console/StackTrace/ScrollRect/Viewport/Content/TextField");
  // rfind with position 0 tests for a prefix: it gives 0 when the text starts with the message and
  // its line break, and npos otherwise.
  EXPECT_EQ(shown.rfind("tyre pressure low\n", 0), 0u);
  EXPECT_GT(shown.size(), std::string("tyre pressure low\n").size()) << "the trace follows the message";
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/StackTrace/TopBar/CopyButton"));
  // The clipboard must hold exactly what the window shows, the message as well as the trace.
  EXPECT_EQ(GetClipboardText(), shown);
}

TEST_F(ConsoleTest, TheStripShowsTheNewestMessageOnlyWhileTheListIsClosed) {
  Log::Error("brakes gone");
  GameObject& strip = h.get("PortableConsole/Canvas/Notification");
  EXPECT_TRUE(strip.activeSelf());
  EXPECT_EQ(h.text("PortableConsole/Canvas/Notification/NotificationImage/NotificationText"), "brakes gone");
  // Compared with the style in the console's own resources, so changing the error colour there
  // doesn't break the test.
  EXPECT_EQ(h.get("PortableConsole/Canvas/Notification/NotificationImage").GetComponent<Image>()->color,
            console->_resources->DefaultStyle.ErrorColor);
  // The strip is itself a button: clicking it opens the window and hides both the strip and the
  // toggle button.
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Notification"));
  EXPECT_TRUE(Window().activeSelf());
  EXPECT_FALSE(strip.activeSelf());
  EXPECT_FALSE(h.get("PortableConsole/Canvas/ToggleButton").activeSelf());
  // A message that arrives while the window is open must not bring the strip back.
  Log::Info("quiet");
  EXPECT_FALSE(strip.activeSelf());
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/TopBar/FirstTopBar/CloseButton"));
  EXPECT_FALSE(Window().activeSelf());
  EXPECT_TRUE(h.get("PortableConsole/Canvas/ToggleButton").activeSelf());
}

TEST_F(ConsoleTest, ScrollLockHoldsTheListWhereItIs) {
  console->ShowConsoleContent();
  for (int i = 0; i < 40; ++i) Log::Info("fill {0}", i);
  auto* list = h.get("PortableConsole/Canvas/Console/MainContent").GetComponent<ScrollRect>();
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/TopBar/FirstTopBar/ScrollLockButton"));
  EXPECT_TRUE(console->ScrollLocked);
  // The list is parked at position 1 while locked, and a new message must leave it there. After
  // unlocking, the next message moves it to 0, so the two checks can't both pass by the list
  // merely standing still.
  list->SetVerticalNormalizedPosition(1);
  Log::Info("while locked");
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1);
  ASSERT_TRUE(h.click("PortableConsole/Canvas/Console/TopBar/FirstTopBar/ScrollLockButton"));
  Log::Info("unlocked");
  EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0);
}

TEST_F(ConsoleTest, ASecondConsoleRemovesItself) {
  // The loaded flag is left as SetUp's console set it, unlike in SetUp, and the frame lets the
  // newcomer remove itself before the consoles are counted.
  Instantiate(Resources::Load("Debug/PortableConsole"));
  h.frame();
  int consoles = 0;
  for (auto* c : FindObjectsOfType<PortableConsole>()) consoles += c != nullptr;
  EXPECT_EQ(consoles, 1);
  Log::Info("once");
  // Read through the pointer from SetUp, so the first console is the one that must still be
  // counting, and one message must count once.
  EXPECT_EQ(console->counter(PortableConsoleLogType::Info), 1u);
}

TEST_F(ConsoleTest, ThePlainDumpOpensOnF12AndOnFourFingersAsAPhone) {
  MyDebug* dump = MyDebug::Instance();
  ASSERT_NE(dump, nullptr);
  h.frame();
  GameObject& panel = h.get("MyDebug/Canvas/Panel");
  EXPECT_FALSE(panel.activeSelf());
  Log::Info("alpha");
  Log::Warning("beta");
  // The key press is acted on during the next frame, so the panel is checked after it.
  h.press("F12");
  h.frame();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(dump->LogTxt->text, "alpha\nbeta\n");
  Log::Info("gamma");
  // "gamma" arrives while the panel is open. The update must rebuild the text rather than append
  // to it, or "alpha" and "beta" would appear twice.
  ASSERT_TRUE(h.click("MyDebug/Canvas/Panel/Bar/BtnUpdate"));
  EXPECT_EQ(dump->LogTxt->text, "alpha\nbeta\ngamma\n");
  ASSERT_TRUE(h.click("MyDebug/Canvas/Panel/Bar/BtnClose"));
  EXPECT_FALSE(panel.activeSelf());

  // Four fingers do nothing on the desktop; as a phone they open the dump every frame they stay.
  for (int f = 0; f < 4; ++f) h.touch(f, {100.f + 50 * f, 100}, TouchPhase::Stationary);
  h.frame();
  EXPECT_FALSE(panel.activeSelf());
  // The four touches are still held from the desktop check, so the platform is the one thing that
  // changes between the two results.
  SetRuntimePlatform(RuntimePlatform::Android);
  h.frame();
  EXPECT_TRUE(panel.activeSelf());
  // With the fingers still down, hiding lasts until the next frame, which opens the panel again.
  dump->Hide();
  h.frame();
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(dump->LogTxt->text, "alpha\nbeta\ngamma\n") << "shown again, not doubled";
}

}  // namespace

// The full log console for testers: a floating button opens a scrolling list of the log with
// counters and filters per severity, a scroll lock and a stack-trace view with copy; while the
// list is closed a strip shows the newest message. One per process, kept across scene loads.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "debug/game_object_pool.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Button;
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

// Severity flags; a filter is a set of them (all three = 7).
enum class PortableConsoleLogType : int { Info = 1, Warning = 2, Error = 4 };

struct PortableConsoleLog {
  PortableConsoleLogType LogType = PortableConsoleLogType::Info;
  std::string Name;     // the message
  std::string Details;  // the stack trace as delivered
  std::string Caster;   // Details without leading and trailing line breaks
};

struct PortableConsoleStyle {
  engine::Color FirstColor{1, 1, 1, 1};               // even rows
  engine::Color SecondColor{0.5f, 0.5f, 0.5f, 1};     // odd rows
  std::string InfoSprite, WarningSprite, ErrorSprite;  // row and stack-trace icons
  std::string ScrollLocked, ScrollUnlocked;            // scroll-lock button pictures
  engine::Color WarningColor{255 / 255.f, 193 / 255.f, 22 / 255.f, 125 / 255.f};
  engine::Color ErrorColor{234 / 255.f, 67 / 255.f, 53 / 255.f, 125 / 255.f};
  engine::Color LogColor{10 / 255.f, 170 / 255.f, 240 / 255.f, 125 / 255.f};
  static void describe(engine::Describer<PortableConsoleStyle>& d);
};

// The console's style record, on an object of the console's template.
class PortableConsoleResources : public engine::Component {
 public:
  PortableConsoleStyle DefaultStyle;
  static void describe(engine::Describer<PortableConsoleResources>& d);
};

class PortableConsole : public engine::Component {
 public:
  static inline bool loaded = false;  // a console exists already
  static inline const char* _defaultEventSystemName = "DefaultEventSystem";
  // The most entries kept; older ones are dropped (the counters keep counting).
  static constexpr size_t kMaxLogs = 1000;

  bool ScrollLocked = false;
  engine::Ref<PortableConsoleResources> _resources;
  engine::Ref<engine::GameObject> _logTemplate;  // row: Button, Image, "Icon", "Content", "Caster"
  engine::Ref<engine::Button> _toggleButton;
  bool _useDefaultButton = true;  // data only

  // Button operations.
  void OnClickClearButton();
  void OnClickInfoButton(engine::GameObject* image);
  void OnClickWarningButton(engine::GameObject* image);
  void OnClickErrorButton(engine::GameObject* image);
  void OnClickCloseButton() { HideConsoleContent(); }
  void OnScrollLockButton(engine::GameObject* image);
  void OnStackTraceCopyButton();
  void HideStackTrace();
  void ToggleContent();

  bool ChangeFilter(PortableConsoleLogType type);
  void ShowConsoleContent();
  void HideConsoleContent();
  void OnLogMessageReceived(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  void ClearDisplayedLogs();
  void RedrawConsoleLogs();
  // "99+" from 100 on.
  static std::string GetCounterText(uint32_t value);
  void ShowStackTrace(const PortableConsoleLog& log);

  // For tests and the dump: what the console holds.
  const std::deque<PortableConsoleLog>& logs() const { return _logs; }
  uint32_t counter(PortableConsoleLogType type) const;
  int logFilter() const { return _logFilter; }
  bool open() const;
  int drawnRows() const { return drawnRows_; }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void describe(engine::Describer<PortableConsole>& d);

 private:
  bool SetUp();
  void Receive(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  void DrawConsoleLog(const PortableConsoleLog& log, int counter);
  void ShowInGameNotification(const PortableConsoleLog& log);
  void UpdateLogCount();
  void ScrollToEnd();
  void TintFilterButton(engine::GameObject* image, bool shown);
  const PortableConsoleStyle& Style() const;
  const std::string& IconOf(PortableConsoleLogType type) const;

  std::map<PortableConsoleLogType, uint32_t> _logCounters{
      {PortableConsoleLogType::Info, 0}, {PortableConsoleLogType::Warning, 0}, {PortableConsoleLogType::Error, 0}};
  std::deque<PortableConsoleLog> _logs;
  int _logFilter = 7;
  GameObjectPool _logsPool;

  engine::Ref<engine::GameObject> _consoleContent;
  engine::Ref<engine::ScrollRect> _mainScrollRect;
  engine::Ref<engine::RectTransform> _logContainer;
  engine::Ref<engine::Text> InfoCounter, WarningCounter, ErrorCounter;
  engine::Ref<engine::GameObject> _stackTrace;
  engine::Ref<engine::Image> _stackTraceIcon;
  engine::Ref<engine::RectTransform> _stackTraceContent;
  engine::Ref<engine::Text> _stackTraceContentText;  // the trace's text, selectable by copy
  engine::Ref<engine::Text> _stackTraceName;
  engine::Ref<engine::GameObject> _notification;
  engine::Ref<engine::Text> _notificationText;
  engine::Ref<engine::Image> _notificationImage;

  engine::Subscription logSub_;
  bool owner_ = false;       // this is the one console (a second one destroys itself)
  bool receiving_ = false;   // inside the log handler: lines logged now wait in pending_
  std::vector<PortableConsoleLog> pending_;
  bool redrawDue_ = false;   // entries were dropped while open: redraw once this frame
  int drawnRows_ = 0;
  float rowHeight_ = 60;
};

// For trying the console out: F1 logs, F2 warns, F3 errs, F4 held errs every frame, F5 and F6
// report failures.
class PortableConsoleTestScript : public engine::Component {
 public:
  void Update() override;
};

/*
 * Stores log entries and draws those that pass the severity filter as rows borrowed from a pool.
 * Awake fills the pool only after SetUp has succeeded; SetUp also subscribes to the log. From then
 * on a message runs through OnLogMessageReceived to Receive, which stores and counts it, then
 * draws a row while the list is open or updates the notification strip while it is closed. _logs
 * is the source for redraws, while the rows, drawnRows_ and the container's height are a view that
 * RedrawConsoleLogs rebuilds from it.
 */
#include "debug/portable_console.h"

#include <algorithm>

#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/system/clipboard.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"

using engine::GameObject;
using engine::Log;
using engine::LogType;

namespace {

// Types not named here count as errors, so each message ends up with one of the three bits the
// filter knows.
PortableConsoleLogType SeverityOf(LogType type) {
  switch (type) {
    case LogType::Log: return PortableConsoleLogType::Info;
    case LogType::Warning: return PortableConsoleLogType::Warning;
    default: return PortableConsoleLogType::Error;  // error, assertion, exception
  }
}

// Inner breaks stay: "\r\nfoo\nbar\n" gives b = 2 and e = 8, so 7 characters are kept, "foo\nbar".
// Text made of breaks alone, or empty text, gives "".
std::string TrimLineBreaks(const std::string& s) {
  size_t b = s.find_first_not_of("\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of("\r\n");
  return s.substr(b, e - b + 1);
}

// Gives an empty Ref when the start, the path or the component is absent, so the users of these
// parts test them before use.
template <class T>
engine::Ref<T> Part(engine::Transform* from, const char* path) {
  engine::Transform* t = from ? from->Find(path) : nullptr;
  return engine::Ref<T>(t ? t->gameObject()->GetComponent<T>() : nullptr);
}
engine::Ref<GameObject> PartObject(engine::Transform* from, const char* path) {
  engine::Transform* t = from ? from->Find(path) : nullptr;
  return engine::Ref<GameObject>(t ? t->gameObject() : nullptr);
}

constexpr engine::Color kShown{1, 1, 1, 1};
constexpr engine::Color kHidden{0.5f, 0.5f, 0.5f, 1};

}  // namespace

void PortableConsoleStyle::describe(engine::Describer<PortableConsoleStyle>& d) {
  d.field("FirstColor", &PortableConsoleStyle::FirstColor, "even rows")
      .field("SecondColor", &PortableConsoleStyle::SecondColor, "odd rows")
      .field("InfoSprite", &PortableConsoleStyle::InfoSprite)
      .field("WarningSprite", &PortableConsoleStyle::WarningSprite)
      .field("ErrorSprite", &PortableConsoleStyle::ErrorSprite)
      .field("ScrollLocked", &PortableConsoleStyle::ScrollLocked)
      .field("ScrollUnlocked", &PortableConsoleStyle::ScrollUnlocked)
      .field("WarningColor", &PortableConsoleStyle::WarningColor)
      .field("ErrorColor", &PortableConsoleStyle::ErrorColor)
      .field("LogColor", &PortableConsoleStyle::LogColor);
}

void PortableConsoleResources::describe(engine::Describer<PortableConsoleResources>& d) {
  d.field("DefaultStyle", &PortableConsoleResources::DefaultStyle);
}

// --- life -------------------------------------------------------------------------------------

void PortableConsole::Awake() {
  // A second console leaves before owner_ is set, so its OnDestroy does not reset loaded and the
  // first console keeps its claim.
  if (loaded) {
    engine::Destroy(gameObject());
    return;
  }
  loaded = true;
  owner_ = true;
  engine::DontDestroyOnLoad(gameObject());
  if (!SetUp()) return;
  // SetUp finds the container, so the pool can be built only after it; without a container the
  // rows are made with no parent.
  engine::Transform* container = _logContainer ? &_logContainer->gameObject()->transform() : nullptr;
  // The constructor only records the settings; Init makes the 301 inactive rows. As the pool may
  // grow, a 302nd visible entry creates one more row.
  _logsPool = GameObjectPool(_logTemplate.get(), container, 301, true);
  _logsPool.Init();
}

bool PortableConsole::SetUp() {
  if (!engine::EventSystem::current()) {
    GameObject* es = GameObject::Create(_defaultEventSystemName);
    es->AddComponent<engine::EventSystem>();
  }
  // Checked before the subscription below, so a console without its style record receives no
  // messages.
  if (!_resources) {
    Log::Error("PortableConsoleResources is null!");
    return false;
  }
  engine::Transform* self = &gameObject()->transform();
  // Paths looked up from window start below Canvas/Console, those from self at the console's root.
  // Renaming an object in the template leaves the matching reference empty, and SetUp still
  // succeeds.
  engine::Transform* window = self->Find("Canvas/Console");
  _consoleContent = PartObject(self, "Canvas/Console");
  _mainScrollRect = Part<engine::ScrollRect>(window, "MainContent");
  if (engine::ScrollRect* sr = _mainScrollRect.get()) _logContainer = sr->content;
  InfoCounter = Part<engine::Text>(window, "TopBar/FirstTopBar/ToggleInfoButton/Counter");
  WarningCounter = Part<engine::Text>(window, "TopBar/FirstTopBar/ToggleWarningButton/Counter");
  ErrorCounter = Part<engine::Text>(window, "TopBar/FirstTopBar/ToggleErrorButton/Counter");
  _stackTrace = PartObject(window, "StackTrace");
  _stackTraceIcon = Part<engine::Image>(window, "StackTrace/TopBar/Icon");
  _stackTraceName = Part<engine::Text>(window, "StackTrace/TopBar/Name");
  _stackTraceContent = Part<engine::RectTransform>(window, "StackTrace/ScrollRect/Viewport/Content");
  _stackTraceContentText = Part<engine::Text>(window, "StackTrace/ScrollRect/Viewport/Content/TextField");
  _notification = PartObject(self, "Canvas/Notification");
  _notificationImage = Part<engine::Image>(self, "Canvas/Notification/NotificationImage");
  _notificationText = Part<engine::Text>(self, "Canvas/Notification/NotificationImage/NotificationText");
  // Row spacing comes from the template, but is at least 1 so that rows do not share a position.
  // With no template rowHeight_ stays at 60.
  if (engine::RectTransform* row = _logTemplate ? _logTemplate->rectTransform() : nullptr)
    rowHeight_ = std::max(row->sizeDelta.y, 1.f);

  // The strip and the toggle button call ToggleContent through their data, where scripts see it.
  if (engine::Button* b = _toggleButton.get()) b->gameObject()->SetActive(true);
  logSub_ = Log::messageReceived().Add(
      this, [this](const std::string& m, const std::string& trace, LogType t) { OnLogMessageReceived(m, trace, t); });
  UpdateLogCount();
  return true;
}

void PortableConsole::OnDestroy() {
  Log::messageReceived().Remove(logSub_);
  if (owner_) loaded = false;
}

void PortableConsole::LateUpdate() {
  if (!redrawDue_) return;
  // Cleared even when the list is closed, because ShowConsoleContent redraws everything on
  // opening.
  redrawDue_ = false;
  if (open()) RedrawConsoleLogs();
}

// --- messages ---------------------------------------------------------------------------------

void PortableConsole::OnLogMessageReceived(const std::string& condition, const std::string& stackTrace, LogType type) {
  if (receiving_) {
    // A line logged while a line is being shown (by a widget, say): shown after it, never
    // inside it, so the handler cannot recurse.
    pending_.push_back({SeverityOf(type), condition, stackTrace, {}});
    return;
  }
  receiving_ = true;
  Receive(condition, stackTrace, type);
  // The size is read anew on each turn because Receive may cause more lines to be appended. The
  // entry is moved out first, since such an append can reallocate the vector and leave a reference
  // into it dangling.
  for (size_t i = 0; i < pending_.size(); ++i) {
    PortableConsoleLog next = std::move(pending_[i]);
    // Receive takes a LogType, so the stored severity is turned back into one. An exception
    // returns as Error, which SeverityOf maps to the same severity.
    Receive(next.Name, next.Details,
            next.LogType == PortableConsoleLogType::Info      ? LogType::Log
            : next.LogType == PortableConsoleLogType::Warning ? LogType::Warning
                                                               : LogType::Error);
  }
  pending_.clear();
  receiving_ = false;
}

void PortableConsole::Receive(const std::string& condition, const std::string& stackTrace, LogType type) {
  PortableConsoleLog log{SeverityOf(type), condition, stackTrace, TrimLineBreaks(stackTrace)};
  _logs.push_back(log);
  if (_logs.size() > kMaxLogs) {
    // Read before the pop, while the front entry still exists. An entry hidden by the filter has
    // no row, so losing it leaves the drawn list as it was.
    const bool droppedShown = (_logFilter & static_cast<int>(_logs.front().LogType)) != 0;
    _logs.pop_front();
    // The shown rows now start one entry later; redraw once at the end of the frame rather
    // than for every line of a burst.
    if (droppedShown && open()) redrawDue_ = true;
  }
  // Filtered entries count too, and a dropped entry is not subtracted: after 1200 infos without a
  // clear the counter holds 1200 while _logs holds 1000.
  ++_logCounters[log.LogType];
  const bool shown = (_logFilter & static_cast<int>(log.LogType)) != 0;
  // With a redraw due the new entry is left to LateUpdate, which finds it in _logs; a row drawn
  // here would only be thrown away.
  if (shown && open() && !redrawDue_) DrawConsoleLog(log, drawnRows_);
  if (!ScrollLocked) ScrollToEnd();
  ShowInGameNotification(log);
  UpdateLogCount();
}

// Uses find because operator[] would insert a missing key, which a const method cannot do.
uint32_t PortableConsole::counter(PortableConsoleLogType type) const {
  auto it = _logCounters.find(type);
  return it == _logCounters.end() ? 0 : it->second;
}

bool PortableConsole::open() const { return _consoleContent && _consoleContent->activeSelf(); }

// --- rows -------------------------------------------------------------------------------------

void PortableConsole::ClearDisplayedLogs() {
  for (const auto& r : _logsPool.objects())
    if (GameObject* row = r.get()) row->SetActive(false);
  if (engine::RectTransform* c = _logContainer.get()) c->sizeDelta.y = 0;
  drawnRows_ = 0;
}

// Rows are numbered by drawnRows_, not by position in _logs, so hidden entries leave no gaps: for
// info, warning, info with warnings filtered out, the infos become rows 0 and 1.
void PortableConsole::RedrawConsoleLogs() {
  ClearDisplayedLogs();
  for (const PortableConsoleLog& log : _logs)
    if (_logFilter & static_cast<int>(log.LogType)) DrawConsoleLog(log, drawnRows_);
}

void PortableConsole::DrawConsoleLog(const PortableConsoleLog& log, int counter) {
  GameObject* row = _logsPool.GetGameObject();
  engine::RectTransform* container = _logContainer.get();
  // Leaving before drawnRows_ advances means an entry that got no row does not leave an empty
  // place in the list.
  if (!row || !container) return;
  const PortableConsoleStyle& style = Style();
  if (engine::Button* b = row->GetComponent<engine::Button>()) {
    // A reused row still carries the listener of its previous entry, which must go before the new
    // one is added. The lambda holds its own copy of the entry, because the one in _logs may be
    // dropped or cleared before the tap.
    b->onClick.listeners.RemoveOwner(this);
    b->onClick.AddListener(this, [this, log] { ShowStackTrace(log); });
  }
  if (engine::Image* bg = row->GetComponent<engine::Image>()) bg->color = counter % 2 == 0 ? style.FirstColor : style.SecondColor;
  if (auto icon = Part<engine::Image>(&row->transform(), "Icon")) icon->SetSprite(IconOf(log.LogType));
  if (auto t = Part<engine::Text>(&row->transform(), "Content")) t->text = log.Name;
  // A row has room for one line of the trace; the whole of it is a tap away.
  if (auto t = Part<engine::Text>(&row->transform(), "Caster")) t->text = log.Caster.substr(0, log.Caster.find('\n'));
  // Places the row by its centre, going down from the top: with a height of 60, row 0 sits at -30
  // and row 2 at -(30 + 120) = -150.
  if (engine::RectTransform* rt = row->rectTransform()) rt->anchoredPosition = {0, -(rowHeight_ / 2 + counter * rowHeight_)};
  // Claims the row: while it is inactive, the next GetGameObject could hand out the same one.
  row->SetActive(true);
  container->sizeDelta.y += rowHeight_;
  drawnRows_ = counter + 1;
}

void PortableConsole::ScrollToEnd() {
  if (engine::ScrollRect* sr = _mainScrollRect.get()) sr->SetVerticalNormalizedPosition(0);
}

// --- filters, counters, notification ------------------------------------------------------------

bool PortableConsole::ChangeFilter(PortableConsoleLogType type) {
  const int bit = static_cast<int>(type);
  const bool added = (_logFilter & bit) == 0;
  _logFilter ^= bit;
  RedrawConsoleLogs();
  return added;
}

void PortableConsole::TintFilterButton(GameObject* image, bool shown) {
  if (engine::Image* img = image ? image->GetComponent<engine::Image>() : nullptr) img->color = shown ? kShown : kHidden;
}

void PortableConsole::OnClickInfoButton(GameObject* image) {
  TintFilterButton(image, ChangeFilter(PortableConsoleLogType::Info));
}
void PortableConsole::OnClickWarningButton(GameObject* image) {
  TintFilterButton(image, ChangeFilter(PortableConsoleLogType::Warning));
}
void PortableConsole::OnClickErrorButton(GameObject* image) {
  TintFilterButton(image, ChangeFilter(PortableConsoleLogType::Error));
}

std::string PortableConsole::GetCounterText(uint32_t value) { return value >= 100 ? "99+" : std::to_string(value); }

void PortableConsole::UpdateLogCount() {
  if (engine::Text* t = InfoCounter.get()) t->text = GetCounterText(counter(PortableConsoleLogType::Info));
  if (engine::Text* t = WarningCounter.get()) t->text = GetCounterText(counter(PortableConsoleLogType::Warning));
  if (engine::Text* t = ErrorCounter.get()) t->text = GetCounterText(counter(PortableConsoleLogType::Error));
}

// Receive calls this whatever the filter says, so the strip also shows messages whose severity is
// hidden in the list. It stays up with the latest message until ShowConsoleContent hides it.
void PortableConsole::ShowInGameNotification(const PortableConsoleLog& log) {
  if (open()) return;
  const PortableConsoleStyle& style = Style();
  if (GameObject* n = _notification.get()) n->SetActive(true);
  if (engine::Image* img = _notificationImage.get())
    img->color = log.LogType == PortableConsoleLogType::Info      ? style.LogColor
                 : log.LogType == PortableConsoleLogType::Warning ? style.WarningColor
                                                                  : style.ErrorColor;
  if (engine::Text* t = _notificationText.get()) t->text = log.Name;
}

// --- window, stack trace, clear, scroll lock ------------------------------------------------------

void PortableConsole::ShowStackTrace(const PortableConsoleLog& log) {
  if (engine::Image* icon = _stackTraceIcon.get()) icon->SetSprite(IconOf(log.LogType));
  if (engine::Text* field = _stackTraceContentText.get()) {
    field->text = engine::Format("{0}\n{1}", log.Name, log.Details);
    // Measured after the text is set, so that the scrollable height fits this entry and not the
    // one shown before.
    if (engine::RectTransform* content = _stackTraceContent.get()) content->sizeDelta.y = field->preferredHeight();
  }
  if (engine::Text* t = _stackTraceName.get()) t->text = log.Name;
  if (GameObject* w = _stackTrace.get()) w->SetActive(true);
}

// Takes the text from the view itself, so the copy holds the message followed by its trace, as
// ShowStackTrace joined them.
void PortableConsole::OnStackTraceCopyButton() {
  if (engine::Text* field = _stackTraceContentText.get()) engine::SetClipboardText(field->text);
}

void PortableConsole::HideStackTrace() {
  if (GameObject* w = _stackTrace.get()) w->SetActive(false);
}

// The full redraw is needed because Receive draws no rows while the list is closed and does not
// mark dropped entries for a redraw either.
void PortableConsole::ShowConsoleContent() {
  if (GameObject* w = _consoleContent.get()) w->SetActive(true);
  RedrawConsoleLogs();
  if (!ScrollLocked) ScrollToEnd();
  if (GameObject* n = _notification.get()) n->SetActive(false);
  if (engine::Button* b = _toggleButton.get()) b->gameObject()->SetActive(false);
}

// Rows stay as they are; the next opening rebuilds them, so nothing has to be cleared here.
void PortableConsole::HideConsoleContent() {
  if (GameObject* w = _consoleContent.get()) w->SetActive(false);
  if (engine::Button* b = _toggleButton.get()) b->gameObject()->SetActive(true);
}

void PortableConsole::ToggleContent() {
  if (open())
    HideConsoleContent();
  else
    ShowConsoleContent();
}

// Both the rows and _logs must go, or the next redraw would bring the entries back. This is also
// the place where the counters return to zero; the filter keeps its setting.
void PortableConsole::OnClickClearButton() {
  ClearDisplayedLogs();
  _logs.clear();
  for (auto& [type, count] : _logCounters) count = 0;
  UpdateLogCount();
}

// Unlocking does not scroll by itself: the list jumps to the end with the next message or the next
// opening.
void PortableConsole::OnScrollLockButton(GameObject* image) {
  ScrollLocked = !ScrollLocked;
  if (engine::Image* img = image ? image->GetComponent<engine::Image>() : nullptr)
    img->SetSprite(ScrollLocked ? Style().ScrollLocked : Style().ScrollUnlocked);
}

// Returns a reference, so the fallback is static and outlives the call. It holds the struct's
// default colours and empty sprite names.
const PortableConsoleStyle& PortableConsole::Style() const {
  static const PortableConsoleStyle fallback;
  return _resources ? _resources->DefaultStyle : fallback;
}

const std::string& PortableConsole::IconOf(PortableConsoleLogType type) const {
  const PortableConsoleStyle& s = Style();
  return type == PortableConsoleLogType::Info ? s.InfoSprite : type == PortableConsoleLogType::Warning ? s.WarningSprite : s.ErrorSprite;
}

// The strings are the names under which template data refers to these members, so renaming one
// here breaks the buttons that use it. ShowStackTrace is not listed because it needs a log entry
// and is attached in DrawConsoleLog.
void PortableConsole::describe(engine::Describer<PortableConsole>& d) {
  d.field("ScrollLocked", &PortableConsole::ScrollLocked)
      .field("_resources", &PortableConsole::_resources, "style record; required")
      .field("_logTemplate", &PortableConsole::_logTemplate, "row template (inactive)")
      .field("_toggleButton", &PortableConsole::_toggleButton, "floating button that opens the list")
      .field("_useDefaultButton", &PortableConsole::_useDefaultButton);
  d.method("OnClickClearButton", &PortableConsole::OnClickClearButton);
  d.method("OnClickInfoButton", &PortableConsole::OnClickInfoButton);
  d.method("OnClickWarningButton", &PortableConsole::OnClickWarningButton);
  d.method("OnClickErrorButton", &PortableConsole::OnClickErrorButton);
  d.method("OnClickCloseButton", &PortableConsole::OnClickCloseButton);
  d.method("OnScrollLockButton", &PortableConsole::OnScrollLockButton);
  d.method("OnStackTraceCopyButton", &PortableConsole::OnStackTraceCopyButton);
  d.method("HideStackTrace", &PortableConsole::HideStackTrace);
  d.method("ToggleContent", &PortableConsole::ToggleContent);
}

void PortableConsoleTestScript::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKeyDown(KeyCode::F1)) Log::Info("F1");
  if (Input::GetKeyDown(KeyCode::F2)) Log::Warning("F2");
  if (Input::GetKeyDown(KeyCode::F3)) Log::Error("F3");
  // GetKey is true on every frame the key is held, so about 1000 frames fill the list to kMaxLogs
  // and then exercise the dropping of old entries in Receive.
  if (Input::GetKey(KeyCode::F4)) Log::Error("holding F4");
  if (Input::GetKeyDown(KeyCode::F5)) Log::Exception("Some message");
  if (Input::GetKeyDown(KeyCode::F6)) Log::Exception("A failure reported by the test script");
}

// The plain log dump: every message as one text, opened with F12 (or four fingers on the screen
// when the game runs as a phone or tablet). Kept across scene loads.
#pragma once

#include <deque>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class GameObject;
class Text;
}  // namespace engine

class MyDebug : public engine::Component {
 public:
  static inline engine::Ref<MyDebug> instance;
  // The most messages kept, oldest dropped first.
  static constexpr size_t kMaxMessages = 1000;

  std::deque<std::string> LogMsg;
  engine::Ref<engine::Text> LogTxt;
  engine::Ref<engine::GameObject> Panel;

  // The dump, created from the template "Debug/MyDebug" when none exists.
  static MyDebug* Instance();

  void Log(const std::string& msg, const std::string& stackTrace, engine::LogType type);
  void Show();
  void Hide();
  void CloseBtn() { Hide(); }
  void ClearBtn();
  void UpdateBtn() { Show(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<MyDebug>& d);

 private:
  engine::Subscription logSub_;
  size_t shown_ = 0;        // messages already in LogTxt
  bool dropped_ = false;    // messages left the front since the text was built
};

// Puts the plain dump in place, and the full console too when asked (--console). Both stay for
// the rest of the process.
void InstallDebugViewers(bool fullConsole);

/*
 * Collects log messages and turns them into one text on demand. From Start until OnDestroy a
 * subscription feeds messages to Log, which stores them without touching the text; Show writes the
 * text, so an open dump does not follow new messages until Show runs again. shown_ and dropped_
 * carry the state between the two: how far the text has got, and whether its beginning is out of
 * date.
 */
#include "debug/my_debug.h"

#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/system/platform_info.h"
#include "platform/ui/graphic.h"

MyDebug* MyDebug::Instance() {
  if (MyDebug* d = instance.get()) return d;
  engine::GameObject* tmpl = engine::Resources::Load("Debug/MyDebug");
  if (!tmpl) return nullptr;  // Resources has logged it
  engine::GameObject* go = engine::Instantiate(tmpl);
  MyDebug* d = go ? go->GetComponent<MyDebug>() : nullptr;
  if (!d) {
    engine::Log::Error("Template 'Debug/MyDebug' has no MyDebug component");
    return nullptr;
  }
  // Registered and kept now, not at Start, so a second call or a scene load in the same frame
  // finds it.
  instance = d;
  engine::DontDestroyOnLoad(go);
  return d;
}

void MyDebug::Start() {
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  logSub_ = engine::Log::messageReceived().Add(
      this, [this](const std::string& m, const std::string& trace, engine::LogType t) { Log(m, trace, t); });
  Hide();
}

void MyDebug::OnDestroy() {
  engine::Log::messageReceived().Remove(logSub_);
  // Another dump may have registered itself in the meantime, so the reference is cleared only if
  // it still points here.
  if (instance.get() == this) instance = nullptr;
}

void MyDebug::Log(const std::string& msg, const std::string&, engine::LogType) {
  LogMsg.push_back(msg);
  if (LogMsg.size() > kMaxMessages) {
    LogMsg.pop_front();
    // Dropping the front shifts the remaining entries down by one, so shown_ no longer marks the
    // right place and the next Show must rebuild the text.
    dropped_ = true;
  }
}

void MyDebug::Update() {
  using engine::Input;
  const bool fourFingers = engine::IsMobilePlatform(engine::GetRuntimePlatform()) && Input::touchCount() == 4;
  if (fourFingers || Input::GetKeyUp(engine::KeyCode::F12)) Show();
}

void MyDebug::Show() {
  if (engine::GameObject* p = Panel.get()) p->SetActive(true);
  engine::Text* txt = LogTxt.get();
  if (!txt) return;
  // Appends what came since the last show: with four fingers held this runs every frame, and
  // rebuilding a thousand lines each time would stall the game.
  if (dropped_ || shown_ > LogMsg.size()) {
    txt->text.clear();
    shown_ = 0;
    dropped_ = false;
  }
  // With shown_ at 3 and 5 messages kept, this adds entries 3 and 4; with nothing new it adds
  // nothing.
  for (size_t i = shown_; i < LogMsg.size(); ++i) {
    txt->text += LogMsg[i];
    txt->text += '\n';
  }
  shown_ = LogMsg.size();
}

void MyDebug::Hide() {
  if (engine::GameObject* p = Panel.get()) p->SetActive(false);
}

void MyDebug::ClearBtn() {
  LogMsg.clear();
  shown_ = 0;
  if (engine::Text* txt = LogTxt.get()) txt->text.clear();
  Show();
}

void MyDebug::describe(engine::Describer<MyDebug>& d) {
  d.field("LogTxt", &MyDebug::LogTxt, "the dump's text")
      .field("Panel", &MyDebug::Panel, "the dump's panel, hidden until shown");
  d.method("CloseBtn", &MyDebug::CloseBtn);
  d.method("ClearBtn", &MyDebug::ClearBtn);
  d.method("UpdateBtn", &MyDebug::UpdateBtn);
}

void InstallDebugViewers(bool fullConsole) {
  // Called for its effect: it creates and registers the dump if there is none yet.
  MyDebug::Instance();
  if (!fullConsole) return;
  if (engine::GameObject* tmpl = engine::Resources::Load("Debug/PortableConsole")) engine::Instantiate(tmpl);
}

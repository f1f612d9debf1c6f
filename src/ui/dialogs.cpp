/*
 * Creates pop-ups from resource templates and handles their answers, and runs a tutorial that
 * pauses the race. NewPanel and Show both load and instantiate through FromTemplate, then return
 * the component found in the copy, so callers must be ready for null. The yes/no dialog takes
 * answers from its buttons and from Update, and the closed_ flag lets only the first one count.
 * The tutorial decides at start whether to stay, pauses one frame later and resumes the race in
 * Close.
 */
#include "ui/dialogs.h"

#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/system/platform_info.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "race/game_gui.h"

using engine::GameObject;

namespace {
GameObject* FromTemplate(const char* path) {
  GameObject* pref = engine::Resources::Load(path);
  if (!pref) {
    engine::Log::Error("No pop-up template \"{0}\"", path);
    return nullptr;
  }
  return engine::Instantiate(pref);
}
}  // namespace

// --- InfoPanel ---------------------------------------------------------------------------------

InfoPanel* InfoPanel::NewPanel(const std::string& info) {
  GameObject* go = FromTemplate(kTemplate);
  // The component may sit below the template's root. If the template has none, the result is null
  // without a log entry.
  InfoPanel* p = go ? go->GetComponentInChildren<InfoPanel>(true) : nullptr;
  if (p && p->Txt) p->Txt->SetText(info);
  return p;
}

void InfoPanel::Close() { engine::Destroy(gameObject()); }

void InfoPanel::describe(engine::Describer<InfoPanel>& d) {
  d.field("Txt", &InfoPanel::Txt, "the message");
  d.method("Close", &InfoPanel::Close);
}

// --- UI_Dialog_YesNo ---------------------------------------------------------------------------

UI_Dialog_YesNo* UI_Dialog_YesNo::Show() {
  GameObject* go = FromTemplate(kTemplate);
  return go ? go->GetComponentInChildren<UI_Dialog_YesNo>(true) : nullptr;
}

void UI_Dialog_YesNo::Awake() { Current = engine::Ref<UI_Dialog_YesNo>(this); }

void UI_Dialog_YesNo::OnDestroy() {
  // A newer dialog may have taken over Current in its Awake; that reference must not be cleared by
  // the older one going away.
  if (Current.get() == this) Current.reset();
}

void UI_Dialog_YesNo::Start() {
  if (engine::EventSystem* es = engine::EventSystem::current(); es && FirstSelected)
    es->SetSelectedGameObject(FirstSelected.get());
}

void UI_Dialog_YesNo::Update() {
  if (closed_) return;
  if (engine::Input::GetButtonDown("Submit")) {
    // The focused button takes the key press and answers what it shows. With the focus lost
    // (a click beside the buttons) a confirm only brings it back to the first choice: a stray
    // press must never answer, since the answer may be to quit.
    engine::EventSystem* es = engine::EventSystem::current();
    // No event system or no selection leaves this null, which skips the walk below and falls
    // through to restoring the focus.
    GameObject* sel = es ? es->currentSelectedGameObject() : nullptr;
    // Climbs from the selected object through its parents, so a button nested at any depth counts
    // as part of this dialog.
    for (engine::Transform* t = sel ? &sel->transform() : nullptr; t; t = t->parent())
      if (t == &transform()) return;
    if (es && FirstSelected) es->SetSelectedGameObject(FirstSelected.get());
  } else if (engine::Input::GetButtonDown("Cancel")) {
    No();
  }
}

void UI_Dialog_YesNo::Yes() {
  if (closed_) return;
  // Closing first sets closed_, so a handler that calls Yes or Close again has no effect. OnYes
  // belongs to this object, so the order relies on Destroy not freeing it before Invoke returns.
  Close();
  OnYes.Invoke();
}

// Raises no event: a subscriber to OnYes hears nothing of a refusal.
void UI_Dialog_YesNo::No() { Close(); }

void UI_Dialog_YesNo::Close() {
  if (closed_) return;
  closed_ = true;
  engine::Destroy(gameObject());
}

void UI_Dialog_YesNo::describe(engine::Describer<UI_Dialog_YesNo>& d) {
  d.field("Txt", &UI_Dialog_YesNo::Txt, "the question");
  d.field("FirstSelected", &UI_Dialog_YesNo::FirstSelected, "button focused at start");
  d.method("Yes", &UI_Dialog_YesNo::Yes).method("No", &UI_Dialog_YesNo::No).method("Close", &UI_Dialog_YesNo::Close);
}

// --- Tutorial ----------------------------------------------------------------------------------

void Tutorial::Start() {
  const std::string key = PrefKeys::Tutorial(Id);
  // On mobile platforms the pop-up goes away without being recorded as shown.
  if (MyPlayerPrefs::GetInt(key, 0) == 1 || engine::IsMobilePlatform(engine::GetRuntimePlatform())) {
    engine::Destroy(gameObject());
    return;
  }
  // Recorded when shown, not when closed, so leaving the race with the tutorial still open counts
  // as seen.
  MyPlayerPrefs::SetInt(key, 1);
  StartRoutine(PauseNextFrame());
}

engine::Routine Tutorial::PauseNextFrame() {
  // The wait gives other objects in the scene a frame to start before GameGUI::Instance is read.
  // Without a HUD the race is not paused.
  co_await engine::NextFrame();
  if (GameGUI* hud = GameGUI::Instance.get()) hud->ButtonPause();
}

void Tutorial::Close() {
  engine::Destroy(gameObject());
  // Sets the running state directly instead of going through the HUD: both the flag and the time
  // scale must be restored, or the race stays partly paused.
  GameGUI::Pause = false;
  engine::Time::timeScale = 1;
}

void Tutorial::describe(engine::Describer<Tutorial>& d) {
  d.field("Id", &Tutorial::Id, "remembered as \"Tutorial <Id>\"").field("mv", &Tutorial::mv, "not read");
  d.method("Close", &Tutorial::Close);
}

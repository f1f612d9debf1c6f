/*
 * Runs two pop-ups that can lead out of the game to a web page. On the banner either answer closes
 * it, and a flag makes only the first one count; with an animator, a separate object waits out the
 * hiding animation and then destroys both the banner and itself. The rate prompt is made from a
 * template, outlives scene changes and stays hidden until the main menu's scene is active, when a
 * routine reveals it and moves the focus. Its Rate button also stores the answer through
 * RatePromptSchedule, which decides about later prompts.
 */
#include "promo/promo_panels.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/scene.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/system/language.h"
#include "platform/system/url.h"
#include "platform/ui/animator.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "promo/rate_schedule.h"

using engine::Log;

namespace {
// A failure is logged and not returned, so the callers carry on with their own steps either way.
void Open(const std::string& url) {
  std::string error;
  if (!engine::OpenURL(url, &error)) Log::Warning("Could not open {0}: {1}", url, error);
}
// The main menu's place in the build list.
constexpr int kMainMenuBuildIndex = 1;
}  // namespace

// --- banner ------------------------------------------------------------------------------------

void UI_Pnl_Baner::OnEnable() {
  // The swap follows the system's language, not one chosen in the game; without a bound Img or a
  // Rus picture the banner keeps the picture it has.
  engine::Image* img = Img.get();
  if (img && !Rus.empty() && engine::GetSystemLanguage() == engine::SystemLanguage::Russian) img->SetSprite(Rus);
}

void UI_Pnl_Baner::Yes() {
  // The buttons can still be pressed while the banner animates out; without this check a second
  // press would open the page and raise OnYes again.
  if (closing_) return;
  if (!URL.empty()) Open(URL);
  // Raised even with an empty URL, and before closing, so listeners run before the banner's
  // destruction is requested.
  OnYes.Invoke();
  ClosePanel();
}

void UI_Pnl_Baner::No() {
  if (!closing_) ClosePanel();
}

void UI_Pnl_Baner::ClosePanel() {
  closing_ = true;
  if (engine::Animator* a = Anim.get()) {
    a->SetBool("show", false);
    // The animator may switch the banner's object off when it has hidden it, which would end a
    // routine of the banner's own; the wait runs beside it, on real time so a paused game's
    // banner still goes.
    engine::GameObject* closer = engine::GameObject::Create("BannerCloser");
    // The one second is the time the hiding animation gets before the banner is destroyed.
    closer->AddComponent<RealtimeDestroy>()->Begin(gameObject(), 1);
  } else {
    // With no animator there is nothing to wait for.
    engine::Destroy(gameObject());
  }
}

void RealtimeDestroy::Begin(engine::GameObject* victim, float seconds) {
  target = victim;
  StartRoutine(Wait(seconds));
}

engine::Routine RealtimeDestroy::Wait(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  // Checked after the wait because the target may be gone by then; the closer removes itself in
  // either case.
  if (engine::GameObject* t = target.get()) engine::Destroy(t);
  engine::Destroy(gameObject());
}

void UI_Pnl_Baner::describe(engine::Describer<UI_Pnl_Baner>& d) {
  d.field("Anim", &UI_Pnl_Baner::Anim, "animator with the bool \"show\"; optional")
      .field("URL", &UI_Pnl_Baner::URL, "page opened on Yes; empty for none")
      .field("OnYes", &UI_Pnl_Baner::OnYes)
      .field("Img", &UI_Pnl_Baner::Img)
      .field("Rus", &UI_Pnl_Baner::Rus, "picture shown instead on a Russian system");
  d.method("Yes", &UI_Pnl_Baner::Yes);
  d.method("No", &UI_Pnl_Baner::No);
}

// --- rate prompt -------------------------------------------------------------------------------

void RateUs::Show(int i) {
  engine::GameObject* tmpl = engine::Resources::Load("Promo/RateUs");
  if (!tmpl) return;
  engine::GameObject* go = engine::Instantiate(tmpl);
  // The prompt appears only in the main menu's scene, so one created in another scene has to
  // outlive it.
  engine::DontDestroyOnLoad(go);
  RateUs* prompt = go->GetComponent<RateUs>();
  if (!prompt) return;
  // An index outside Sprites keeps the template's picture: with two entries, 0 and 1 replace it
  // while -1 and 2 do not.
  if (engine::Image* img = prompt->Img.get(); img && i >= 0 && i < static_cast<int>(prompt->Sprites.size()))
    img->SetSprite(prompt->Sprites[i]);
}

void RateUs::Start() {
  // Panel and animator stay off until Appear turns them on, so the animation does not run unseen.
  if (engine::GameObject* p = Panel.get()) p->SetActive(false);
  if (engine::Animator* a = Anim.get()) a->SetEnabled(false);
  sceneSub_ = engine::SceneManager::sceneLoaded().Add(
      this, [this](engine::Scene& scene, engine::LoadSceneMode) { OnSceneLoaded(scene, engine::LoadSceneMode{}); });
  // If the menu is already the active scene, no load is pending that would bring the prompt up, so
  // it is started here.
  if (engine::SceneManager::GetActiveScene().buildIndex() == kMainMenuBuildIndex) StartRoutine(Appear());
}

void RateUs::OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode) {
  if (scene.buildIndex() == kMainMenuBuildIndex && gameObject()->activeInHierarchy()) StartRoutine(Appear());
}

engine::Routine RateUs::Appear() {
  co_await engine::WaitForSecondsRealtime(1);
  co_await engine::NextFrame();
  if (engine::GameObject* p = Panel.get()) p->SetActive(true);
  if (engine::Animator* a = Anim.get()) a->SetEnabled(true);
  // Otherwise the focus stays on the menu under the prompt, where Enter would still act.
  if (engine::EventSystem* es = engine::EventSystem::current(); es && Focus.get() && Focus.get()->activeInHierarchy())
    es->SetSelectedGameObject(Focus.get());
}

void RateUs::Rate() {
  if (!AndroidRate.empty()) Open(AndroidRate);
  // Stored even when AndroidRate is empty; from here on RatePromptSchedule::Due() returns false.
  RatePromptSchedule::MarkRated();
  Close();
}

void RateUs::Close() { engine::Destroy(gameObject()); }

// The handler captured `this`, so it must go before the prompt does, or a later scene load would
// call into a destroyed object.
void RateUs::OnDestroy() { engine::SceneManager::sceneLoaded().Remove(sceneSub_); }

void RateUs::describe(engine::Describer<RateUs>& d) {
  d.field("Img", &RateUs::Img)
      .field("Panel", &RateUs::Panel)
      .field("Sprites", &RateUs::Sprites)
      .field("Anim", &RateUs::Anim)
      .field("AndroidRate", &RateUs::AndroidRate, "the game's page, opened by Rate")
      .field("iOsRate", &RateUs::iOsRate)
      .field("CloseBtn", &RateUs::CloseBtn)
      .field("ShowCloseBtnTime", &RateUs::ShowCloseBtnTime, "s; not read")
      .field("Focus", &RateUs::Focus, "selected for keys and pads when the prompt shows; optional");
  d.method("Rate", &RateUs::Rate);
  d.method("Close", &RateUs::Close);
}

/*
 * Runs a timed panel that reports its outcome through a single callback. Awake fixes the length,
 * Update adds unscaled time, and ShowTexts rewrites the labels when the whole second or the
 * finished state changes. Close reports whether the full length was reached; destruction without
 * Close reports an unwatched view. The provider creates the panel from a template, hands it the
 * callback and uses the static Instance to tell whether one is open.
 */
#include "promo/sponsor_break.h"

#include <cmath>
#include <cstdlib>

#include "environment/game_environment.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/ui/graphic.h"
#include "promo/ads_show_plane.h"

using engine::Log;

float SponsorBreak::LengthFromEnvironment(float fallback) {
  const char* env = std::getenv("COUNTERSTEER_BREAK_SECONDS");
  if (!env || !*env) return fallback;
  char* end = nullptr;
  const double v = std::strtod(env, &end);
  // The whole string must be a number: "15s" fails on the trailing letter, and "nan" and "601"
  // fail the range tests, while "0" passes and gives a break that is finished at once.
  if (end == env || *end != '\0' || !std::isfinite(v) || v < 0 || v > 600) {
    Log::Warning("COUNTERSTEER_BREAK_SECONDS=\"{0}\" is not a number of seconds from 0 to 600; breaks last {1} s", env,
                 fallback);
    return fallback;
  }
  return static_cast<float>(v);
}

void SponsorBreak::Awake() {
  Instance = this;
  // A negative BreakSeconds counts as 0. The environment value, when valid, replaces the field for
  // this panel.
  length_ = LengthFromEnvironment(std::max(BreakSeconds, 0.f));
}

void SponsorBreak::Start() {
  if (engine::Text* t = Tip.get(); t && !Tips.empty())
    t->text = GameEnvironment::LocalText(Tips[engine::Random::Range(0, static_cast<int>(Tips.size()))]);
  ShowTexts();
}

void SponsorBreak::Update() {
  // Real time: a break is a wait the player sits through, whatever the game clock does.
  elapsed_ += engine::Time::unscaledDeltaTime;
  ShowTexts();
}

void SponsorBreak::ShowTexts() {
  if (Finished()) {
    // The finished texts are written once; later frames stop here.
    if (finishedShown_) return;
    finishedShown_ = true;
    const AdsShowPlane* plan = AdsShowPlane::Get();
    if (engine::Text* t = Countdown.get())
      t->text = engine::Format(GameEnvironment::LocalText("Promo.Break.Ready"), plan ? plan->GetReward() : 0);
    if (engine::Text* t = CloseLabel.get()) t->text = GameEnvironment::LocalText("Promo.Break.Collect");
    return;
  }
  // Rounded up so the count never shows 0 while waiting: with a length of 15, 0.2 s elapsed shows
  // 15 and 14.5 s shows 1. Reaching 15 takes the finished branch instead.
  const int left = static_cast<int>(std::ceil(length_ - elapsed_));
  if (left == shownSecond_) return;
  shownSecond_ = left;
  if (engine::Text* t = Countdown.get()) t->text = engine::Format(GameEnvironment::LocalText("Promo.Break.Wait"), left);
  if (engine::Text* t = CloseLabel.get()) t->text = GameEnvironment::LocalText("Promo.Break.Skip");
}

void SponsorBreak::Close() {
  // Reporting comes before the destruction, and it empties onDone, so the Report(false) in
  // OnDestroy then does nothing.
  Report(Finished());
  engine::Destroy(gameObject());
}

void SponsorBreak::Report(bool watched) {
  if (!onDone) return;
  // Taken out of the member before the call, so a callback that leads back here finds nothing to
  // report. The explicit null is needed because a moved-from std::function may still hold
  // something.
  RewardedAdProvider::Done done = std::move(onDone);
  onDone = nullptr;
  done(watched);
}

void SponsorBreak::OnDestroy() {
  // Torn down by a scene load or a quit before Close: the view was not watched.
  Report(false);
  // Cleared only by the panel it refers to, so a late teardown does not hide a newer one.
  if (Instance.get() == this) Instance = nullptr;
}

void SponsorBreak::describe(engine::Describer<SponsorBreak>& d) {
  d.field("BreakSeconds", &SponsorBreak::BreakSeconds, "s of real time before Close pays (default 15)")
      .field("Tips", &SponsorBreak::Tips, "text keys of the tips, one shown per break")
      .field("Tip", &SponsorBreak::Tip)
      .field("Countdown", &SponsorBreak::Countdown)
      .field("CloseLabel", &SponsorBreak::CloseLabel);
  d.method("Close", &SponsorBreak::Close);
}

bool SponsorBreakProvider::Show(Done done) {
  engine::GameObject* tmpl = engine::Resources::Load("Promo/SponsorBreak");
  if (!tmpl) return false;  // Resources has logged it
  engine::GameObject* go = engine::Instantiate(tmpl);
  SponsorBreak* panel = go ? go->GetComponent<SponsorBreak>() : nullptr;
  if (!panel) {
    Log::Error("Template 'Promo/SponsorBreak' has no SponsorBreak component");
    if (go) engine::Destroy(go);
    return false;
  }
  // Reached only with a usable panel; the failure returns above leave `done` uncalled, as the
  // interface requires.
  panel->onDone = std::move(done);
  return true;
}

bool SponsorBreakProvider::Showing() const { return static_cast<bool>(SponsorBreak::Instance); }

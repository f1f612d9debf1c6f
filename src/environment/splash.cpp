/*
 * Drives a loading bar from the real-time clock: Start notes the time and empties the bar, and
 * Update sets the fill from the time passed since.
 */
#include "environment/splash.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

void SplashProgress::Start() {
  started_ = engine::Time::realtimeSinceStartup;
  if (engine::Image* bar = Bar.get()) bar->SetFillAmount(0);
}

void SplashProgress::Update() {
  engine::Image* bar = Bar.get();
  // Also keeps a zero Seconds out of the division below.
  if (!bar || Seconds <= 0) return;
  float t = static_cast<float>((engine::Time::realtimeSinceStartup - started_) / Seconds);
  // Eased, so it moves quickly at first and settles as the menu arrives.
  t = std::clamp(t, 0.f, 1.f);
  // Halfway through the time, t = 0.5 gives 1 - 0.25, so the bar is already three quarters full.
  bar->SetFillAmount(1.f - (1.f - t) * (1.f - t));
}

void SplashProgress::describe(engine::Describer<SplashProgress>& d) {
  d.field("Bar", &SplashProgress::Bar, "the filled image of the bar")
      .field("Seconds", &SplashProgress::Seconds, "s of real time to fill it");
}

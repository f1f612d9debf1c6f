/*
 * Turns the car's slip angle into points and credits. A repeating sampler adds to the drift in
 * progress and refills the combo window; when the window runs out the bar raises OnEnd, and the
 * score moves the drift into the overall total. A collision takes points from the pending drift
 * only, and the end of a run banks whatever is left. Score, bar and HUD find each other through
 * static instances, with null checks where one may be absent. Tyre smoke is handled apart from
 * this, by a ramp over the car's speed.
 */
#include "race/drift_score.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "environment/credits.h"
#include "environment/game_environment.h"
#include "environment/race_environment.h"
#include "platform/render/particles.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "race/car_link.h"
#include "race/game_gui.h"

#ifdef CS_HAVE_CARS
#include "cars/game_manager.h"
#endif

using engine::Describer;

// nearbyint() follows the current floating-point rounding mode; halves go to even only while that
// mode is the default one.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// --- Drift_Score -------------------------------------------------------------------------------

float Drift_Score::Score_Multiplier() const { return RaceCarLink::Current().ScoreMultiplier(); }

void Drift_Score::Awake() { Instance = engine::Ref<Drift_Score>(this); }

void Drift_Score::Start() {
  InvokeRepeating(&Drift_Score::Current_Drift, SampleInterval, SampleInterval);
  InvokeRepeating(&Drift_Score::Drift_Latest, LatestInterval, LatestInterval);
  ApplyDriftPoints::OnEnd.Add(this, &Drift_Score::Drift_Over);
  RaceCarLink::WatchHits(this, [this](bool& NoMinusDrift, float& dmt) { TakeHit(NoMinusDrift, dmt); });
}

void Drift_Score::OnDestroy() {
  // Cleared only if it still points here, because another instance may have taken the slot in its
  // Awake().
  if (Instance.get() == this) Instance.reset();
  ApplyDriftPoints::OnEnd.Remove(this, &Drift_Score::Drift_Over);
}

void Drift_Score::Current_Drift() {
  RaceCarLink& car = RaceCarLink::Current();
  // Reversing adds no points and does not refill the window, so a window already open keeps
  // running down.
  if (car.Direction() == -1 || !car.HasCar()) return;
  // The three bands add up: a slide past 0.5 rad earns 1 + 2 + 3 = 6 x m per sample.
  const float a = std::fabs(car.DriftAngle());
  // The limits are exclusive: exactly 0.25 rad earns nothing. At 0.4 rad with a multiplier of 1.5
  // the first two bands give 1.5 + 3 = 4.5 per sample.
  if (a > 0.25f) {
    Current_Drift_Score += Score_Multiplier();
    startDrift();
  }
  if (a > 0.35f) {
    Current_Drift_Score += 2 * Score_Multiplier();
    startDrift();
  }
  if (a > 0.5f) {
    Current_Drift_Score += 3 * Score_Multiplier();
    startDrift();
  }
  // The display cuts the fraction off while the bank rounds it: 12.75 shows as 012 but banks as
  // 13.
  if (Current_Drift_Score > 0)
    if (GameGUI* hud = GameGUI::Instance.get()) hud->ShowDrift(static_cast<int>(Current_Drift_Score));
}

void Drift_Score::startDrift() {
  if (Current_Drift_Score != 0)
    if (ApplyDriftPoints* bar = ApplyDriftPoints::Instance.get()) bar->Set();
}

void Drift_Score::Drift_Latest() { Last_Drift_Score = Current_Drift_Score; }

// Banks the drift only if it equals the last snapshot. With a 3 s window and a snapshot every
// second, a drift left alone since its last scoring sample has been copied by then, so the exact
// float comparison holds.
void Drift_Score::Drift_Over() {
  // A penalty late in the window changes the drift without reopening the window; such a drift
  // waits for the next window or the finish.
  if (Current_Drift_Score != Last_Drift_Score) return;
  Overall_Score += RoundHalfEven(Current_Drift_Score);
  // Derived from the total and not added per drift, so odd halves are not lost: two drifts of 25
  // give 50 / 2 = 25, not 12 + 12.
  Credits_Earned = Overall_Score / 2;
  GameGUI* hud = GameGUI::Instance.get();
  if (hud) hud->ShowOveralScore();
  // Shown before the drift is cleared, since the flash needs the banked number. When the flash
  // ends it reads the cleared score and hides the panel.
  if (Current_Drift_Score > 0 && hud) hud->ShowDrift(static_cast<int>(Current_Drift_Score), hud->Green, 0);
  Current_Drift_Score = 0;
}

// Credits_Earned stays as it is after the payout, so a second call would pay the same run again.
void Drift_Score::End_Session() {
#ifdef CS_HAVE_CARS
  if (GameManager* gm = GameManager::Instance.get()) {
    gm->Player_Money(AddCredits(gm->Player_Money(), Credits_Earned));
    gm->Save_Game();
  }
#endif
}

void Drift_Score::TakeHit(bool& NoMinusDrift, float& dmt) {
  NoMinusDrift = true;
  dmt = 0;
  // The HUD gets the number from before the deduction, with the full penalty beside it. A drift of
  // 30 hit by a penalty of 50 shows 30 and -50, then drops to 0.
  if (Current_Drift_Score > 0)
    if (GameGUI* hud = GameGUI::Instance.get())
      hud->ShowDrift(static_cast<int>(Current_Drift_Score), hud->Red, static_cast<int>(RaceEnvironment::HitPenalty));
  Current_Drift_Score -= std::min(Current_Drift_Score, RaceEnvironment::HitPenalty);
}

// Skips the snapshot test of Drift_Over(), so a drift still growing at the finish counts. Since
// the drift stays, a second call would add it again; the isStart check in GameGUI::Finish()
// prevents that.
void Drift_Score::FinalBank() {
  Overall_Score += RoundHalfEven(Current_Drift_Score);
  Credits_Earned = Overall_Score / 2;
}

void Drift_Score::describe(Describer<Drift_Score>& d) {
  d.field("Overall_Score", &Drift_Score::Overall_Score, "banked drift points of the run");
  d.field("Credits_Earned", &Drift_Score::Credits_Earned, "credits of the run, Overall_Score / 2");
  d.field("Current_Drift_Score", &Drift_Score::Current_Drift_Score, "points of the drift in progress");
  d.field("Last_Drift_Score", &Drift_Score::Last_Drift_Score, "snapshot of the drift, every second");
  d.field("SampleInterval", &Drift_Score::SampleInterval, "s between slip samples (0.125)");
  d.field("LatestInterval", &Drift_Score::LatestInterval, "s between drift snapshots (1)");
  d.method("End_Session", &Drift_Score::End_Session);
}

// --- ApplyDriftPoints --------------------------------------------------------------------------

void ApplyDriftPoints::Set() {
  // Each scoring sample refills the whole window, so slides less than MaxTime apart join into one
  // drift.
  timer = MaxTime;
  call = true;
}

void ApplyDriftPoints::SetZero() {
  timer = 0;
  // Disarming matters as much as emptying the timer: an armed bar at 0 would raise OnEnd on its
  // next update.
  call = false;
}

void ApplyDriftPoints::InvokeOnEnd() {
  if (!call) return;
  // Cleared before the event, so an empty timer raises it once per arming and a listener that
  // calls Set() keeps its new window.
  call = false;
  OnEnd.Invoke();
}

void ApplyDriftPoints::Start() { Instance = engine::Ref<ApplyDriftPoints>(this); }

void ApplyDriftPoints::Update() {
  if (timer > 0) {
    timer -= engine::Time::deltaTime;
    // The timer can step below 0 on its last frame, hence the clamp. With 1.5 s left of 3 the fill
    // is 0.5; the end itself is raised one update later.
    if (engine::Image* i = img.get()) i->SetFillAmount(std::clamp(timer, 0.f, MaxTime) / MaxTime);
  } else {
    InvokeOnEnd();
  }
}

void ApplyDriftPoints::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void ApplyDriftPoints::describe(Describer<ApplyDriftPoints>& d) {
  d.field("MaxTime", &ApplyDriftPoints::MaxTime, "s, length of the combo window (3)");
  d.field("img", &ApplyDriftPoints::img, "image whose fill shows the window left");
  d.field("call", &ApplyDriftPoints::call, "armed: raise OnEnd when the window runs out");
  d.field("timer", &ApplyDriftPoints::timer, "s left in the window");
  d.method("Set", &ApplyDriftPoints::Set);
  d.method("SetZero", &ApplyDriftPoints::SetZero);
}

// --- SlipRater ---------------------------------------------------------------------------------

void SlipRater::Start() {
  if (engine::Transform* p = transform().parent()) {
    std::string name = p->gameObject()->name;
    // Upper-casing makes the match ignore case. The unsigned char cast is needed because toupper()
    // is undefined for other negative values.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Front wheels make no smoke.
    if (name == "FR" || name == "FL") {
      gameObject()->SetActive(false);
      return;
    }
  }
  if (!ps) ps = engine::Ref<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
  transform().SetPosition(transform().position() + YPosition);
}

void SlipRater::Update() {
  RaceCarLink& car = RaceCarLink::Current();
  if (!car.HasDashboard()) return;
  // Halfway up the default ramp, 82.5 km/h gives (82.5 - 15) / 135 = 0.5 and so 22.5 particles/s.
  // The two speeds must differ, as their difference is the divisor.
  const float t = std::clamp((car.KMH() - minSpeed) / (maxSpeed - minSpeed), 0.f, 1.f);
  rate = minRate + (maxRate - minRate) * t;
  if (engine::ParticleSystem* p = ps.get()) p->emissionRate = rate * GameEnvironment::ParticleSettings;
}

void SlipRater::describe(Describer<SlipRater>& d) {
  d.field("minRate", &SlipRater::minRate, "particles/s at or below minSpeed (15)");
  d.field("maxRate", &SlipRater::maxRate, "particles/s at or above maxSpeed (30)");
  d.field("minSpeed", &SlipRater::minSpeed, "km/h where the ramp starts (15)");
  d.field("maxSpeed", &SlipRater::maxSpeed, "km/h where the ramp ends (150)");
  d.field("YPosition", &SlipRater::YPosition, "m, world offset added once at start");
  d.field("ps", &SlipRater::ps, "the emitter; the one on this object when unset");
}

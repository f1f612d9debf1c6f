// Drift points: the 8 Hz slip sampler, the 3 s combo window that banks a drift, the collision
// penalty and the tyre-smoke rate of the rear wheels.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Image;
class ParticleSystem;
}  // namespace engine

// Rounds to the nearest integer with halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
int RoundHalfEven(float v);

class Drift_Score : public engine::Component {
 public:
  static inline engine::Ref<Drift_Score> Instance;

  int Overall_Score = 0;           // banked drift points of the run
  int Credits_Earned = 0;          // Overall_Score / 2 after every bank
  float Current_Drift_Score = 0;   // points of the drift in progress
  float Last_Drift_Score = 0;      // snapshot taken every 1 s: is the drift still growing?

  float SampleInterval = 0.125f;   // s of game time between slip samples
  float LatestInterval = 1.f;      // s between snapshots

  // The driven car's multiplier, read afresh every time.
  float Score_Multiplier() const;

  void Current_Drift();
  void startDrift();
  void Drift_Latest();
  void Drift_Over();
  void End_Session();
  // A collision outside the lock-out: starts the lock-out and takes the race's penalty from the
  // drift in progress (never below 0; the overall score is never touched).
  void TakeHit(bool& NoMinusDrift, float& dmt);
  // The bank made when a run ends; the pending drift is not cleared.
  void FinalBank();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Drift_Score>& d);

 private:
  engine::Subscription carHit_;
};

// The combo bar of the HUD.
class ApplyDriftPoints : public engine::Component {
 public:
  static inline engine::Ref<ApplyDriftPoints> Instance;
  static inline engine::Event<> OnEnd;  // an armed window ran out

  float MaxTime = 3;                 // s, length of the combo window
  engine::Ref<engine::Image> img;    // fill = part of the window left
  bool call = true;                  // armed: OnEnd is raised when the window runs out
  float timer = 0;                   // s left in the window

  void Set();
  void SetZero();
  void InvokeOnEnd();

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<ApplyDriftPoints>& d);
};

// Smoke of one wheel: the emission rate follows the car's speed.
class SlipRater : public engine::Component {
 public:
  float minRate = 15;      // particles/s at or below minSpeed
  float maxRate = 30;      // particles/s at or above maxSpeed
  float minSpeed = 15;     // km/h
  float maxSpeed = 150;    // km/h
  engine::Vec3 YPosition;  // m, world offset added once at start
  float rate = 0;          // last rate before the particle-quality factor
  engine::Ref<engine::ParticleSystem> ps;

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<SlipRater>& d);
};

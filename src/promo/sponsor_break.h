// The in-house rewarded break: a panel with the game's own content (a tip about its cars and
// tracks) that must stay open for a set number of seconds of real time. Close after that
// completes the view; closing earlier is not watched.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "promo/rewarded_ads.h"

namespace engine {
template <class T>
class Describer;
class GameObject;
class Text;
}  // namespace engine

class SponsorBreak : public engine::Component {
 public:
  static inline engine::Ref<SponsorBreak> Instance;

  float BreakSeconds = 15;          // s of real time; COUNTERSTEER_BREAK_SECONDS overrides
  std::vector<std::string> Tips;    // text keys; one is shown per break
  engine::Ref<engine::Text> Tip;       // where the tip goes
  engine::Ref<engine::Text> Countdown; // seconds left, then the reward that is ready
  engine::Ref<engine::Text> CloseLabel;  // "Skip" while running, "Collect" at the end

  // Ends the break: watched when it ran its full length.
  void Close();
  bool Finished() const { return elapsed_ >= length_; }
  float Length() const { return length_; }

  // Called once when the break ends, however it ends (a scene load counts as not watched).
  RewardedAdProvider::Done onDone;

  // COUNTERSTEER_BREAK_SECONDS when it holds a number from 0 to 600, else `fallback`
  // (a bad value is logged).
  static float LengthFromEnvironment(float fallback);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<SponsorBreak>& d);

 private:
  void Report(bool watched);
  void ShowTexts();
  float length_ = 15;
  float elapsed_ = 0;
  int shownSecond_ = -1;
  bool finishedShown_ = false;
};

// Shows the sponsor break template ("Promo/SponsorBreak").
class SponsorBreakProvider : public RewardedAdProvider {
 public:
  bool Show(Done done) override;
  bool Showing() const override;
};

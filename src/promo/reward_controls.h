// The controls that pay rewards: the button that opens a sponsor break, and the reward for
// coming back to the game after following an outside link.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

// A reward button: Watch() opens a break (through RewardedAds::Watch, so the block holds);
// its label names the credits the next break pays.
class RewardControl : public engine::Component {
 public:
  engine::Ref<engine::Text> RewardLabel;  // "+300 CR." for the step the next break pays

  void Watch();
  void OnEnable() override;
  void Update() override;
  static void describe(engine::Describer<RewardControl>& d);

 private:
  int shownReward_ = -1;
};

// Pays `reward` credits when the game regains focus after GiveReward() (bound to the control
// that opens the outside link). Paid once per GiveReward: later returns pay nothing.
class ClickReward : public engine::Component {
 public:
  int reward = 0;    // credits
  bool giv = false;  // true: a reward waits for the return to the game

  void GiveReward() { giv = true; }
  void OnApplicationFocus(bool focused) override;
  static void describe(engine::Describer<ClickReward>& d);
};

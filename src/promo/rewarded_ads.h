// Rewarded breaks: the provider that shows one, and the single entry every reward control
// (button, pad, key, script) goes through, so the block and the pay-once rule hold for all.
#pragma once

#include <functional>
#include <memory>

// Shows one rewarded view. The game ships an in-house provider (the sponsor break); another
// provider would wrap an advertising network without the schedule changing.
class RewardedAdProvider {
 public:
  using Done = std::function<void(bool watched)>;
  virtual ~RewardedAdProvider() = default;
  // Opens a view and returns true; `done` is then called once, with true only when the view
  // ran to its end. False when nothing could be opened (`done` is not called).
  virtual bool Show(Done done) = 0;
  // Whether a view is open now.
  virtual bool Showing() const = 0;
};

namespace RewardedAds {

// Replaces the provider (null: the in-house sponsor break again).
void SetProvider(std::unique_ptr<RewardedAdProvider> provider);
RewardedAdProvider& Provider();

// Opens a break when one is offered: refused (false, logged) while the block runs, with an
// empty plan, or while a view is open. A completed view pays the step's reward once and
// records the view; an unfinished one pays nothing.
bool Watch();

// Credits to the player's balance, saved at once (through the game manager when it lives).
void PayCredits(int credits);

}  // namespace RewardedAds

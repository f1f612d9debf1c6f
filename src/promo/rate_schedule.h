// When the garage asks for a rating: only a player who has won a few races is asked, never on a
// fresh install's first screen, at most once per run, again only after more wins, and never
// once rated or asked `MaxAsks` times.
#pragma once

#include "platform/core/component.h"

namespace engine {
template <class T>
class Describer;
}

// Stored progress of the prompt (the keys are this folder's own).
namespace RatePromptKeys {
inline constexpr const char* Rated = "RateUs_Rated";            // I, 1 once the player chose to rate
inline constexpr const char* Asks = "RateUs_Asks";              // I, times the prompt was shown
inline constexpr const char* AskedAtWins = "RateUs_AskedAtWins";  // I, races won when last shown
}  // namespace RatePromptKeys

// Sits in the garage scene and, when it starts, creates the rate prompt (`RateUs::Show`) if the
// player has earned the question.
class RatePromptSchedule : public engine::Component {
 public:
  int WinsBeforeAsking = 3;  // race tiers won before the first ask; default 3
  int WinsBetweenAsks = 5;   // further wins before asking again after "later"; default 5
  int MaxAsks = 2;           // asks in total, whatever the answer; default 2
  int Picture = 0;           // picture of the prompt's `Sprites`; default 0

  void Start() override;
  static void describe(engine::Describer<RatePromptSchedule>& d);

  // Race tiers the player has won: the completion flags that are set.
  static int RacesWon();
  // Whether a player with these stored answers would be asked now.
  bool Due() const;
  // Recorded by the prompt's Rate: nobody is asked twice after rating.
  static void MarkRated();
  // Forgets that this run has asked (tests; a new run starts with none).
  static void ResetForTests();
};

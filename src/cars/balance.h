// The credit labels: the animated one that counts from the old to the new balance and blinks
// when the player cannot afford something, and a plain one. Also the credit text formats.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace engine {
template <class T>
class Describer;
class Text;
class AudioSource;
}  // namespace engine

// `amount` in the pattern "# ### ### ###": digits filled from the right, every blank of the
// pattern kept, so 1000 gives "  1 000" and 0 gives three blanks.
std::string GroupedCredits(int amount);
// The animated label's text: the grouped amount, " ", the localised "CR", ".".
std::string AnimatedCreditText(int amount);
// The plain label's text: the amount in decimal, " ", the localised "CR", ".".
std::string PlainCreditText(int amount);

class BalanceAdd : public engine::Component {
 public:
  static inline engine::Ref<BalanceAdd> Instance;

  engine::Ref<engine::Text> Txt;              // the label that animates
  int MaxFont = 60;                           // canvas units, largest size of the pulse
  engine::Ref<engine::AudioSource> Sound;     // the count sound; its clip length is the count's duration
  engine::Ref<engine::AudioSource> Error;     // played on a blink
  engine::Ref<engine::Text> PlayerMoneyText;  // the still label the animation stands in for

  // Counts from `start` to `end` over the count sound's length.
  void Show(int start, int end);
  // Flashes the balance red for `t` s of game time.
  void Blink(float t);
  // Both labels show the current credits.
  void RefreshTexts();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<BalanceAdd>& d);

 private:
  engine::Routine Count(int start, int end);
  engine::Routine Flash(float t);
};

class Money_Manager : public engine::Component {
 public:
  int Player_Money = 0;                     // credits as last read from the store
  engine::Ref<engine::Text> Current_Money;  // data only: the label is found by name each frame

  void Save_Money();
  void Start() override;
  void Update() override;
  static void describe(engine::Describer<Money_Manager>& d);
};

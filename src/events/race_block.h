// A race button of a league or event page: the race's three cups, the lock of the race (races it
// waits for) and of its Normal and Hard tiers, and a click that opens the briefing or, while the
// race is locked, only plays the reject sound.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Button;
}  // namespace engine

class UI_Timer;

class RaceBlock : public engine::Component {
 public:
  std::vector<int> Blockers;  // races whose Easy tier must be won first
  // Flag suffixes that must be set, "," between them: "12,12_Normal,12_Hard" asks for all three
  // tiers of race 12 (each read as "Challenge_" + entry + "_Complete_state").
  std::string StrBlokers;
  engine::Ref<engine::GameObject> LockEasy, LockNormal, LockHard;
  int Challenge_ID = 0;
  engine::Ref<engine::GameObject> CupEasy, CupNormal, CupHard;
  engine::Ref<UI_Timer> TimerLock;  // counts down to the day the race opens (pro events)

  // Reads the flags again: cups, locks and the click.
  void Refresh();
  bool Locked() const;
  void Reject();
  void EventBtn();

  void Start() override { Refresh(); }
  static void describe(engine::Describer<RaceBlock>& d);
};

// Makes `button` call `typeName`.`method` on `target` (with `arg` when given) and nothing else;
// the call stays visible to the automation's `press` as one bound in data would.
void BindClick(engine::Button* button, engine::GameObject* target, const std::string& typeName,
               const std::string& method, int arg = -1, bool withArg = false);

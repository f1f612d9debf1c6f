// The plain career lists: one page of race buttons per career, each opening the race's briefing.
// It stands for the special-event menu while the garage's own event menus do not exist, so a
// briefing opened here comes back to it.
#pragma once

#include <vector>

#include "events/event_links.h"

class CareerList : public EventMenu {
 public:
  std::vector<engine::Ref<engine::GameObject>> Pages;  // one per career, shown one at a time
  int CurrentPage = 0;

  // Opens the briefing of race `Idx` beside the menu page. The online race opens only once its
  // event has been fetched (its own card is the way in); until then its button is unavailable.
  void StartRace(int Idx);
  void ShowCareer(int idx);
  // Whether race `Idx` can be opened from here now.
  static bool Available(int Idx);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<CareerList>& d);

 private:
  void MarkAvailability();
};

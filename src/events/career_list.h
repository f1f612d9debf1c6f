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

  // Opens the briefing of race `Idx` beside the menu page.
  void StartRace(int Idx);
  void ShowCareer(int idx);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<CareerList>& d);
};

/*
 * Shows the career pages and opens the briefing of the race picked on them. Awake puts this list
 * in the shared EventMenu::Special slot, through which briefings find the menu again. StartRace
 * checks the race, hides the menu, creates the briefing beside it and passes on the race id.
 * Button states are refreshed on start, on enable and after a refused online race.
 */
#include "events/career_list.h"

#include <cstdlib>
#include <string>

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "events/challenge_setup.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/ui/selectable.h"

void CareerList::Awake() { Special = engine::Ref<EventMenu>(this); }

void CareerList::Start() {
  ShowCareer(CurrentPage);
  MarkAvailability();
}

// An online event may have been fetched while the list was disabled, so the buttons are judged
// again.
void CareerList::OnEnable() { MarkAvailability(); }

bool CareerList::Available(int Idx) {
  const RaceSetup* race = GameEnvironment::GetRaceByIdx(Idx);
  if (!race) return false;
  if (!race->OnLine) return true;
  // The hook itself may be unset, so it is tested before the call.
  return RaceMenuLinks::CurrentOnlineSetup && RaceMenuLinks::CurrentOnlineSetup() != nullptr;
}

void CareerList::MarkAvailability() {
  // Race buttons are named "Race_<id>" on their page.
  for (const engine::Ref<engine::GameObject>& page : Pages) {
    engine::GameObject* p = page.get();
    if (!p) continue;
    for (engine::Transform* child : p->transform().children()) {
      const std::string& name = child->gameObject()->name;
      // Searching from position 0 accepts the name only when it begins with the prefix.
      if (name.rfind("Race_", 0) != 0) continue;
      // Skips the five characters of the prefix: "Race_12" gives 12.
      const int id = std::atoi(name.c_str() + 5);
      if (auto* button = child->gameObject()->GetComponent<engine::Button>()) button->interactable = Available(id);
    }
  }
}

void CareerList::OnDestroy() {
  // Another menu may have taken the slot since; only this list's own entry is cleared.
  if (Special.get() == this) Special.reset();
}

void CareerList::ShowCareer(int idx) {
  // An index outside Pages leaves the current page showing.
  if (idx < 0 || idx >= static_cast<int>(Pages.size())) return;
  CurrentPage = idx;
  for (size_t i = 0; i < Pages.size(); ++i)
    if (engine::GameObject* p = Pages[i].get()) p->SetActive(static_cast<int>(i) == idx);
}

void CareerList::StartRace(int Idx) {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIui);
  const RaceSetup* race = GameEnvironment::GetRaceByIdx(Idx);
  // An id without a race is not stopped here; it goes on with the default template.
  if (race && !Available(Idx)) {
    engine::Log::Info("Race {0} is the online event; it opens once the event has been fetched", Idx);
    MarkAvailability();
    return;
  }
  engine::GameObject* pref = race && race->StartUI ? race->StartUI.get() : ChallengePref.get();
  if (!pref) return;
  engine::GameObject* menu = Menu.get();
  // The briefing becomes a sibling of the menu, so hiding the menu does not hide it.
  engine::Transform* parent = menu ? menu->transform().parent() : &transform();
  ShowMenu(false);
  engine::GameObject* go = OpenPanel(pref, parent);
  if (!go) return;
  // Set before the briefing starts (its start reads it).
  if (auto* b = go->GetComponentInChildren<ChallengeSetup>(true)) b->Challenge_ID = Idx;
}

void CareerList::describe(engine::Describer<CareerList>& d) {
  d.field("Menu", &EventMenu::Menu, "menu page, hidden while a briefing is open");
  d.field("ChallengePref", &EventMenu::ChallengePref, "default briefing template");
  d.field("LoadingPref", &EventMenu::LoadingPref, "loading screen template");
  d.field("RestrictionPref", &EventMenu::RestrictionPref, "restriction panel template");
  d.field("Pages", &CareerList::Pages, "one page of race buttons per career");
  d.field("CurrentPage", &CareerList::CurrentPage, "page shown first");
  d.method("StartRace", &CareerList::StartRace);
  d.method("ShowCareer", &CareerList::ShowCareer);
}

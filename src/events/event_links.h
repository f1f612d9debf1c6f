// The menus a briefing is opened from. The hooks to the layers above (garage menus, pilot panel,
// online client, recorder) are `RaceMenuLinks`, shared with the results screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "race/race_links.h"

namespace engine {
template <class T>
class Describer;
}

// What the briefing tells the layers above it.
struct BriefingLinks {
  // A briefing screen started (its object): the layers above add their parts to it.
  static inline engine::Event<engine::GameObject*> Opened;
};

// A menu a briefing is opened from, as the briefing sees it: the league pages and the
// special-event menu derive from this and register while they exist. The career lists register
// as the special-event menu.
class EventMenu : public engine::Component {
 public:
  static inline engine::Ref<EventMenu> League;   // the league page shown, if any
  static inline engine::Ref<EventMenu> Special;  // the special-event menu, if any

  engine::Ref<engine::GameObject> Menu;             // the menu page, hidden while a briefing is open
  engine::Ref<engine::GameObject> ChallengePref;    // default briefing template
  engine::Ref<engine::GameObject> LoadingPref;      // loading screen of a race started from here
  engine::Ref<engine::GameObject> RestrictionPref;  // restriction panel template (league pages)
  engine::Ref<engine::GameObject> Restriction;      // the restriction panel shown, if any

  // Creates the restriction panel under this menu's object (scale 1, position 0) unless one is
  // shown.
  virtual void ShowRestriction();
  void HideRestriction();
  void ShowMenu(bool on);

  static void describe(engine::Describer<EventMenu>& d);
};

// Creates `pref` under `parent` with scale 1 and local (and anchored) position 0.
engine::GameObject* OpenPanel(engine::GameObject* pref, engine::Transform* parent);

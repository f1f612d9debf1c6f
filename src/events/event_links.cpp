/*
 * Puts template panels on screen and removes them again for the menus a briefing is opened from.
 * OpenPanel returns null when it has no template or the copy fails, and ShowRestriction stores
 * that result as it is, so the Restriction reference doubles as the "is shown" state.
 */
#include "events/event_links.h"

#include "platform/core/objects.h"
#include "platform/scene/describe.h"

engine::GameObject* OpenPanel(engine::GameObject* pref, engine::Transform* parent) {
  if (!pref) return nullptr;
  engine::GameObject* go = engine::Instantiate(pref, parent);
  if (!go) return nullptr;
  go->transform().localPosition = {};
  go->transform().localScale = {1, 1, 1};
  if (engine::RectTransform* r = go->rectTransform()) r->anchoredPosition = {};
  return go;
}

void EventMenu::ShowRestriction() {
  if (Restriction) return;
  Restriction = engine::Ref<engine::GameObject>(OpenPanel(RestrictionPref.get(), &transform()));
}

// Resetting the reference lets the next ShowRestriction create a new panel; calling this with none
// shown does nothing.
void EventMenu::HideRestriction() {
  if (Restriction) engine::Destroy(Restriction.get());
  Restriction.reset();
}

void EventMenu::ShowMenu(bool on) {
  if (engine::GameObject* m = Menu.get()) m->SetActive(on);
}

void EventMenu::describe(engine::Describer<EventMenu>& d) {
  d.field("Menu", &EventMenu::Menu, "menu page, hidden while a briefing is open");
  d.field("ChallengePref", &EventMenu::ChallengePref, "default briefing template");
  d.field("LoadingPref", &EventMenu::LoadingPref, "loading screen template");
  d.field("RestrictionPref", &EventMenu::RestrictionPref, "restriction panel template");
  d.method("ShowRestriction", &EventMenu::ShowRestriction);
  d.method("HideRestriction", &EventMenu::HideRestriction);
}

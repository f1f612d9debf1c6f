/*
 * Opens the build's pause menu as a settings screen and adapts it when no race is running. Open
 * picks a template, instantiates it under the parent and keeps the result in open_ to block a
 * second copy. SettingsOutsideRace adapts a menu from its own Start, taking a missing
 * GameGUI::Instance as the sign that there is no race.
 */
#include "settings/settings_menu.h"

#include "environment/game_environment.h"
#include "environment/ui_refs.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/scene/describe.h"
#include "platform/system/platform_info.h"
#include "platform/ui/graphic.h"
#include "race/game_gui.h"

using engine::Describer;
using engine::Ref;

engine::GameObject* SettingsMenu::Template() const {
  const engine::RuntimePlatform platform = engine::GetRuntimePlatform();
  engine::GameObject* own = nullptr;
  if (platform == engine::RuntimePlatform::Switch)
    own = ConsolePref.get();
  else if (!engine::IsMobilePlatform(platform))
    own = DesktopPref.get();
  // A desktop or console build without its own template falls back to the phone menu; the result
  // is null only when that is unset too.
  return own ? own : PhonePref.get();
}

void SettingsMenu::Open() {
  // Nothing here resets open_, so opening again depends on the reference becoming empty once the
  // menu object is destroyed.
  if (open_) return;
  engine::GameObject* pref = Template();
  if (!pref) {
    engine::Log::Warning("SettingsMenu on {0}: no menu template for this build", gameObject()->path());
    return;
  }
  engine::GameObject* parent = Parent ? Parent.get() : gameObject();
  engine::GameObject* go = engine::Instantiate(pref, &parent->transform());
  if (!go) return;
  // Clears the offset and scale the template was saved with, so the menu sits at its parent's
  // origin at normal size.
  go->transform().localPosition = {};
  go->transform().localScale = {1, 1, 1};
  if (engine::RectTransform* r = go->rectTransform()) r->anchoredPosition = {};
  open_ = Ref<engine::GameObject>(go);
}

void SettingsMenu::describe(Describer<SettingsMenu>& d) {
  d.field("PhonePref", &SettingsMenu::PhonePref, "menu template of phones (and the fallback)");
  d.field("DesktopPref", &SettingsMenu::DesktopPref, "menu template of the desktop");
  d.field("ConsolePref", &SettingsMenu::ConsolePref, "menu template of the console");
  d.field("Parent", &SettingsMenu::Parent, "where the menu opens; this object when unset");
  d.method("Open", &SettingsMenu::Open);
}

void SettingsOutsideRace::Start() {
  // In a race the menu keeps the texts and buttons of its template.
  if (GameGUI::Instance) return;
  for (auto& o : RaceOnly) Show(o, false);
  SetText(Title, GameEnvironment::LocalText("Pause.Settings"));
  SetText(ResumeLabel, GameEnvironment::LocalText("Pause.Back"));
  // Only x changes, so the object keeps its height in the layout.
  if (engine::GameObject* a = Alone.get())
    if (engine::RectTransform* r = a->rectTransform()) r->anchoredPosition.x = 0;
}

void SettingsOutsideRace::describe(Describer<SettingsOutsideRace>& d) {
  d.field("Title", &SettingsOutsideRace::Title, "the menu's title");
  d.field("ResumeLabel", &SettingsOutsideRace::ResumeLabel, "the resume button's caption");
  d.field("RaceOnly", &SettingsOutsideRace::RaceOnly, "objects hidden outside a race (restart, main menu)");
  d.field("Alone", &SettingsOutsideRace::Alone, "moved to the middle of its row outside a race");
}

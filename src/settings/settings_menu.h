// The settings outside a race: the garage's options open the pause menu of the build as a
// settings screen (SettingsMenu), and the menu dresses itself for it (SettingsOutsideRace).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

class SettingsMenu : public engine::Component {
 public:
  // The menus of phones, the desktop and the console; PhonePref where the build's own is missing.
  engine::Ref<engine::GameObject> PhonePref, DesktopPref, ConsolePref;
  engine::Ref<engine::GameObject> Parent;  // where the menu opens; this object when unset

  // Opens the menu of the build the game runs as; nothing while one is open.
  void Open();
  // The menu's template for the platform the game runs as.
  engine::GameObject* Template() const;
  static void describe(engine::Describer<SettingsMenu>& d);

 private:
  engine::Ref<engine::GameObject> open_;
};

// On a pause menu: outside a race there is nothing to resume, restart or leave, so the title
// reads "Settings", resume reads "Back" and the race-only buttons are hidden.
class SettingsOutsideRace : public engine::Component {
 public:
  engine::Ref<engine::Text> Title, ResumeLabel;
  std::vector<engine::Ref<engine::GameObject>> RaceOnly;  // hidden outside a race
  engine::Ref<engine::GameObject> Alone;  // moved to the middle of its row outside a race (resume)

  void Start() override;
  static void describe(engine::Describer<SettingsOutsideRace>& d);
};

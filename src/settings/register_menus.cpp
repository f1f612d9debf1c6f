/*
 * Registers the menu, quality and settings components, each under a string equal to its class
 * name. The string is separate from the type, so renaming a class does not change the registered
 * name unless the string is edited too.
 */
#include "platform/scene/describe.h"
#include "settings/pause_menus.h"
#include "settings/quality.h"
#include "settings/register_settings.h"
#include "settings/settings_menu.h"

void RegisterSettingsMenuTypes() {
  engine::RegisterComponent<GamePause>("GamePause");
  engine::RegisterComponent<GamePausePC>("GamePausePC");
  engine::RegisterComponent<GamePauseSwitch>("GamePauseSwitch");
  engine::RegisterComponent<LiveTune>("LiveTune");
  engine::RegisterComponent<Visuals>("Visuals");
  engine::RegisterComponent<Vig_tog>("Vig_tog");
  engine::RegisterComponent<FPSCounter>("FPSCounter");
  engine::RegisterComponent<Reflection_Manager>("Reflection_Manager");
  engine::RegisterComponent<SettingsMenu>("SettingsMenu");
  engine::RegisterComponent<SettingsOutsideRace>("SettingsOutsideRace");
}

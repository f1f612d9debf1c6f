#pragma once
// Registers the sound players and volume controls (and the race types they build on), the pause
// and settings menus and the quality components.
void RegisterSettingsTypes();
// The menus and quality components alone (RegisterSettingsTypes calls it).
void RegisterSettingsMenuTypes();

#pragma once
// Registers the sound players and volume controls (and the race types they build on).
void RegisterSettingsTypes();

#pragma once
// Registers the component types of the engine and of every game folder.
void RegisterAllTypes();

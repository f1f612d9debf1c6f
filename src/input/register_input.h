#pragma once
// Registers the input folder's component and record types with the loader.
void RegisterInputTypes();

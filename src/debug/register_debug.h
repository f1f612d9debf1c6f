#pragma once
// Registers the log console and the plain dump.
void RegisterDebugTypes();

#pragma once

// Registers the online folder's component types.
void RegisterOnlineTypes();

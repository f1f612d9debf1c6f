// The camera folder's component types, and the hooks it fills in lower folders (the replay's
// camera hand-over, the cars' name plates).
#pragma once

void RegisterCameraTypes();
void InstallCamera();

#pragma once

namespace engine {
// Drives the real widgets of platform/ui for scripts and tests.
void InstallUiDriver();
}  // namespace engine

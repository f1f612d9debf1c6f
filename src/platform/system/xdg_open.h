// Internal to platform/system: hands one address to the desktop's opener (xdg-open), detached.
// Callers check what they pass (OpenURL its scheme, OpenPicturesFolder its own folder).
#pragma once

#include <string>

namespace engine {

// Starts xdg-open with TARGET as its only argument, its output sent to /dev/null, and reaps it
// whenever it ends. False with *error set when it cannot be started.
bool SpawnDesktopOpener(const std::string& target, std::string* error);

}  // namespace engine

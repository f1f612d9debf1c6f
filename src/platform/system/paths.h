// Where the game's read-only content (scenes, templates, text tables) lives.
#pragma once

#include <filesystem>

namespace engine {

// First of: the override; $COUNTERSTEER_CONTENT; a "content" folder next to the executable's
// folder or above it (installed and build-tree layouts); the source tree's content folder
// known at build time.
std::filesystem::path ContentDir();

// Empty path = no override.
void SetContentDirOverride(const std::filesystem::path& folder);

}  // namespace engine

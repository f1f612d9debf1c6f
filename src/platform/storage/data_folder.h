// The user's data folder: where the save store, the vault and the game's own files live.
#pragma once

#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/countersteer when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/countersteer. An override (--data-dir, tests) wins over both. The folder is
// not created here; the stores create it when they first write.
std::filesystem::path DataFolder();

// Empty path = no override (back to the environment). Stores already open keep their folder.
void SetDataFolderOverride(const std::filesystem::path& folder);

}  // namespace engine

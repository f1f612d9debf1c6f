// Where the game's read-only content lives, and the per-user folders it writes outside the save
// store (the save store's own folder is platform/storage/data_folder.h).
#pragma once

#include <filesystem>

namespace engine {

// First of: the override; $COUNTERSTEER_CONTENT; the content found from the executable's
// folder (FindContentNear); the source tree's content folder known at build time.
std::filesystem::path ContentDir();

// Empty path = no override.
void SetContentDirOverride(const std::filesystem::path& folder);

// The content folder belonging to an executable in `exeFolder`, or an empty path: the installed
// layout (PREFIX/bin/countersteer reads PREFIX/share/countersteer) first, then a "content" folder
// in one of the six folders above (the build tree inside the source tree). A folder counts only
// when it holds scenes/build.json, so an unrelated "content" folder up the tree is passed over.
std::filesystem::path FindContentNear(const std::filesystem::path& exeFolder);

// $HOME, else the user's passwd entry (a service started without HOME), else /tmp.
std::filesystem::path HomeFolder();

// The XDG base folder named by `variable` when it holds an absolute path (the rules say a
// relative one is invalid and ignored), else HOME/`fallback`; "countersteer" appended.
std::filesystem::path XdgFolder(const char* variable, const char* fallback);

// $XDG_STATE_HOME/countersteer (~/.local/state/countersteer): the log and its rotated copies.
std::filesystem::path StateFolder();

// $XDG_CACHE_HOME/countersteer (~/.cache/countersteer): files that can be fetched or made again
// (downloaded images and ghosts); deleting the folder loses nothing.
std::filesystem::path CacheFolder();

// Where pictures the player takes go: the desktop's pictures folder ($XDG_PICTURES_DIR, or its
// entry in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures) followed by "Countersteer".
std::filesystem::path PicturesFolder();

}  // namespace engine

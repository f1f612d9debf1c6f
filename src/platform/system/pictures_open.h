// Showing the player's pictures folder in the desktop's file manager. The call takes no path on
// purpose: it can open that one folder and nothing else.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Makes PicturesFolder() when missing and hands it to xdg-open as a local folder (no shell in
// between); returns without waiting for the file manager. False with *error when the folder
// cannot be made or the launcher cannot be started.
bool OpenPicturesFolder(std::string* error = nullptr);

// Replaces the launcher (tests record the folder instead); empty = xdg-open again.
void SetFolderOpenerForTests(std::function<bool(const std::filesystem::path& folder)> opener);

}  // namespace engine

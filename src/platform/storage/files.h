// Whole files of the persistent data folder (ghost records, the binary save file, the vault).
// Writes are atomic: a reader or a crash sees the old content or the new, never a mix.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Reads the whole file into *out. False with *error set when it is missing or unreadable;
// *error is left empty for a missing file so callers can tell "absent" from "broken".
bool ReadWholeFile(const std::filesystem::path& path, std::string* out, std::string* error);

// Writes a temporary file beside `path`, fsyncs it, renames it over `path` and fsyncs the
// folder. Creates missing parent folders. `mode` applies to a newly written file (the
// process umask still narrows it); 0600 keeps secrets to the user.
bool WriteWholeFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error,
                          unsigned mode = 0644);

// Creates the folder and its parents. True when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error);

// The path of a file in the data folder; `name` may contain sub-folders ("SavesDir/x.sf").
std::filesystem::path PersistentPath(std::string_view name);

}  // namespace engine

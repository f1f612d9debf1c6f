// The picture files photo mode writes: numbered names that never replace an earlier picture, and
// files that appear whole or not at all. Plain functions, so they are tested without a window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pictures {

// "screenshot (3).png" for base "screenshot" and n 3.
std::string NumberedName(const std::string& base, int n);

// Claims the picture file with the smallest free number in `folder` (made when missing) by
// creating it exclusively, so a picture taken at the same moment by another run cannot take the
// same name. Empty path, with *error, when the folder cannot be made or written.
std::filesystem::path ClaimNumbered(const std::filesystem::path& folder, const std::string& base,
                                    std::string* error);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a reader never
// sees half a picture. False with *error (and no temporary left behind) on failure.
bool WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace pictures

// The binary save file as the JSON document the prefs tool reads and writes:
//   {"int": {KEY: n}, "float": {KEY: x}, "string": {KEY: "text"}}
// in the file's order. A float that is not finite is a string ("NaN", "NaN(0x7FC00001)",
// "Infinity"); a text that is not UTF-8 is {"bytes": "escaped"} (\\ and \xHH); a key that is not
// UTF-8 is written escaped and named in "escaped_keys": {"int": [KEY, ...], ...}. Dump then write
// gives the file's bytes back. Both directions take time in proportion to the entries.
#pragma once

#include <string>
#include <string_view>

#include "environment/save_manager.h"

std::string SaveDataToJson(const SaveData& data);
// False with *error for a document that is not of that shape (nothing is kept then).
bool SaveDataFromJson(std::string_view text, SaveData* data, std::string* error);

// Content files that could not be read at all (not valid JSON): a scene, a template, a track or a
// text table. The loaders note each with its file, line and column; the game ends the run with a
// non-zero exit when it finds any, since running on would only show a broken screen.
#pragma once

#include <string>
#include <vector>

namespace engine {

void NoteContentFault(const std::string& line);
bool HasContentFaults();
// The lines noted since the last call.
std::vector<std::string> TakeContentFaults();

// nlohmann's parse error text without its "[json.exception...] " prefix ("parse error at line
// 3, column 7: ...").
std::string JsonParseErrorText(const char* what);

}  // namespace engine

/*
 * Collects fault lines in a process-wide list until a caller takes them, and trims JSON error
 * texts for display.
 */
#include "platform/system/content_faults.h"

#include <cstring>

namespace engine {
namespace {
std::vector<std::string>& Faults() {
  static std::vector<std::string> faults;
  return faults;
}
}  // namespace

void NoteContentFault(const std::string& line) { Faults().push_back(line); }
bool HasContentFaults() { return !Faults().empty(); }

std::vector<std::string> TakeContentFaults() {
  std::vector<std::string> out;
  out.swap(Faults());
  return out;
}

// "[x] bad" becomes "bad"; without a closing bracket the text stays whole, and null gives "".
std::string JsonParseErrorText(const char* what) {
  const char* text = what ? what : "";
  if (text[0] == '[')
    if (const char* end = std::strchr(text, ']')) text = end[1] == ' ' ? end + 2 : end + 1;
  return text;
}

}  // namespace engine

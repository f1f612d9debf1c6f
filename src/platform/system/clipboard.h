// The desktop clipboard, for text. The window backend installs the system's; without a window
// the text is kept in the process (tests read it back).
#pragma once

#include <functional>
#include <string>

namespace engine {

// Puts `text` on the clipboard; false when the system clipboard refused it.
bool SetClipboardText(const std::string& text);
// The text last put there by this process.
std::string ClipboardText();
// The window backend's writer; empty = keep it in the process only.
void SetClipboardWriter(std::function<bool(const std::string& text)> writer);

}  // namespace engine

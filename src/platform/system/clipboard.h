// The system clipboard (text). The window backend connects the desktop's clipboard; without a
// window (headless runs, tests) the text is kept in the process, so copy and paste still pair up.
#pragma once

#include <functional>
#include <string>

namespace engine {

void SetClipboardText(const std::string& text);
std::string GetClipboardText();

// Installed by the window backend; empty functions = the in-process clipboard again.
void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get);

}  // namespace engine

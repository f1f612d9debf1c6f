// The desktop clipboard. The window backend connects the system's clipboard; without one (headless,
// tests) the text is kept in the process, so tests read it back.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Puts `text` on the clipboard; false when the system's clipboard refused it.
bool SetClipboardText(const std::string& text);
// What the clipboard holds (the system's when one is connected).
std::string GetClipboardText();
inline std::string ClipboardText() { return GetClipboardText(); }
// Connects the system clipboard; null functions go back to the in-process text.
void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get);
// A writer that can report a refusal; it takes precedence over the backend's setter.
void SetClipboardWriter(std::function<bool(const std::string& text)> writer);

}  // namespace engine

/*
 * Routes clipboard text to connected callbacks, or to a string held in the process when there are
 * none.
 */
#include "platform/system/clipboard.h"

namespace engine {
namespace {
std::string& Held() {
  static std::string text;
  return text;
}
std::function<void(const std::string&)>& Setter() {
  static std::function<void(const std::string&)> f;
  return f;
}
std::function<std::string()>& Getter() {
  static std::function<std::string()> f;
  return f;
}
std::function<bool(const std::string&)>& Writer() {
  static std::function<bool(const std::string&)> f;
  return f;
}
}  // namespace

bool SetClipboardText(const std::string& text) {
  // Kept even when a callback takes the text, so GetClipboardText still has it if no getter is
  // connected.
  Held() = text;
  if (Writer()) return Writer()(text);
  if (Setter()) Setter()(text);
  return true;
}

std::string GetClipboardText() { return Getter() ? Getter()() : Held(); }

void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get) {
  // An empty std::function tests false, which is how null arguments disconnect the backend.
  Setter() = std::move(set);
  Getter() = std::move(get);
}

void SetClipboardWriter(std::function<bool(const std::string& text)> writer) { Writer() = std::move(writer); }

}  // namespace engine

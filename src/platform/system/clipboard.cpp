#include "platform/system/clipboard.h"

namespace engine {
namespace {
std::function<bool(const std::string&)> g_writer;
std::string g_text;
}  // namespace

bool SetClipboardText(const std::string& text) {
  g_text = text;
  return g_writer ? g_writer(text) : true;
}

std::string ClipboardText() { return g_text; }

void SetClipboardWriter(std::function<bool(const std::string&)> writer) { g_writer = std::move(writer); }

}  // namespace engine

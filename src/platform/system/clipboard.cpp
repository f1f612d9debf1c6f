#include "platform/system/clipboard.h"

namespace engine {

namespace {
struct Clipboard {
  std::function<void(const std::string&)> set;
  std::function<std::string()> get;
  std::string local;
};
Clipboard& Board() {
  static Clipboard board;
  return board;
}
}  // namespace

void SetClipboardText(const std::string& text) {
  Clipboard& b = Board();
  b.local = text;
  if (b.set) b.set(text);
}

std::string GetClipboardText() {
  Clipboard& b = Board();
  return b.get ? b.get() : b.local;
}

void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get) {
  Board().set = std::move(set);
  Board().get = std::move(get);
}

}  // namespace engine

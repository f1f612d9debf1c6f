/*
 * Keeps the pointer to the installed screen and the HeadlessScreen methods that do more than store
 * one value. GetScreen chooses at each call, so a reference obtained earlier does not follow a
 * later SetScreen.
 */
#include "platform/system/screen.h"

#include <algorithm>

namespace engine {
namespace {

Screen* g_screen = nullptr;

}  // namespace

void HeadlessScreen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  current_ = {width, height, refreshRate};
  fullScreen_ = fullScreen;
  lastApplied_ = current_;
  ++applyCount_;
}

void HeadlessScreen::SetModes(std::vector<Resolution> modes) {
  // Keep the order callers rely on (largest last) whatever order the test wrote.
  std::stable_sort(modes.begin(), modes.end(), [](const Resolution& a, const Resolution& b) {
    // Sorted by pixel count, then refresh rate: 1280x720 has 921600 pixels and comes before
    // 1600x900 with 1440000.
    long pa = static_cast<long>(a.width) * a.height, pb = static_cast<long>(b.width) * b.height;
    return pa != pb ? pa < pb : a.refreshRate < b.refreshRate;
  });
  modes_ = std::move(modes);
}

void HeadlessScreen::SetCurrent(Resolution current, bool fullScreen) {
  current_ = current;
  fullScreen_ = fullScreen;
}

HeadlessScreen& DefaultHeadlessScreen() {
  // Built on first use, so it does not depend on the initialisation order of other source files.
  static HeadlessScreen screen;
  return screen;
}

Screen& GetScreen() { return g_screen ? *g_screen : DefaultHeadlessScreen(); }

void SetScreen(Screen* screen) { g_screen = screen; }

}  // namespace engine

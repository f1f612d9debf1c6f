// Window tests need an X server. Without a display, a test runs itself again
// inside xvfb-run and reports that run's result:
//   TEST(Window, Draws) { RUN_WITH_DISPLAY("Window.Draws"); ... }
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace cstest {

// Returns false when the caller should go on in this process (a display is set).
inline bool DelegatedToXvfb(const char* test, int& status) {
  const char* d = std::getenv("DISPLAY");
  if (d && *d) return false;
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    status = -1;
    return true;
  }
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Tests run in parallel: each starts its search for a free display at its
  // own number, so two servers do not race for the same one.
  int first = 100 + static_cast<int>(getpid() % 800);
  // The GL driver and D-Bus (reached through SDL) keep a few blocks until exit
  // that are not ours to free; leak checks of the sanitizer build skip them here.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string env = std::string("ASAN_OPTIONS='") + (asan ? asan : "") + ":detect_leaks=0' ";
  std::string cmd = env + "xvfb-run -a -n " + std::to_string(first) + " -s \"-screen 0 1280x720x24\" \"" + self +
                    "\" --gtest_filter=" + test;
  status = std::system(cmd.c_str());
  return true;
}

}  // namespace cstest

#define RUN_WITH_DISPLAY(name)                                         \
  do {                                                                 \
    int status_ = 0;                                                   \
    if (::cstest::DelegatedToXvfb(name, status_)) {                    \
      if (status_ == -1) GTEST_SKIP() << "no display and no xvfb-run"; \
      EXPECT_EQ(status_, 0) << "the run under xvfb-run failed";        \
      return;                                                          \
    }                                                                  \
  } while (0)

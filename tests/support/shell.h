// Commands run as a player's shell runs them (/bin/sh), for the end-to-end tests of the game and
// its tools: at once or in the background, with their exit code and standard output; and a test
// fixture with a data folder of the test's own, read back with the prefs tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cstest {

struct ShellResult {
  int code = -1;       // the exit code; -1 when the command could not start or did not exit
  std::string output;  // standard output (append " 2>&1" to the command for both)
};

// A command running in the background from construction on; Finish() waits for it.
class ShellProcess {
 public:
  explicit ShellProcess(const std::string& cmd);
  ~ShellProcess();
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // Reads the rest of the output and waits for the exit; a second call returns code -1.
  ShellResult Finish();

 private:
  FILE* pipe_ = nullptr;
};

// Runs `cmd` to its end.
ShellResult RunShell(const std::string& cmd);

// `s` without the line ends at its end.
std::string TrimLineEnds(std::string s);

// A data folder of the test's own (named after the tag, the process and the test), gone before
// and after each test; the prefs tool reads and writes the save in it.
class FreshDataDirTest : public ::testing::Test {
 protected:
  FreshDataDirTest(std::string tag, std::string prefsBin);
  void SetUp() override;
  void TearDown() override;

  // The prefs tool over `dir` with `args`; output is standard output and error together with the
  // line ends at its end trimmed.
  ShellResult RunPrefs(const std::string& args) const;

  std::string dir;

 private:
  std::string tag_, prefsBin_;
};

}  // namespace cstest

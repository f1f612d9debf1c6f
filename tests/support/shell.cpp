/*
 * Runs commands through popen and gathers their standard output and exit code. RunShell is a
 * ShellProcess finished at once, and the fixture's RunPrefs goes through RunShell, so Finish is
 * where each result is made.
 */
#include "support/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace cstest {

ShellProcess::ShellProcess(const std::string& cmd) : pipe_(popen(cmd.c_str(), "r")) {}

ShellProcess::~ShellProcess() {
  if (pipe_) pclose(pipe_);
}

ShellResult ShellProcess::Finish() {
  ShellResult r;
  if (!pipe_) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe_)) r.output.append(buf, n);
  const int status = pclose(pipe_);
  // Keeps the destructor from closing the pipe a second time.
  pipe_ = nullptr;
  // Exit code 3 gives 3; a shell ended by a signal gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

ShellResult RunShell(const std::string& cmd) { return ShellProcess(cmd).Finish(); }

std::string TrimLineEnds(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

FreshDataDirTest::FreshDataDirTest(std::string tag, std::string prefsBin)
    : tag_(std::move(tag)), prefsBin_(std::move(prefsBin)) {}

void FreshDataDirTest::SetUp() {
  dir = ::testing::TempDir() + "cs-" + tag_ + "-" + std::to_string(::getpid()) + "-" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Clears what an earlier run with the same process id left behind.
  std::filesystem::remove_all(dir);
}

void FreshDataDirTest::TearDown() { std::filesystem::remove_all(dir); }

ShellResult FreshDataDirTest::RunPrefs(const std::string& args) const {
  ShellResult r = RunShell("'" + prefsBin_ + "' --data-dir '" + dir + "' " + args + " 2>&1");
  r.output = TrimLineEnds(std::move(r.output));
  return r;
}

}  // namespace cstest

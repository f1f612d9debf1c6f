/*
 * Turns SIGTERM and SIGINT into a flag that the main loop collects, with the handler doing only
 * async-signal-safe work.
 */
#include "platform/system/quit_signals.h"

#include <signal.h>
#include <unistd.h>

namespace engine {
namespace {

volatile sig_atomic_t gPending = 0;

void OnSignal(int sig) {
  // Follows the shell's convention for exit codes: SIGTERM, number 15, gives 143.
  if (gPending != 0) _exit(128 + sig);
  gPending = sig;
}

}  // namespace

void InstallQuitSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // System calls that can be restarted resume after the handler instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

int TakeQuitSignal() {
  const int sig = gPending;
  gPending = 0;
  return sig;
}

}  // namespace engine

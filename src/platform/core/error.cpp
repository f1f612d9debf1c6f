/*
 * Ends the program on a failed CS_ASSERT and numbers the closure subscriptions that Event hands
 * out.
 */
#include "platform/core/error.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* expr, const char* file, int line, const std::string& msg) {
  std::string text = Format("Assertion failed: {0} ({1}:{2}) {3}", expr, file, line, msg);
  Log::Write(LogType::Assert, text);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::detail

namespace engine::detail {
// Counts from 1, since a Subscription with id 0 tests as false.
uint64_t NextSubscriptionId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace engine::detail

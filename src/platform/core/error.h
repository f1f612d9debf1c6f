// One error policy for the whole program:
// - a programming error is an assertion, on in every build (CS_ASSERT);
// - bad data (a file, a reply, a save value) is logged with its context and
//   answered with a safe value (CS_CHECK / CS_CHECK_OR_RETURN); nothing fails
//   silently and nothing crashes on it.
#pragma once

#include "platform/core/log.h"

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line, const std::string& msg);
}

#define CS_ASSERT(cond, ...)                                                                  \
  do {                                                                                        \
    if (!(cond)) ::engine::detail::AssertFailed(#cond, __FILE__, __LINE__, ::engine::Format("" __VA_ARGS__)); \
  } while (0)

// Logs an error and returns `retval` (nothing for void functions) when `cond` holds.
#define CS_FAIL_IF(cond, ...)                               \
  do {                                                      \
    if (cond) {                                             \
      ::engine::Log::Error(__VA_ARGS__);                    \
      return;                                               \
    }                                                       \
  } while (0)
#define CS_FAIL_IF_V(cond, retval, ...)                     \
  do {                                                      \
    if (cond) {                                             \
      ::engine::Log::Error(__VA_ARGS__);                    \
      return retval;                                        \
    }                                                       \
  } while (0)

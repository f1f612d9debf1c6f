// Per-address request budgets (token buckets): a burst, then a steady rate. Thread-safe.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace csserver {

class RateLimiter {
 public:
  // `perSecond` 0 turns the limit off.
  RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}

  // Takes one request from `address`'s budget; false when it is spent.
  bool Allow(const std::string& address);
  // The same at a given moment, s on any steady clock (tests).
  bool AllowAt(const std::string& address, double now);

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace csserver

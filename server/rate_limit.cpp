#include "server/rate_limit.h"

#include <algorithm>

namespace csserver {

bool RateLimiter::Allow(const std::string& address) {
  using namespace std::chrono;
  return AllowAt(address, duration<double>(steady_clock::now().time_since_epoch()).count());
}

bool RateLimiter::AllowAt(const std::string& address, double now) {
  if (rate_ <= 0) return true;
  std::lock_guard lock(mutex_);
  // Full buckets carry no information: drop them now and then so many addresses cost no memory.
  if (buckets_.size() > 100'000) {
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = std::min(burst_, it->second.tokens + (now - it->second.last) * rate_) >= burst_ ? buckets_.erase(it) : ++it;
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.last) * rate_);
  b.last = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace csserver

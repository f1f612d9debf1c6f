/*
 * Answers whether the machine has a usable network interface and whether a host name resolves
 * before a deadline. Each answer starts from a test replacement read under g_mutex, and the lock
 * is released before any system call or lookup, so a slow one never blocks the setters. A lookup
 * runs on a detached thread that shares a Pending record with the caller, so either side may
 * finish first.
 */
#include "platform/system/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {
namespace {

std::mutex g_mutex;
std::optional<NetworkReachability> g_reachability;
std::function<bool(const std::string&)> g_resolver;

bool SystemResolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
  if (result) ::freeaddrinfo(result);
  return rc == 0;
}

// Shared between the caller and the resolving thread; whoever finishes last frees it.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool resolved = false;
};

}  // namespace

NetworkReachability GetInternetReachability() {
  {
    std::lock_guard lock(g_mutex);
    if (g_reachability) return *g_reachability;
  }
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested before sa_family is
    // read below.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
      continue;
    up = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  ::freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
  std::lock_guard lock(g_mutex);
  g_reachability = reachability;
}

bool ResolveHost(const std::string& host, int timeoutMs) {
  // Zero or a negative timeout becomes 1 ms, and 5000 becomes 2000.
  timeoutMs = std::clamp(timeoutMs, 1, kMaxResolveMs);
  std::function<bool(const std::string&)> resolver;
  {
    std::lock_guard lock(g_mutex);
    resolver = g_resolver ? g_resolver : SystemResolve;
  }
  // getaddrinfo has no time limit of its own (a dead DNS server costs tens of seconds), so it
  // runs on a thread of its own that the caller stops waiting for.
  auto pending = std::make_shared<Pending>();
  std::thread([pending, resolver = std::move(resolver), host] {
    // The resolver runs before the lock is taken. Holding pending->mutex during a slow lookup
    // would keep the caller past its deadline, because wait_for has to take the mutex again before
    // it returns.
    bool ok = resolver(host);
    std::lock_guard lock(pending->mutex);
    pending->resolved = ok;
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock lock(pending->mutex);
  // The predicate handles spurious wake-ups and a resolver that finished before the wait began,
  // when notify_all had nobody to wake.
  pending->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pending->finished; });
  return pending->finished && pending->resolved;
}

void SetHostResolverForTests(std::function<bool(const std::string&)> resolver) {
  std::lock_guard lock(g_mutex);
  g_resolver = std::move(resolver);
}

}  // namespace engine

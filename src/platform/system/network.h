// Network reachability and host-name resolution that never holds the caller long.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Reachable via the local network when an interface other than loopback is up and has an
// address; a desktop never reports a carrier network. The override wins (tests).
NetworkReachability GetInternetReachability();
void SetReachabilityOverride(std::optional<NetworkReachability> reachability);

// The longest any resolution may hold its caller, in ms.
constexpr int kMaxResolveMs = 2000;

// True when `host` resolves to at least one address within `timeoutMs` (clamped to
// 1..kMaxResolveMs). A resolution still running at the limit is abandoned: it finishes on its
// own thread and its answer is dropped.
bool ResolveHost(const std::string& host, int timeoutMs = kMaxResolveMs);

// Replaces the system resolver (tests: a slow or failing one); empty = the system's again.
void SetHostResolverForTests(std::function<bool(const std::string& host)> resolver);

}  // namespace engine

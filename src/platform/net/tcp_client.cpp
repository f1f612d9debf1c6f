/*
 * Reads everything a TCP server sends until it closes the connection, blocking the caller for the
 * whole exchange. One deadline spans resolving, connecting and reading: of 3000 ms, a lookup that
 * takes 1200 leaves 1800 for the rest. Each step asks MsLeft for its share, and error texts use it
 * to tell a time-out from a failure.
 */
#include "platform/net/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct Address {
  sockaddr_storage addr{};
  socklen_t length = 0;
  int family = 0;
};

// Shared by the caller and the resolving thread; whoever finishes last frees it.
struct Resolution {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::vector<Address> addresses;
};

// getaddrinfo has no time limit of its own, so it runs on a thread the caller may stop waiting for.
std::vector<Address> Resolve(const std::string& host, int port, Clock::time_point deadline) {
  auto pending = std::make_shared<Resolution>();
  // Host and port are captured by copy, because the caller may have returned while the lookup
  // still runs.
  std::thread([pending, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::vector<Address> found;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) == 0) {
      for (addrinfo* a = list; a; a = a->ai_next) {
        Address e;
        std::memcpy(&e.addr, a->ai_addr, a->ai_addrlen);
        e.length = a->ai_addrlen;
        e.family = a->ai_family;
        found.push_back(e);
      }
      ::freeaddrinfo(list);
    }
    // Locked only after the lookup, so a caller whose deadline passes can wake and leave without
    // waiting for it.
    std::lock_guard lock(pending->mutex);
    pending->addresses = std::move(found);
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock lock(pending->mutex);
  pending->done.wait_until(lock, deadline, [&] { return pending->finished; });
  return pending->finished ? pending->addresses : std::vector<Address>{};
}

// Never negative, since poll() would take that as no limit. Part milliseconds are dropped: 0.9 ms
// left gives 0, and poll() then only checks.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

bool Connect(Socket& s, const Address& a, Clock::time_point deadline) {
  s.fd = ::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.fd < 0) return false;
  if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&a.addr), a.length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{s.fd, POLLOUT, 0};
  if (::poll(&p, 1, MsLeft(deadline)) != 1) return false;
  int err = 0;
  socklen_t len = sizeof err;
  // A failed connection also makes the socket writable, so SO_ERROR has to tell success from
  // failure.
  return ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

}  // namespace

TcpReadResult TcpReadUntilClose(const std::string& host, int port, int timeoutMs, size_t maxBytes) {
  TcpReadResult r;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 1);
  std::vector<Address> addresses = Resolve(host, port, deadline);
  if (addresses.empty()) {
    // Resolve returns an empty list both for a failed lookup and for a time-out; the time left
    // tells which.
    r.error = MsLeft(deadline) ? "the host name did not resolve" : "time-out while resolving";
    return r;
  }
  Socket s;
  bool connected = false;
  for (const Address& a : addresses) {
    Socket attempt;
    if (Connect(attempt, a, deadline)) {
      // The swap leaves -1 in `attempt`, so its destructor does not close the connected socket.
      // Failed attempts are closed at the end of their turn.
      std::swap(s.fd, attempt.fd);
      connected = true;
      break;
    }
    if (!MsLeft(deadline)) break;
  }
  if (!connected) {
    r.error = MsLeft(deadline) ? "the connection was refused" : "time-out while connecting";
    return r;
  }
  char buffer[4096];
  while (true) {
    pollfd p{s.fd, POLLIN, 0};
    int ready = ::poll(&p, 1, MsLeft(deadline));
    if (ready != 1) {
      r.error = "time-out while reading";
      return r;
    }
    ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
    // The peer's close is the only way to success; a time-out or a break leaves ok unset but keeps
    // the text read so far.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      r.error = "the connection broke while reading";
      return r;
    }
    // With maxBytes 5000, after 4096 bytes another 904 fit exactly; 905 discard the whole text.
    if (r.text.size() + static_cast<size_t>(n) > maxBytes) {
      r.error = "the reply is longer than " + std::to_string(maxBytes) + " bytes";
      r.text.clear();
      return r;
    }
    r.text.append(buffer, static_cast<size_t>(n));
  }
  r.ok = true;
  return r;
}

}  // namespace engine

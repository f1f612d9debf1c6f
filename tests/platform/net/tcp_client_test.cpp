/*
 * Checks that the TCP reader returns all text up to the peer's close, and fails when the peer
 * takes too long or sends too much. Each case talks to its own small server, which serves one
 * connection on a background thread.
 */
#include "platform/net/tcp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {
using namespace engine;

// A one-connection TCP server on loopback that sends `reply`, optionally stalls, then closes.
class OneShotServer {
 public:
  // The socket is already listening when the constructor returns, so a client may connect before
  // the thread reaches accept.
  OneShotServer(std::string reply, int stallMs) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 1);
    // The reply and the stall are captured by value because they outlive the constructor's
    // arguments.
    thread_ = std::thread([this, reply, stallMs] {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      ::send(c, reply.data(), reply.size(), 0);
      if (stallMs) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
      ::close(c);
    });
  }
  ~OneShotServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(TcpClient, ReadsUntilThePeerCloses) {
  OneShotServer server("\n60000 23-02-25 10:00:00 00 0 0 0.0 UTC(NIST) *\n", 0);
  TcpReadResult r = TcpReadUntilClose("127.0.0.1", server.port(), 2000, 256);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.text.substr(0, 6), "\n60000");
}

TEST(TcpClient, LimitsTimeAndSize) {
  {
    OneShotServer stalls("partial", 700);
    auto start = std::chrono::steady_clock::now();
    // The 600 ms bound lies between the 200 ms timeout and the 700 ms stall, so passing means the
    // reader gave up by itself.
    TcpReadResult r = TcpReadUntilClose("127.0.0.1", stalls.port(), 200, 256);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
  }
  {
    OneShotServer chatty(std::string(1000, 'x'), 0);
    // 1000 bytes exceed the limit of 256, and no partial text is handed back.
    TcpReadResult r = TcpReadUntilClose("127.0.0.1", chatty.port(), 2000, 256);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "");
  }
}

}  // namespace

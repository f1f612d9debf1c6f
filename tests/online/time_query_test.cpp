// The daytime query: which replies are believed, and that it gives up within its limits.
#include "online/time_query.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

TEST(Daytime, OnlyHealthyWellFormedRepliesAreBelieved) {
  auto t = online::ParseDaytime("\n60373 24-02-29 23:59:58 00 0 0 123.4 UTC(NIST) *\n");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, engine::DateTime::Make(2024, 2, 29, 23, 59, 58));
  for (const char* bad : {"\n60373 24-02-29 23:59:58 00 0 1 123.4 UTC(NIST) *\n",  // health 1
                          "\n60373 24-02-29 23:59:58 00 0 2 123.4 UTC(NIST) *\n", "\n60373 24-13-01 10:00:00 00 0 0 1",
                          "\n60373 24-02 10:00:00 00 0 0 1", "\n60373 xx-02-01 10:00:00 00 0 0 1", "", "\n"})
    EXPECT_FALSE(online::ParseDaytime(bad).has_value()) << bad;
}

TEST(Daytime, NoServerAnsweringGivesTheUnknownDate) {
  // A loopback listener that accepts and says nothing stands in for a silent server.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::listen(fd, 8);
  online::DaytimeServers servers;
  servers.hosts = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};
  servers.port = ntohs(a.sin_port);
  servers.limitMs = 100;
  EXPECT_EQ(online::QueryDate(servers).ticks, 0);
  ::close(fd);
}

}  // namespace

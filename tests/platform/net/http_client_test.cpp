/*
 * Runs the HTTP client against scripted servers on loopback and checks replies, errors, limits,
 * aborts and logging. Http::Get and Http::PostForm hand back a request at once; Finish() then
 * calls Http::Poll() until it is done, after which its status, text and error are read. The limits
 * and the count of requests in flight belong to Http as a whole, so a test that changes the limits
 * sets them back, and requests are finished or aborted before a test ends.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/log_capture.h"
#include "support/scripted_http.h"

namespace {
using namespace engine;
using cstest::ScriptedServer;

// Polls like the frame loop does until the request ends (at most 10 s of wall time).
void Finish(HttpRequest& r) {
  // A request that never ends leaves the loop after ten seconds still not done, so the caller's
  // checks fail instead of the run hanging.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r.isDone() && std::chrono::steady_clock::now() < until) {
    Http::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A port on loopback that nobody listens on.
int ClosedPort() {
  // Binding to port 0 lets the system pick a free port, getsockname reads which one, and closing
  // the socket gives it up without ever having listened, so a connection there is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

TEST(HttpClient, GetAndFormPostReachTheServerAsSent) {
  ScriptedServer server;
  server.answer("/echo", {200, "hello"});
  auto get = Http::Get(server.base() + "/echo?token=a%24b");
  auto post = Http::PostForm(server.base() + "/echo", {{"b", "1 2"}, {"a", "x&y"}});
  Finish(*get);
  Finish(*post);
  EXPECT_EQ(get->error(), "");
  EXPECT_EQ(get->status(), 200);
  EXPECT_EQ(get->text(), "hello");
  EXPECT_EQ(post->error(), "");
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  // Both requests are under way together and may arrive in either order, so the POST is found by
  // its method.
  const auto& p = seen[0].method == "POST" ? seen[0] : seen[1];
  EXPECT_EQ(p.body, "b=1%202&a=x%26y");
  EXPECT_EQ(p.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(Http::InFlight(), 0u);
}

TEST(HttpClient, FailuresAreTransportErrors) {
  ScriptedServer server;
  // The status alone makes this a failure, whatever the body says.
  server.answer("/boom", {500, "{\"errorCode\": 0}"});
  server.answer("/moved", {302, ""});
  server.answer("/big", {200, std::string(4096, 'x')});
  HttpLimits small;
  small.maxReplyBytes = 1024;
  // The limit applies to requests created while it is set: the 4096-byte reply breaks it although
  // the defaults are back before polling starts.
  Http::SetLimits(small);
  auto big = Http::Get(server.base() + "/big");
  Http::SetLimits({});
  auto boom = Http::Get(server.base() + "/boom");
  auto moved = Http::Get(server.base() + "/moved");
  auto refused = Http::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x?token=secret");
  auto notHttp = Http::Get("file:///etc/passwd");
  for (auto* r : {&big, &boom, &moved, &refused, &notHttp}) Finish(**r);
  EXPECT_EQ(boom->error(), "HTTP 500");
  EXPECT_EQ(moved->error(), "HTTP 302");  // redirects are not followed
  EXPECT_NE(big->error().find("larger than 1024"), std::string::npos) << big->error();
  EXPECT_FALSE(refused->error().empty());
  // The query may carry a token, so the error text must not repeat the address in full.
  EXPECT_EQ(refused->error().find("secret"), std::string::npos);
  EXPECT_FALSE(notHttp->error().empty());
  EXPECT_EQ(notHttp->text(), "");
}

TEST(HttpClient, AbortEndsATransferAndALateReplyIsNeverRead) {
  ScriptedServer server;
  server.answer("/slow", {200, "late", 300});
  auto r = Http::Get(server.base() + "/slow");
  Http::Poll();
  r->Abort();
  // Abort takes effect at once, with no further Poll.
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->error(), "aborted");
  EXPECT_EQ(Http::InFlight(), 0u);
  // Waits past the 300 given to the scripted reply, then polls once, so a late answer would have
  // its chance to show up in the text.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  Http::Poll();
  EXPECT_EQ(r->text(), "");
  r->Abort();  // twice is harmless
}

TEST(HttpClient, PlainHttpToARemoteHostIsWarnedOnceWithoutItsQuery) {
  // The transfers are aborted before the first Poll, so nothing leaves the machine.
  cstest::LogCapture log;
  // Two requests to one remote host and one to loopback must log a single warning in total. The
  // capture is created first because the warning comes while the request is being made.
  auto a = Http::Get("http://192.0.2.1:9/v1/get?token=secret");
  auto b = Http::Get("http://192.0.2.1:9/v1/top?token=secret");
  auto local = Http::Get("http://127.0.0.1:9/x");
  int warnings = 0;
  for (auto& l : log.lines) {
    warnings += l.text.find("plain http") != std::string::npos;
    EXPECT_EQ(l.text.find("secret"), std::string::npos);
  }
  EXPECT_EQ(warnings, 1);
  Http::AbortAll();
  EXPECT_TRUE(a->isDone() && b->isDone() && local->isDone());
}

}  // namespace

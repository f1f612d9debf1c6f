// The service on HTTP and the executable's command line.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "server/http_front.h"

namespace servertest {
namespace {

using namespace csserver;

// Checks the service through real sockets: one test runs the front on a thread in this process and
// reads its access log, one parses listen addresses, and the last, built only when CS_SERVER_TOOL
// is defined, runs the executable as child processes. Both servers ask for port 0, so a client can
// connect only after learning the chosen port, from front.port() or from the tool's first output
// line. Databases live in temporary folders removed at the end.
TEST(HttpFront, ServesOnLoopbackAndLogsNoQueryOrBody) {
  char tmpl[] = "/tmp/countersteer-front-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::string error;
  auto store = Store::Open((dir / "cs.db").string(), "", error);
  ASSERT_NE(store, nullptr) << error;
  ServiceOptions so;
  so.hashCost = HashCost::Minimum();
  Service service(*store, so);
  std::mutex m;
  std::vector<std::string> log;
  FrontOptions fo;
  fo.port = 0;
  // The limit lies between the two large bodies below: the 20013 bytes for send_track pass, the
  // 40000 for change are answered with 413.
  fo.maxBodyBytes = 32768;
  fo.accessLog = [&](const std::string& line) {
    std::lock_guard lock(m);
    log.push_back(line);
  };
  HttpFront front(service, fo);
  ASSERT_TRUE(front.Bind(error)) << error;
  EXPECT_EQ(front.url().rfind("http://127.0.0.1:", 0), 0u);
  // Run() blocks until Stop(), hence the thread; Bind() comes first so that the client below
  // already has a port to connect to.
  std::thread serving([&] { front.Run(); });

  httplib::Client client("127.0.0.1", front.port());
  auto reg = client.Post("/v1/register", "name=A&email=a%40x.org&password=hunter2", "application/x-www-form-urlencoded");
  ASSERT_TRUE(reg);
  EXPECT_NE(reg->body.find("\"errorCode\":0"), std::string::npos) << reg->body;
  auto get = client.Get("/v1/get?token=SECRET-TOKEN%24i1.23");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->body, "{\"errorCode\":-2}");
  // A form past the HTTP library's own 8 KiB but within the limit (a recorded run) is served.
  auto run = client.Post("/v1/send_track", "token=x&data=" + std::string(20000, 'A'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(run);
  // A refused token is still HTTP 200; the refusal is the errorCode in the body.
  EXPECT_EQ(run->status, 200);
  EXPECT_EQ(run->body, "{\"errorCode\":-2}");
  auto big = client.Post("/v1/change", std::string(40000, 'x'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  auto missing = client.Get("/nowhere");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  front.Stop();
  serving.join();

  std::lock_guard lock(m);
  ASSERT_EQ(log.size(), 5u);  // the handler threads may write them in any order
  bool logged = false;
  for (const std::string& line : log) {
    // The status directly follows the path, so a line that kept the query would not match.
    logged |= line.find("127.0.0.1 GET /v1/get 200") != std::string::npos;
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  }
  EXPECT_TRUE(logged);
  std::filesystem::remove_all(dir);
}

TEST(HttpFront, ListenAddresses) {
  std::string host;
  int port = -1;
  EXPECT_TRUE(ParseListen("127.0.0.1:0", host, port));
  EXPECT_EQ(port, 0);
  EXPECT_TRUE(ParseListen("[::1]:8650", host, port));
  EXPECT_EQ(host, "::1");
  EXPECT_TRUE(ParseListen(":9000", host, port));
  EXPECT_EQ(host, "127.0.0.1");
  // In turn: no port part, an empty port, a port above 65535, and digits followed by a letter.
  for (const char* bad : {"127.0.0.1", "host:", "h:99999", "h:12a"}) EXPECT_FALSE(ParseListen(bad, host, port)) << bad;
}

#ifdef CS_SERVER_TOOL
// Runs the executable; its standard output (all of it, or the first line when `firstLine`).
std::string RunTool(const std::string& args, int& status) {
  std::string out;
  FILE* p = popen((std::string(CS_SERVER_TOOL) + " " + args + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (p && fgets(buffer, sizeof buffer, p)) out += buffer;
  // The raw wait status, to be read with WEXITSTATUS; -1 when the command could not be started.
  status = p ? pclose(p) : -1;
  return out;
}

TEST(ServerTool, PrintsItsAddressFirstAndSetsEvents) {
  char tmpl[] = "/tmp/countersteer-tool-test-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::string db = (dir / "cs.db").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it.
  std::ofstream(dir / "def.json") << R"({"SceneName": "track_2"})";
  std::ofstream(dir / "bad.json") << "[1]";
  int status = 0;
  std::string set = RunTool("event set --db " + db + " --id 7 --definition " + (dir / "def.json").string() +
                                " --bonus 'CarID 3'",
                            status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << set;
  RunTool("event set --db " + db + " --id 8 --definition " + (dir / "bad.json").string(), status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string shown = RunTool("event show --db " + db, status);
  EXPECT_NE(shown.find("\"id\":\"7\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("CarID 3"), std::string::npos);
  RunTool("--listen nowhere", status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(RunTool("--help", status).find("event set"), std::string::npos);

  // The service itself: the first line names the address; SIGTERM stops it cleanly.
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 1);
    close(pipeFd[0]);
    execl(CS_SERVER_TOOL, CS_SERVER_TOOL, "--listen", "127.0.0.1:0", "--db", db.c_str(), nullptr);
    // Reached only if execl fails; _exit keeps the forked copy from running the test program's
    // exit handlers.
    _exit(127);
  }
  // Otherwise the parent would hold a write end itself, and the read loop would never see end of
  // file if the child died early.
  close(pipeFd[1]);
  std::string line;
  char c;
  while (read(pipeFd[0], &c, 1) == 1 && c != '\n') line += c;
  EXPECT_EQ(line.rfind("{\"listening\": \"http://127.0.0.1:", 0), 0u) << line;
  // The last colon is the one before the port, and atoi stops at the first character that is not a
  // digit.
  int port = std::atoi(line.substr(line.rfind(':') + 1).c_str());
  httplib::Client client("127.0.0.1", port);
  auto settings = client.Get("/v1/settings?token=x");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->body, "{\"errorCode\":-2}");
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  // WIFEXITED is false for a process killed by the signal, so this demands that SIGTERM led to an
  // ordinary exit.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(pipeFd[0]);
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace servertest

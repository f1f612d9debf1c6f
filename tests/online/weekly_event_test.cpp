// The weekly event as players' scripts run it: the reference service and the game's headless
// commands, two pilots with a data folder each. The first runs the event and submits; the second
// races the first's ghost, submits and is ranked against the first; the second watches the
// first's run to its end.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#if defined(COUNTERSTEER_BIN) && defined(SERVER_BIN)
namespace onlinetest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Outcome {
  int exit = -1;
  json line;  // the command's JSON line (null when it printed none)
};

// Runs the game with `args` (the password, when given, on standard input).
Outcome Game(const std::string& args, const std::string& password = "") {
  std::string cmd = std::string(COUNTERSTEER_BIN) + " --headless " + args + " 2>/dev/null";
  if (!password.empty()) cmd = "printf '%s\\n' '" + password + "' | " + cmd;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (p && fgets(buffer, sizeof buffer, p)) out += buffer;
  const int status = p ? pclose(p) : -1;
  Outcome o;
  o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.line = json::parse(out, nullptr, false);
  if (o.line.is_discarded()) o.line = nullptr;
  return o;
}

class WeeklyEvent : public ::testing::Test {
 protected:
  fs::path dir;
  pid_t server = -1;
  std::string url;
  int port = 0;

  void SetUp() override {
    char tmpl[] = "/tmp/countersteer-weekly-XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(dir / "ann");
    fs::create_directories(dir / "bo");
    const std::string db = (dir / "service.db").string();
    std::ofstream(dir / "week.json")
        << R"({"SceneName": "track_6", "Complicacy": [{"Type": "Easy", "Credits": 1000, "Laps": 1, "TimeSeconds": 240, "Score": 200}]})";
    const std::string set = std::string(SERVER_BIN) + " event set --db " + db + " --id 412 --definition " +
                            (dir / "week.json").string() + " --bonus 'CarID 7' >/dev/null";
    ASSERT_EQ(std::system(set.c_str()), 0);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    server = fork();
    if (server == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execl(SERVER_BIN, SERVER_BIN, "--listen", "127.0.0.1:0", "--db", db.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string first;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') first += c;
    close(out[0]);
    json listening = json::parse(first, nullptr, false);
    ASSERT_TRUE(listening.is_object()) << first;
    url = listening.value("listening", "");
    port = std::atoi(url.substr(url.rfind(':') + 1).c_str());
    ASSERT_GT(port, 0) << first;
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    fs::remove_all(dir);
  }

  std::string As(const char* pilot) { return "--data-dir " + (dir / pilot).string() + " --server " + url; }

  // The leaderboard as the service gives it to `email`.
  json TopList(const std::string& email, const std::string& password) {
    httplib::Client client("127.0.0.1", port);
    auto login = client.Post("/v1/login", httplib::Params{{"email", email}, {"password", password}});
    if (!login) return nullptr;
    json reply = json::parse(login->body, nullptr, false);
    const std::string token = reply.is_object() ? reply["data"].value("token", "") : "";
    auto top = client.Get("/v1/top_list", httplib::Params{{"token", token}}, httplib::Headers{});
    if (!top) return nullptr;
    reply = json::parse(top->body, nullptr, false);
    return reply.is_object() && reply.value("errorCode", -1) == 0 ? reply["data"] : json(nullptr);
  }
};

TEST_F(WeeklyEvent, TwoPilotsRaceAndWatchEachOthersRunsThroughTheService) {
  Outcome reg = Game(As("ann") + " --account register --email ann@x.org --name Ann --password-stdin", "pw-ann");
  ASSERT_EQ(reg.exit, 0) << reg.line;
  reg = Game(As("bo") + " --account register --email bo@x.org --name Bo --password-stdin", "pw-bo");
  ASSERT_EQ(reg.exit, 0) << reg.line;

  // The first pilot of the week: the start button's ghost is the pilot's own, which the service
  // does not have ("AU.Err.400"); the race is run without one and submitted.
  Outcome ann = Game(As("ann") + " --online --autoplay");
  ASSERT_EQ(ann.exit, 0) << ann.line;
  EXPECT_EQ(ann.line["mode"], "online");
  EXPECT_EQ(ann.line["event"], "412");
  EXPECT_TRUE(ann.line["ghost"].is_null()) << ann.line;
  EXPECT_EQ(ann.line["submitted"], true);
  EXPECT_EQ(ann.line["position"], 1);
  EXPECT_TRUE(ann.line["error"].is_null()) << ann.line;
  const int annScore = ann.line.value("score", 0);
  ASSERT_GT(annScore, 0);

  // The second races the pilot above: the first's ghost.
  Outcome bo = Game(As("bo") + " --online --autoplay --ghost above");
  ASSERT_EQ(bo.exit, 0) << bo.line;
  const json& ghost = bo.line["ghost"];
  ASSERT_TRUE(ghost.is_object()) << bo.line;
  EXPECT_EQ(ghost["name"], "Ann");
  EXPECT_EQ(ghost["score"], annScore);
  EXPECT_GT(ghost.value("samples", 0), 0);
  EXPECT_EQ(bo.line["submitted"], true);
  const int boScore = bo.line.value("score", 0);
  EXPECT_EQ(bo.line["won"], boScore > annScore);
  EXPECT_EQ(bo.line["position"], boScore > annScore ? 1 : 2);

  // Both rows, best first, as the second pilot sees them.
  json rows = TopList("bo@x.org", "pw-bo");
  ASSERT_TRUE(rows.is_array() && rows.size() == 2u) << rows;
  const bool boFirst = boScore > annScore;
  EXPECT_EQ(rows[0]["name"], boFirst ? "Bo" : "Ann");
  EXPECT_EQ(rows[1]["name"], boFirst ? "Ann" : "Bo");
  EXPECT_EQ(rows[0]["score"], std::max(annScore, boScore));
  EXPECT_EQ(rows[1]["score"], std::min(annScore, boScore));
  EXPECT_EQ(rows[0]["position"], 1);
  EXPECT_EQ(rows[1]["position"], 2);
  EXPECT_EQ(rows[boFirst ? 0 : 1]["i_am"], true);
  EXPECT_EQ(rows[boFirst ? 1 : 0]["user_id"], ghost["userId"]);

  // The second watches the first's run to its last sample.
  const std::string annId = ghost["userId"].dump();
  Outcome watch = Game(As("bo") + " --online --watch " + annId);
  ASSERT_EQ(watch.exit, 0) << watch.line;
  EXPECT_EQ(watch.line["mode"], "watch");
  EXPECT_EQ(watch.line["ended"], true);
  EXPECT_EQ(watch.line["playedSamples"], ghost["samples"]);
  EXPECT_EQ(watch.line["ghost"]["name"], "Ann");
  EXPECT_TRUE(watch.line["error"].is_null()) << watch.line;

  // A pilot without a run has nothing to watch: an online error, and exit 3.
  Outcome none = Game(As("bo") + " --online --watch 999");
  EXPECT_EQ(none.exit, 3) << none.line;
  EXPECT_EQ(none.line["error"], "AU.Err.400");
  EXPECT_EQ(none.line["ended"], false);
}

}  // namespace
}  // namespace onlinetest
#endif

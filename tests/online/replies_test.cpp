// How the client reads replies: what counts as a success, and what each success delivers.
#include "online/reply_parsing.h"
#include "online_fixture.h"
#include "support/log_capture.h"

namespace onlinetest {
namespace {

using cstest::ScriptedServer;

// Every case logs in with a fresh server and client and must end the same way: no OnLogin, no
// token and exactly one error.
TEST_F(OnlineTest, RepliesThatAreNotAnHonestSuccessAreServerErrors) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    // "transport" is a marker too: the server message followed by " (" and details that the test
    // does not compare.
    std::string error;  // "" = the bare server message; else the exact text
  };
  const std::string server = GameEnvironment::LocalText("AU.Err.Server");
  // Several bodies would pass a careless reader. 0.5 cut to an integer is 0, the success code, and
  // so is the text "0" if converted. The HTTP 500 body is a complete success, so the status must
  // decide first. The oversized body is well-formed JSON of just over 9 MiB and is refused as a
  // transport failure, not as a bad reply.
  std::vector<Case> cases = {
      {"HTML", 200, "<html><body>Bad gateway</body></html>", ""},
      {"empty object", 200, "{}", ""},
      {"string errorCode", 200, R"({"errorCode": "0", "data": {"token": "t"}})", ""},
      {"fractional errorCode", 200, R"({"errorCode": 0.5})", ""},
      {"truncated JSON", 200, R"({"errorCode": 0, "data": {"tok)", ""},
      {"array", 200, "[0]", ""},
      {"success without a token", 200, R"({"errorCode": 0, "data": {"name": "x"}})", ""},
      {"success without data", 200, R"({"errorCode": 0})", ""},
      {"oversized", 200, std::string(R"({"errorCode": 0, "x": ")") + std::string(9u << 20, 'a') + "\"}", "transport"},
      {"HTTP 500 with a success body", 500, R"({"errorCode": 0, "data": {"token": "t"}})", "transport"},
      {"service error", 200, R"({"errorCode": -1})", "AU.Err.-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer srv;
    srv.answer("/v1/login", {c.status, c.body});
    errors.clear();
    // The events are static and outlive each round, while the handler added below captures a local
    // of the loop body. Clearing must come before MakeClient, since errors has to fill again
    // afterwards.
    UserService::OnError.Clear();
    UserService::OnLogin.Clear();
    if (client) DestroyImmediate(client->gameObject());
    MakeClient(srv.base());
    // Emptied after the client is made, so an empty token at the end can be put down to this reply
    // alone.
    UserService::Token.clear();
    int logins = 0;
    UserService::OnLogin.Add([&](UserService::UserData) { ++logins; });
    cstest::LogCapture log;
    client->Login("e@x.org", "pw");
    Settle();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(UserService::Token, "");
    ASSERT_EQ(errors.size(), 1u);
    if (c.error.empty()) EXPECT_EQ(errors[0], server);
    else if (c.error == "transport") EXPECT_EQ(errors[0].rfind(server + " (", 0), 0u) << errors[0];
    else EXPECT_EQ(errors[0], GameEnvironment::LocalText(c.error));
    for (const auto& l : log.lines) EXPECT_EQ(l.text.find("Bad gateway"), std::string::npos);  // replies stay out of the log
  }
}

// The tag of a row and the data of the settings are JSON texts inside strings, so the client has
// to parse them a second time. The second row has no tag, which hasTag must report.
TEST_F(OnlineTest, SuccessesDeliverWhatTheirHandlersRead) {
  ScriptedServer server;
  server.answer("/v1/top_list", {200, R"({"errorCode": 0, "data": [
      {"user_id": 3, "position": 1, "score": 5000, "name": "Ann", "i_am": false, "tag": "{\"Platform\": 11}", "bonus": "CarID 4"},
      {"user_id": 9, "position": 2, "score": 0, "name": "Me", "i_am": true}]})"});
  server.answer("/v1/get_track", {200, R"({"errorCode": 0, "data": {"data": "AAEC/+8="}})"});
  server.answer("/v1/settings", {200, R"({"errorCode": 0, "data": {"id": 412, "bonus": "CarID 6", "data":
      "{\"SceneName\": \"track_4\", \"OriginFilter\": 4, \"CarEraFilter\": 1990, \"CarIdFilters\": [1, 2], \"Title\": \"ignored\", \"Complicacy\": [{\"Type\": 2, \"Score\": 7000, \"SceneName\": \"layout_8_hard\"}, {\"Type\": \"Normal\"}]}"}})"});
  MakeClient(server.base());
  UserService::Token = "tok";
  std::vector<UserService::TopListItem> rows;
  // A value no reply contains, so a handler that never ran differs from one that got an empty
  // ghost.
  std::string ghost = "unset";
  int setups = 0;
  UserService::OnGetTopList.Add([&](std::vector<UserService::TopListItem> r) { rows = r; });
  UserService::OnGetGhost.Add([&](std::string g) { ghost = g; });
  // This event carries no data: its listeners read the result from client->OnlineSetup, which must
  // be filled before the event is raised.
  UserService::OnGetOnlineSetup.Add([&] { ++setups; });
  // The three requests go out together, and nothing below depends on the order of their replies.
  client->GetTopList();
  client->GetGhost(3);
  client->LoadOnLineSetup(1);
  Settle();
  // errors[0] is evaluated only if the check fails, and then there is at least one element.
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].UserId, 3);
  EXPECT_EQ(rows[0].Tag.Platform, 11);
  EXPECT_TRUE(rows[0].hasTag);
  EXPECT_EQ(rows[0].Bonus, "CarID 4");
  EXPECT_TRUE(rows[1].I_am);
  EXPECT_FALSE(rows[1].hasTag);
  // The ghost is handed on as the Base64 text that was sent, with "+" and "/" unchanged.
  EXPECT_EQ(ghost, "AAEC/+8=");
  ASSERT_EQ(setups, 1);
  ASSERT_NE(client->OnlineSetup, nullptr);
  const RaceSetup& s = *client->OnlineSetup;
  EXPECT_EQ(s.SceneName, "track_4");
  // Sent as the number 4. A tier's Type may be a number as well: 2 becomes Hard.
  EXPECT_EQ(s.OriginFilter, CarOrigin::Japan);
  EXPECT_EQ(s.CarEraFilter, 1990);
  EXPECT_EQ(s.CarIdFilters, (std::vector<int>{1, 2}));
  ASSERT_EQ(s.Complicacy.size(), 2u);
  EXPECT_EQ(s.Complicacy[0].Type, RaceChallengetype::Hard);
  EXPECT_EQ(s.Complicacy[1].Type, RaceChallengetype::Normal);  // by name, as the catalogue writes it
  EXPECT_EQ(s.Complicacy[0].Score, 7000);
  EXPECT_EQ(s.Complicacy[0].TimeSeconds, 180);  // absent members keep a new tier's values
  EXPECT_EQ(s.Complicacy[0].SecretCarId, -1);
  EXPECT_NE(s.Title, "ignored");  // only the event's fields are copied
  EXPECT_EQ(s.OnlineBonus, "CarID 6");
  // The numeric id 412 is kept as text, the form in which later requests send it.
  EXPECT_EQ(UserService::track, "412");
}

TEST(ReplyParsing, AnEmptyLeaderboardIsASuccessAndAMissingOneIsNot) {
  // Starts with three rows, so an empty result proves that reading replaces the old content
  // instead of adding to it.
  std::vector<online::TopListItem> rows(3);
  std::string problem;
  EXPECT_TRUE(online::ReadTopListReply(R"({"errorCode": 0, "data": []})", rows, problem));
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(online::ReadTopListReply(R"({"errorCode": 0, "data": {}})", rows, problem));
  EXPECT_FALSE(online::ReadTopListReply(R"({"errorCode": 0})", rows, problem));
  // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647. Such a code makes
  // the status invalid instead of wrapping round to some other number.
  online::ReplyStatus big = online::ReadStatus(R"({"errorCode": 99999999999})");
  EXPECT_FALSE(big.valid);
  // The status is read without regard to the shape of "data", so an error code survives a payload
  // of the wrong type.
  EXPECT_EQ(online::ReadStatus(R"({"errorCode": -3, "data": 1})").errorCode, -3);
}

}  // namespace
}  // namespace onlinetest

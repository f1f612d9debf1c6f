// The client against a scripted server: what each request sends, and how sessions, time-outs and
// transport failures play out.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "environment/pref_keys.h"
#include "online_fixture.h"
#include "platform/net/url_encode.h"
#include "support/log_capture.h"

namespace onlinetest {
namespace {

using cstest::ScriptedServer;

const char* kUser = R"({"errorCode": 0, "data": {"id": 7, "name": "Server Name", "token": "tok-new", "data": ""}})";

// Decodes "a=1&b=2" into ordered pairs.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& encoded) {
  // A list of pairs and not a map, so that order and repeated names stay visible to the
  // comparison.
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  // Empty input gives no pairs. start may equal the size, which happens after a trailing "&" and
  // adds one empty pair.
  while (start <= encoded.size() && !encoded.empty()) {
    size_t amp = encoded.find('&', start);
    std::string part = encoded.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    size_t eq = part.find('=');
    // Splitting comes before decoding, so an escaped separator stays part of its value:
    // "w%207%26x" becomes "w 7&x". Only the first "=" divides a part, and a part without one is a
    // name with an empty value.
    out.emplace_back(PercentDecode(part.substr(0, eq)), eq == std::string::npos ? "" : PercentDecode(part.substr(eq + 1)));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

using FieldList = std::vector<std::pair<std::string, std::string>>;

// The values hold characters with a meaning of their own in a form or a URL, such as "&", "=",
// "+", "%" and the space, as well as one outside ASCII. A field sent without escaping would split
// or change when decoded.
TEST_F(OnlineTest, EveryRequestSendsItsMethodPathAndFieldsInOrder) {
  ScriptedServer server;
  MakeClient(server.base());
  UserService::Token = "tok";
  UserService::track = "w 7&x";
  const std::string tricky = "a&b=c+d/e$f%g h Zoë";
  const std::string token = "tok$i1.23";  // session token + version tag
  MyPlayerPrefs::SetInt("Money", 1200);

  struct Case {
    std::function<void()> call;
    std::string method, path;
    FieldList fields;  // form fields, or the query's parameters for a GET
  };
  // GetStatus for the expected upload runs while this table is built, so the store must be filled
  // before it. The 99999 passed to LoadOnLineSetup is not expected in the request: the current
  // track is sent.
  std::vector<Case> cases = {
      {[&] { client->Register("e@x.org", tricky, "Pilot " + tricky); }, "POST", "/v1/register",
       {{"name", "Pilot " + tricky}, {"email", "e@x.org"}, {"password", tricky}}},
      {[&] { client->Login("e@x.org", tricky); }, "POST", "/v1/login", {{"email", "e@x.org"}, {"password", tricky}}},
      {[&] { client->Restore(tricky); }, "POST", "/v1/restore", {{"email", tricky}}},
      {[&] { client->Change(tricky); }, "POST", "/v1/change",
       {{"token", token}, {"name", tricky}, {"data", UserService::GetStatus()}}},
      {[&] { client->GetUserData(); }, "GET", "/v1/get", {{"token", token}}},
      {[&] { client->GetTopList(); }, "GET", "/v1/top_list", {{"token", token}}},
      {[&] { client->LoadOnLineSetup(99999); }, "GET", "/v1/settings", {{"token", token}, {"track", "w 7&x"}}},
      {[&] { client->GetGhost(42); }, "GET", "/v1/get_track", {{"token", token}, {"track", "w 7&x"}, {"user_id", "42"}}},
      {[&] { client->SendTrack(1234, "AAEC+/8=="); }, "POST", "/v1/send_track",
       {{"token", token}, {"track_id", "w 7&x"}, {"score", "1234"}, {"data", "AAEC+/8=="},
        {"tag", "{\"Platform\":13}"}, {"multiplier", "1"}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    UserService::Token = "tok";  // a failed profile read ends the session
    cases[i].call();
    Settle();
    auto seen = server.seen();
    // The server's list grows over the whole loop. A size of i + 1 means that this call sent
    // exactly one request and that back() is that request.
    ASSERT_EQ(seen.size(), i + 1) << cases[i].path;
    const auto& s = seen.back();
    EXPECT_EQ(s.method, cases[i].method) << cases[i].path;
    EXPECT_EQ(s.path, cases[i].path);
    EXPECT_EQ(Fields(s.method == "GET" ? s.query : s.body), cases[i].fields) << cases[i].path;
    // For a POST the fields, passwords and tokens among them, go in the body and none in the URL.
    if (s.method == "POST") EXPECT_EQ(s.query, "");
  }
  // The upload above is compared with GetStatus itself, so the two would also agree if both lacked
  // the store's content. This shows that the entry is there.
  EXPECT_NE(UserService::GetStatus().find("\"Money\""), std::string::npos);
}

TEST_F(OnlineTest, WithoutASessionReadsSendNothing) {
  ScriptedServer server;
  MakeClient(server.base());
  client->GetUserData();
  client->GetTopList();
  client->GetGhost(3);
  Settle();
  // Without a token these calls end silently: no request and no error for the player.
  EXPECT_TRUE(server.seen().empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(OnlineTest, LoginStoresTheSessionAndNeverLogsSecrets) {
  ScriptedServer server;
  server.answer("/v1/login", {200, kUser});
  server.answer("/v1/register", {200, kUser});
  MakeClient(server.base());
  cstest::LogCapture log;
  int logins = 0, registrations = 0;
  // Counts a login only when the name from the reply arrives with it, so the wait below also
  // checks the data.
  UserService::OnLogin.Add([&](UserService::UserData d) { logins += d.name == "Server Name"; });
  UserService::OnRegister.Add([&](UserService::UserData) { ++registrations; });
  client->Register("e@x.org", "hunter2-secret", "P");
  client->Login("e@x.org", "hunter2-secret");
  // Both requests are in flight together, and the wait accepts their replies in either order.
  ASSERT_TRUE(Until([&] { return logins == 1 && registrations == 1; }));
  EXPECT_EQ(UserService::Token, "tok-new");
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::Token), "tok-new");
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentName), "Server Name");
  // Proves that the capture saw the client's lines. Without it, the loop below would also pass on
  // an empty log.
  EXPECT_TRUE(log.contains("Register data = "));
  for (const auto& l : log.lines) {
    EXPECT_EQ(l.text.find("tok-new"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find("hunter2"), std::string::npos) << l.text;
  }
}

// In the first case the upload gets -2, a silent login brings a new token, and the upload is sent
// again and succeeds: one login, two changes, one OnChange. In the second the repeated upload gets
// -2 as well, which is reported and not retried. In the third there is nothing to log in with, so
// the first -2 is reported at once.
TEST_F(OnlineTest, ExpiredSessionReLogsInOnceThenReportsTheError) {
  struct Case {
    const char* name;
    bool credentials;
    std::vector<const char*> changeReplies;  // in order
    int logins;                              // requests the service sees
    int changes;
    int changed;                  // OnChange raised
    std::vector<std::string> errors;  // keys; shown localised
  };
  const char* expired = R"({"errorCode": -2})";
  std::vector<Case> cases = {
      {"once", true, {expired, kUser}, 1, 2, 1, {}},
      {"twice", true, {expired, expired}, 1, 2, 0, {"AU.Err.-2"}},
      {"no stored credentials", false, {expired}, 0, 1, 0, {"AU.Err.-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server;
    // The replies are used up in the order given, so the repeated upload gets the second one.
    for (const char* r : c.changeReplies) server.answerOnce("/v1/change", {200, r});
    server.answer("/v1/login", {200, kUser});
    errors.clear();
    // The handlers added in the previous round captured its local counters, which no longer exist.
    UserService::OnError.Clear();
    UserService::OnLogin.Clear();
    UserService::OnChange.Clear();
    if (client) DestroyImmediate(client->gameObject());
    MakeClient(server.base());
    // The store keeps its values from one round to the next, so the case without credentials has
    // to remove them itself.
    MyPlayerPrefs::DeleteKey(PrefKeys::CurentEmail);
    MyPlayerPrefs::DeleteKey(MyPlayerPrefs::kPasswordKey);
    if (c.credentials) {
      MyPlayerPrefs::SetString(PrefKeys::CurentEmail, "e@x.org");
      MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, "pw");
    }
    UserService::Token = "old";
    int changed = 0, loggedIn = 0;
    UserService::OnChange.Add([&](UserService::UserData) { ++changed; });
    UserService::OnLogin.Add([&](UserService::UserData) { ++loggedIn; });
    client->Change("Me");
    // The exchange can be three requests long, each started by the reply before it, so a single
    // Settle may end too early. The spare round would also expose an unwanted extra request.
    for (int i = 0; i < 4; ++i) Settle();
    int logins = 0, changes = 0;
    for (const auto& s : server.seen()) {
      logins += s.path == "/v1/login";
      changes += s.path == "/v1/change";
    }
    EXPECT_EQ(logins, c.logins);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(loggedIn, 0);  // a silent login raises nothing
    std::vector<std::string> shown;
    for (const std::string& key : c.errors) shown.push_back(GameEnvironment::LocalText(key));
    EXPECT_EQ(errors, shown);
    // This holds for the second case too: the silent login itself succeeded, even though the
    // repeated upload failed.
    if (c.logins) EXPECT_EQ(UserService::Token, "tok-new");
  }
}

// The silent login and the player's own use the same path and can be in flight together. The
// client has to tell their replies apart, since only the player's may raise OnLogin.
TEST_F(OnlineTest, AUserLoginDuringASilentOneStillRaisesOnLogin) {
  ScriptedServer server;
  server.answerOnce("/v1/change", {200, R"({"errorCode": -2})"});
  server.answer("/v1/login", {200, kUser, 100});
  MakeClient(server.base());
  MyPlayerPrefs::SetString(PrefKeys::CurentEmail, "e@x.org");
  MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, "pw");
  UserService::Token = "old";
  int loggedIn = 0;
  UserService::OnLogin.Add([&](UserService::UserData) { ++loggedIn; });
  client->Change("Me");
  // Waits until the expired upload has started the silent login. Its delayed reply then leaves
  // time for the player's login to overlap it.
  ASSERT_TRUE(Until([&] { return client->relogin; }));
  client->Login("e@x.org", "pw");
  ASSERT_TRUE(Until([&] { return loggedIn == 1; }));
  // Further rounds give the other login's reply time to arrive. If it raised OnLogin too, the
  // count would reach 2.
  for (int i = 0; i < 3; ++i) Settle();
  EXPECT_EQ(loggedIn, 1);
  EXPECT_FALSE(client->relogin);
}

TEST_F(OnlineTest, ATimedOutRequestIsAbortedAndItsLateReplyIgnored) {
  Http::SetWaitPerPoll(0);  // frames race ahead: 5 s of frame time pass at once
  ScriptedServer server;
  // The delay runs in real time while the frames below run faster than the clock, so the time-out
  // comes first.
  server.answer("/v1/top_list", {200, R"({"errorCode": 0, "data": []})", 700});
  MakeClient(server.base());
  // Serves only as a non-null value whose clearing can be seen. The client merely points at it.
  RaceSetup setup;
  client->OnlineSetup = &setup;
  UserService::Token = "tok";
  int lists = 0;
  UserService::OnGetTopList.Add([&](std::vector<UserService::TopListItem>) { ++lists; });
  cstest::LogCapture log;
  client->GetTopList();
  // The limit is tested from both sides: nothing has happened at 4.9 s, and at 5.1 s the request
  // has been given up.
  h.seconds(4.9);
  EXPECT_TRUE(errors.empty());
  h.seconds(0.2);
  EXPECT_EQ(errors, std::vector<std::string>{GameEnvironment::LocalText("AU.Err.Timeout")});
  EXPECT_EQ(client->OnlineSetup, nullptr);  // whatever the request was
  EXPECT_TRUE(log.contains("Time out: "));
  EXPECT_EQ(Http::InFlight(), 0u);
  // Longer than the server's delay, so the late reply has had time to be sent. The frames after it
  // let the client handle anything that still came in.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  h.frame(10);
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(OnlineTest, TransportFailuresUseTheServerMessage) {
  // The port in the zeroed address is 0, which lets the system choose a free one, and getsockname
  // then reads it back. Closing the socket leaves a port number that refuses connections.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);  // nobody listens there now
  MakeClient("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
  const std::string server = GameEnvironment::LocalText("AU.Err.Server");
  client->Login("e@x.org", "pw");
  Settle();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(server + " (", 0), 0u) << errors[0];
  // A failed profile read ends the session, with the bare message.
  UserService::Token = "tok";
  // A name other than the default, so the later "Anonymous" shows that the failed read reset it.
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Me");
  client->GetUserData();
  Settle();
  ASSERT_EQ(errors.size(), 2u);
  // Compared exactly: unlike the login above, a failed profile read adds no details in brackets.
  EXPECT_EQ(errors[1], server);
  EXPECT_EQ(UserService::Token, "");
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentName), "Anonymous");
}

// The race menus do not call the client directly. It fills in these function links and passes its
// results on through the links' own events.
TEST_F(OnlineTest, RaceMenusReachTheClientThroughTheirLinks) {
  ScriptedServer server;
  server.answer("/v1/top_list",
                {200, R"({"errorCode": 0, "data": [{"user_id": 5, "position": 1, "score": 900, "name": "A", "i_am": true}]})"});
  MakeClient(server.base());
  UserService::Token = "tok";
  std::vector<TopEntry> top;
  int sent = 0;
  RaceMenuLinks::OnGetTopList.Add([&](std::vector<TopEntry> t) { top = t; });
  RaceMenuLinks::OnSendTrack.Add([&] { ++sent; });
  ASSERT_TRUE(RaceMenuLinks::SendTrack && RaceMenuLinks::GetTopList && RaceMenuLinks::CurrentOnlineSetup);
  // No answer is scripted for this path. The server's default reply is enough for OnSendTrack to
  // be raised.
  RaceMenuLinks::SendTrack(10, "AA==");
  RaceMenuLinks::GetTopList();
  Settle();
  EXPECT_EQ(sent, 1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(top[0].I_am);
  EXPECT_EQ(top[0].score, 900);
  DestroyImmediate(client->gameObject());
  // The links must be emptied along with the client, or a menu would call into a destroyed object.
  // DestroyImmediate makes this checkable without another frame.
  EXPECT_FALSE(RaceMenuLinks::SendTrack);
}

}  // namespace
}  // namespace onlinetest

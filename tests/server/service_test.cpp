// The service's endpoints and error codes, on both backends.
#include <fstream>
#include <sstream>

#include "server_fixture.h"

namespace servertest {
namespace {

// Plays the client against the service's endpoints and compares the errorCode in each JSON reply,
// once per backend. A test usually registers an account, sends the returned token with later
// requests, and looks into the store or the outbox where a reply alone proves too little. Tests
// that need other limits change the options and restart the service over the same store. Two plain
// tests at the end cover form decoding and character counting, which need no store.
TEST_P(ServiceTest, AccountsFollowTheirRules) {
  json first = Post("/v1/register", "name=Z%C3%B6e&email=Ann%40X.org&password=s3cret");
  ASSERT_EQ(Code(first), 0);
  std::string token = first["data"]["token"];
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(first["data"]["name"], "Zöe");
  EXPECT_EQ(first["data"]["email"], "ann@x.org");
  EXPECT_FALSE(first["data"].contains("password"));

  struct Case {
    const char* fields;
    int code;
  } cases[] = {
      {"name=B&email=ANN%40x.org&password=p", 1},                    // the address is taken, whatever its case
      {"name=B&email=not-an-address&password=p", 2},
      {"name=B&email=a%40b&password=p", 2},
      {"name=&email=b%40x.org&password=p", 3},
      {"name=%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84"
       "&email=b%40x.org&password=p", 3},                             // 17 characters
      {"name=B&email=b%40x.org&password=", 4},
      {"name=B&email=b%40x.org&password=1234567890123456789012345678901", 4},
      {"name=%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84%C3%84"
       "&email=c%40x.org&password=123456789012345678901234567890", 0},  // 16 and 30 characters
      {"name=B&email=x%27)%3B%20DROP%20TABLE%20accounts%3B--%40x.org&password=p", 2},
  };
  // The codes name the offending field: 1 a taken address, 2 a malformed one, 3 the name, 4 the
  // password. Name length counts characters, not bytes: 16 two-byte letters (32 bytes) pass and 17
  // fail. The SQL text is refused as an address, and the login that follows shows the accounts are
  // still there.
  for (const Case& c : cases) EXPECT_EQ(Code(Post("/v1/register", c.fields)), c.code) << c.fields;

  json login = Post("/v1/login", "email=ann%40x.org&password=s3cret");
  ASSERT_EQ(Code(login), 0);
  EXPECT_NE(login["data"]["token"], token);  // every login is a session of its own
  json wrong = Post("/v1/login", "email=ann%40x.org&password=nope");
  json unknown = Post("/v1/login", "email=nobody%40x.org&password=s3cret");
  EXPECT_EQ(Code(wrong), 5);
  EXPECT_EQ(wrong, unknown);  // the reply does not tell whether the address exists

  // Only hashes are kept: argon2id for the password, a digest for the token.
  std::optional<Account> a = store->AccountByEmail("ann@x.org");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->passwordHash.rfind("$argon2id$", 0), 0u);
  // Looking up the token as the client holds it finds nothing; only its hash leads to the session.
  EXPECT_FALSE(store->SessionUser(token, NowSeconds()));
  EXPECT_EQ(store->SessionUser(TokenHash(token), NowSeconds()), a->id);
}

TEST_P(ServiceTest, TokenAndVersionAreCheckedInThatOrder) {
  options.minVersion = 1.2;
  Restart();
  std::string token = Register("a%40x.org");
  // Register appends "$i1.23"; the bare token is needed to attach other version tags.
  std::string secret = token.substr(0, token.find('$'));
  struct Case {
    std::string token;
    int code;
  } cases[] = {
      {token, 0},
      {secret + "$a1.3", 0},
      {secret + "$a1.19", -3},
      {secret, -3},          // no version tag
      {secret + "$", -3},
      {"unknown$i1.23", -2},
      {"unknown$i0.1", -2},  // an unknown token wins over an old version
      {"", -2},
  };
  // With a minimum of 1.2, "$a1.3" passes whatever its letter, while "$a1.19" fails because
  // versions compare as decimal numbers: 1.19 is below 1.2, although 19 is more than 2. Each case
  // goes through a GET with a query and a POST with a form, so both ways of passing the token are
  // checked.
  for (const Case& c : cases) {
    EXPECT_EQ(Code(Get("/v1/get", "token=" + c.token)), c.code) << c.token;
    EXPECT_EQ(Code(Post("/v1/change", "token=" + c.token + "&name=N&data=")), c.code) << c.token;
  }
  options.sessionSeconds = -1;  // sessions handed out from now on have already expired
  // The negative lifetime puts the expiry in the past at once; registering still succeeds, and the
  // new token is then refused like an unknown one.
  Restart();
  std::string expired = Register("b%40x.org");
  EXPECT_EQ(Code(Get("/v1/get", "token=" + expired)), -2);
}

TEST_P(ServiceTest, ProfileUpdateAndRead) {
  std::string token = Register("a%40x.org", "Old");
  json changed = Post("/v1/change", "token=" + token + "&name=New&data=%7B%22Data%22%3A%5B%5D%7D");
  ASSERT_EQ(Code(changed), 0);
  EXPECT_EQ(changed["data"]["name"], "New");
  // Register and login replies carry a token; the reply to a change does not repeat it.
  EXPECT_FALSE(changed["data"].contains("token"));
  json got = Get("/v1/get", "token=" + token);
  // The profile comes back as a string holding JSON, not as a nested object, so it is compared as
  // text.
  EXPECT_EQ(got["data"]["data"], R"({"Data":[]})");
  EXPECT_EQ(got["data"]["name"], "New");
  EXPECT_EQ(Code(Post("/v1/change", "token=" + token + "&name=New&data=not%20json")), -1);
  EXPECT_EQ(Code(Post("/v1/change", "token=" + token + "&name=&data=")), 3);
  options.maxProfileBytes = 16;
  Restart();
  // The data decodes to {"Data":[1,2,3,4,5]}, 20 bytes against a limit of 16. The 11 bytes of
  // {"Data":[]} stored above would have fitted.
  EXPECT_EQ(Code(Post("/v1/change", "token=" + token + "&name=N&data=%7B%22Data%22%3A%5B1%2C2%2C3%2C4%2C5%5D%7D")), 7);
}

TEST_P(ServiceTest, RunsGhostsAndTheLeaderboard) {
  std::string me = Register("me%40x.org", "Me");
  EXPECT_EQ(Code(Get("/v1/settings", "token=" + me + "&track=1")), 9);  // no event yet
  SetEvent("412", "CarID 6");
  json settings = Get("/v1/settings", "token=" + me + "&track=1");
  ASSERT_EQ(Code(settings), 0);
  EXPECT_EQ(settings["data"]["id"], "412");
  EXPECT_EQ(settings["data"]["bonus"], "CarID 6");
  EXPECT_EQ(json::parse(settings["data"]["data"].get<std::string>())["SceneName"], "track_3");

  // Decodes to {"Platform":11}, which the leaderboard later returns as the same text.
  const std::string tag = "&tag=%7B%22Platform%22%3A11%7D&multiplier=1.5";
  struct Case {
    std::string fields;
    int code;
  } bad[] = {
      {"track_id=411&score=10&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + tag, 9},
      {"track_id=412&score=-5&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + tag, -1},
      {"track_id=412&score=ten&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + tag, -1},
      {"track_id=412&score=10&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA&tag=nope&multiplier=1", -1},
      {"track_id=412&score=10&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + std::string("&tag=%7B%22Platform%22%3A11%7D&multiplier=inf"), -1},
      {"track_id=412&score=10&data=A%3DAA" + tag, 8},
      {"track_id=412&score=10&data=AAA" + tag, 8},
      {"track_id=412&score=10&data=" + tag, 8},
      {"track_id=412&score=10&data=AAAA" + tag, 8},  // Base64, but a record cut short in its header
      {"track_id=412&score=10&data=" + std::string(2u << 20, 'A') + tag, 7},
  };
  // In groups: 9 for an event that is not the current one; -1 for a negative or non-numeric score,
  // a tag that is not JSON or an infinite multiplier; 8 for data that is not a usable run, such as
  // padding in the middle or a length that is no multiple of four; 7 for data past the size limit,
  // here 2097152 characters.
  for (const Case& c : bad) EXPECT_EQ(Code(Post("/v1/send_track", "token=" + me + "&" + c.fields)), c.code) << c.code;
  // No run has been accepted so far, so there is no ghost to fetch. The 400 is an errorCode; the
  // HTTP status is still 200, as Call checks.
  EXPECT_EQ(Code(Get("/v1/get_track", "token=" + me + "&track=412&user_id=1")), 400);

  // Nine others with scores 100..900; the player not yet on the board closes it with score 0.
  std::vector<std::string> others;
  for (int i = 1; i <= 9; ++i) {
    others.push_back(Register("p" + std::to_string(i) + "%40x.org", "P" + std::to_string(i)));
    // The plus and slash of the Base64 text are sent as %2B and %2F, because a bare plus in a form
    // decodes to a space.
    ASSERT_EQ(Code(Post("/v1/send_track", "token=" + others.back() + "&track_id=412&score=" + std::to_string(i * 100) +
                                              "&data=YHn%2B%2FwABAAAAAAAAAAAAAAAAAAAA" + tag)),
              0);
  }
  json board = Get("/v1/top_list", "token=" + me);
  ASSERT_EQ(Code(board), 0);
  ASSERT_EQ(board["data"].size(), 6u);
  EXPECT_EQ(board["data"][0]["score"], 900);
  EXPECT_EQ(board["data"][0]["position"], 1);
  EXPECT_EQ(board["data"][0]["tag"], R"({"Platform":11})");
  EXPECT_EQ(board["data"][5]["i_am"], true);
  EXPECT_EQ(board["data"][5]["score"], 0);

  // At position 8 the player sees the best three and the two just above.
  ASSERT_EQ(Code(Post("/v1/send_track", "token=" + me + "&track_id=412&score=250&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + tag)), 0);
  // A worse run is accepted with code 0 but does not replace the better one.
  EXPECT_EQ(Code(Post("/v1/send_track", "token=" + me + "&track_id=412&score=50&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + tag)), 0);  // kept: 250
  board = Get("/v1/top_list", "token=" + me);
  std::vector<int> positions;
  for (const json& row : board["data"]) positions.push_back(row["position"]);
  // Seven players (300 to 900) beat 250, so the player is eighth. The board holds places 1 to 3,
  // then 6 and 7 just above, then the player; 4, 5 and everyone below are left out.
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 6, 7, 8}));
  EXPECT_EQ(board["data"][5]["i_am"], true);
  EXPECT_EQ(board["data"][5]["score"], 250);
  json meRow = board["data"][5];
  // The user_id in a board row is what get_track takes to find that player's ghost.
  json ghost = Get("/v1/get_track", "token=" + me + "&track=412&user_id=" + std::to_string(meRow["user_id"].get<int>()));
  EXPECT_EQ(ghost["data"]["data"], "AAAAAAAAAAAAAAAAAAAAAAAAAAAA");
  EXPECT_EQ(ghost["data"]["track"], 412);

  // A new event: the old one's winner keeps its prize, shown on that player's rows.
  SetEvent("413");
  // A new service has nothing in memory from the old event, so the prize shown below must come
  // from the store.
  Restart();
  ASSERT_EQ(Code(Post("/v1/send_track", "token=" + others.back() + "&track_id=413&score=1&data=AAAAAAAAAAAAAAAAAAAAAAAAAAAA" + tag)), 0);
  board = Get("/v1/top_list", "token=" + me);
  // Only P9 has a run in event 413; the second row is the asking player, without a run there.
  ASSERT_EQ(board["data"].size(), 2u);
  EXPECT_EQ(board["data"][0]["name"], "P9");
  EXPECT_EQ(board["data"][0]["bonus"], "CarID 6");
  EXPECT_EQ(board["data"][1]["bonus"], "");
}

TEST_P(ServiceTest, ForgottenPasswordWritesAMailAndTheCodeWorksOnce) {
  Register("a%40x.org", "Ann", "old-password");
  std::string oldToken = Post("/v1/login", "email=a%40x.org&password=old-password")["data"]["token"];
  EXPECT_EQ(Code(Post("/v1/restore", "email=nobody%40x.org")), 0);  // the same answer for a stranger
  // The reply gives nothing away, so the missing outbox folder is the proof that no mail was
  // written for a stranger.
  EXPECT_FALSE(std::filesystem::exists(options.outbox));
  EXPECT_EQ(Code(Post("/v1/restore", "email=A%40x.org")), 0);
  ASSERT_TRUE(std::filesystem::exists(options.outbox));
  std::vector<std::filesystem::path> mails(std::filesystem::directory_iterator(options.outbox), {});
  ASSERT_EQ(mails.size(), 1u);
  std::stringstream text;
  text << std::ifstream(mails[0]).rdbuf();
  std::string mail = text.str();
  EXPECT_NE(mail.find("To: a@x.org"), std::string::npos);
  EXPECT_EQ(mail.find("old-password"), std::string::npos);
  size_t at = mail.find("code=");
  ASSERT_NE(at, std::string::npos);
  // Skips the five characters of "code=" and takes the 64 of the code itself.
  std::string code = mail.substr(at + 5, 64);

  // A refused password does not use the code up; the next line still succeeds with it.
  EXPECT_EQ(Code(Post("/v1/reset", "code=" + code + "&password=")), 4);
  EXPECT_EQ(Code(Post("/v1/reset", "code=" + code + "&password=new-password")), 0);
  EXPECT_EQ(Code(Post("/v1/reset", "code=" + code + "&password=again")), 10);  // used up
  EXPECT_EQ(Code(Post("/v1/login", "email=a%40x.org&password=old-password")), 5);
  EXPECT_EQ(Code(Post("/v1/login", "email=a%40x.org&password=new-password")), 0);
  // The login token has no version tag, so one is added; without it a -3 could not be told from a
  // missing tag.
  EXPECT_EQ(Code(Get("/v1/get", "token=" + oldToken + "$i1.23")), -2);  // old sessions end with the old password
}

TEST_P(ServiceTest, AddressesHaveBudgets) {
  options.authPerMinute = 3;
  options.authBurst = 3;
  Restart();
  // Failed logins spend the budget too: three are answered with 5, and the fourth meets the limit
  // and gets 6. At 3 per minute one attempt returns every 20 seconds, far slower than this loop.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Code(Post("/v1/login", "email=a%40x.org&password=p")), 5);
  EXPECT_EQ(Code(Post("/v1/login", "email=a%40x.org&password=p")), 6);
  EXPECT_EQ(Code(Call("POST", "/v1/login", "email=a%40x.org&password=p", "10.0.0.2")), 5);  // another address
  // The time is passed in, so no sleep is needed: two requests empty the bucket at 0, and half a
  // second at 2 per second gives back exactly one.
  RateLimiter limiter(2, 2);
  EXPECT_TRUE(limiter.AllowAt("a", 0));
  EXPECT_TRUE(limiter.AllowAt("a", 0));
  EXPECT_FALSE(limiter.AllowAt("a", 0));
  EXPECT_TRUE(limiter.AllowAt("a", 0.5));  // refilled at 2 per second
}

// Runs each ServiceTest body twice, with the backend's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

TEST(Params, DecodeAndLimits) {
  Params p;
  // The empty pair between the ampersands is skipped, and %26 is decoded only after splitting, so
  // it stays inside the value of b.
  EXPECT_TRUE(p.Parse("a=1&&b=x%26y+z&c&a=2"));
  EXPECT_EQ(p.Get("a"), "1");  // the first value counts
  EXPECT_EQ(p.Get("b"), "x&y z");
  EXPECT_EQ(p.Get("c"), "");
  // An absent field is an empty optional, unlike c, which is present with an empty value.
  EXPECT_FALSE(p.Get("d"));
  std::string many;
  for (int i = 0; i < 40; ++i) many += "k" + std::to_string(i) + "=v&";
  Params q;
  EXPECT_FALSE(q.Parse(many));
  // Parse reports the excess by returning false but keeps fields up to the limit.
  EXPECT_EQ(q.fields().size(), Params::kMaxFields);
  Params r;
  EXPECT_FALSE(r.Parse(std::string(100, 'n') + "=v"));
}

TEST(Accounts, CodePointsCountCharactersAndRejectBrokenUtf8) {
  EXPECT_EQ(CodePoints("Zoë"), 3);
  // Four bytes, one code point: length is neither bytes nor UTF-16 units.
  EXPECT_EQ(CodePoints("\xF0\x9F\x8F\x8E"), 1);  // one racing car
  EXPECT_EQ(CodePoints("\xC0\xAF"), -1);          // overlong
  EXPECT_EQ(CodePoints("\xED\xA0\x80"), -1);      // a surrogate
  EXPECT_EQ(CodePoints("\xE2\x82"), -1);          // cut short
  // The tab is well-formed UTF-8, so a name must pass more than the encoding check.
  EXPECT_FALSE(ValidName("tab\there"));
}

}  // namespace
}  // namespace servertest

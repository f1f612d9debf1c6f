// The weekly event's screen from its template against a scripted service: the leaderboard lines,
// the prize, the start button's ghost (and a race without one), and each error handler.
#include <nlohmann/json.hpp>

#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "events/challenge_setup.h"
#include "online/online_event.h"
#include "online/ui_online.h"
#include "race/ui_timer.h"
#include "online_fixture.h"
#include "platform/core/format.h"
#include "race/register_race.h"
#include "race/results/race_finish.h"
#include "race/race_hooks.h"
#include "replay/ghost_record.h"
#include "replay/race_recorder.h"

namespace onlinetest {
namespace {

using cstest::ScriptedServer;

// Takes the event screen through loading, starting a race, failing, showing results and closing,
// with canned replies in place of the service. Row, Rows, Error and GhostReply build the reply
// bodies, Open() installs the leaderboard reply before it creates the screen, and the checks read
// the scene by object path. The screen class and the recorder keep static state that outlives one
// object, so SetUp and TearDown reset it, and the looping tests destroy their objects before the
// next case. A reply must be installed before the request it is meant for goes out.
const char* kScreen = "OnlineScreen";

// The tag is itself JSON text carried as a string, so dump() escapes its quotes and the reader has
// to parse it a second time. An empty tag or bonus is sent as an empty string, not left out.
std::string Row(int id, int position, int score, const std::string& name, bool me, const std::string& tag,
                const std::string& bonus = "") {
  nlohmann::json r = {{"user_id", id}, {"position", position}, {"score", score}, {"name", name},
                      {"i_am", me},    {"tag", tag},           {"bonus", bonus}};
  return r.dump();
}

// The comma goes in front of each row but the first, so one row gives no stray comma and an empty
// list gives a valid empty array.
std::string Rows(const std::vector<std::string>& rows) {
  std::string out = "{\"errorCode\": 0, \"data\": [";
  for (size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + rows[i];
  return out + "]}";
}

// The tests send this body with HTTP status 200: the failure is told by errorCode alone, and the
// transport itself succeeds.
std::string Error(int code) { return "{\"errorCode\": " + std::to_string(code) + "}"; }

// The inner data is a string of escaped JSON, not an object, so the definition is parsed in two
// steps: the reply first, then the text inside it.
const char* kSetup = R"({"errorCode": 0, "data": {"id": "412", "bonus": "CarID 3",
    "data": "{\"SceneName\": \"track_6\", \"Complicacy\": [{\"Type\": 1, \"SceneName\": \"\"}]}"}})";

// A ghost of a short run by "Vera" in car 2.
std::string GhostReply(int user) {
  ghostrec::Record r;
  r.score = 5000;
  r.name = "Vera";
  r.car = 2;
  for (int i = 0; i < 20; ++i) {
    ghostrec::Sample s;
    // The samples lie on a straight line, with the third coordinate running from 0 to 19.
    s.pos[2] = static_cast<float>(i);
    r.samples.push_back(s);
  }
  nlohmann::json d = {{"user_id", user}, {"track", 412}, {"data", ghostrec::ToBase64(ghostrec::Encode(r))}};
  return nlohmann::json{{"errorCode", 0}, {"data", d}}.dump();
}

class EventScreenTest : public OnlineTest {
 protected:
  ScriptedServer server;

  void SetUp() override {
    OnlineTest::SetUp();
    RegisterRaceTypes();  // the card's count-down and the results block are the race folder's
    // Also done here, not just in TearDown, so that rows and indexes left by anything that ran
    // earlier cannot reach the first screen.
    UI_Online::ResetForTests();
    RaceRecorder::TrackData.reset();
    UserService::Token = "tok";
    // A good definition is the default for each test; a test that needs another answer replaces it
    // later.
    server.answer("/v1/settings", {200, kSetup});
    MakeClient(server.base());
  }
  void TearDown() override {
    UI_Online::ResetForTests();
    RaceRecorder::TrackData.reset();
    OnlineTest::TearDown();
  }

  // The reply is installed first because the screen asks for the leaderboard as it opens. The wait
  // ends on the list or on either error panel, so callers can use this for failing openings too
  // and must check for themselves which of them came.
  UI_Online* Open(const std::string& topList) {
    server.answer("/v1/top_list", {200, topList});
    GameObject* pref = Resources::Load("Online/OnlineScreen");
    EXPECT_NE(pref, nullptr);
    UI_Online* screen = pref ? Instantiate(pref)->GetComponent<UI_Online>() : nullptr;
    EXPECT_NE(screen, nullptr);
    // The leaderboard, then the prize request it starts.
    Until([&] { return screen->topListShown() || Shown("Side/Error") || Shown("Side/VerError"); });
    Settle();
    return screen;
  }
  // An object counts as shown when its parents are active too. A path that does not exist counts
  // as not shown.
  bool Shown(const std::string& path) {
    GameObject* go = h.find(std::string(kScreen) + "/" + path);
    return go && go->activeInHierarchy();
  }
  std::string Line(int i, const char* label) {
    return h.text(std::string(kScreen) + "/TopList/Lines/Line_" + std::to_string(i) + "/" + label);
  }
  bool LineShows(int i, const std::string& part) { return Shown("TopList/Lines/Line_" + std::to_string(i) + "/" + part); }
  // Collects the queries in the order the server saw them, including those of earlier cases in the
  // same test, so a looping test looks at the last one.
  std::vector<std::string> Queries(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& s : server.seen())
      if (s.path == path) out.push_back(s.query);
    return out;
  }
  bool BriefingOpen() { return h.find(std::string(kScreen) + "/ChallengeSetup") != nullptr; }
};

TEST_F(EventScreenTest, TheLeaderboardFillsTheLinesFromTheRowsShown) {
  // Another player's zero row is skipped without shifting the player's own row index; the
  // player's own zero row reads N/A and has no buttons; icons come from tags and, on the
  // player's own line, from this device (Linux: code 13, no icon of 0 to 2).
  UI_Online* screen = Open(Rows({Row(11, 1, 9000, "Ann", false, R"({"Platform": 11})"),
                                 Row(12, 2, 0, "Ghostless", false, R"({"Platform": 8})"),
                                 Row(13, 2, 7000, "Bo", false, R"({"Platform": 32})"),
                                 Row(14, 0, 0, "Me", true, R"({"Platform": 8})")}));
  ASSERT_TRUE(screen->topListShown());
  EXPECT_FALSE(Shown("TopList/TopListLoading"));
  EXPECT_TRUE(Shown("Side/PlayBtn"));
  EXPECT_EQ(h.text(std::string(kScreen) + "/Header/WeekNom"),
            Format(GameEnvironment::LocalText("Online.WeekNom"), online::WeekNumber(Clock::Now())));
  EXPECT_EQ(UserService::track, "412");  // the definition's id replaces the week number

  // What the first three lines should read. Four rows come in and Ghostless is dropped, so Bo, the
  // third row received, stands on the second line.
  struct Want {
    std::string nom, name, score;
    bool me, buttons;
    std::array<bool, 4> icons;
  } want[] = {
      {"1", "Ann", "9000", false, true, {false, true, false, false}},
      {"2", "Bo", "7000", false, true, {false, false, false, true}},
      {"N/A", "Me", "0", true, false, {false, false, false, false}},
  };
  const char* icons[] = {"Apple", "Android", "Desktop", "Switch"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Line(i, "Nom"), want[i].nom);
    EXPECT_EQ(Line(i, "Name"), want[i].name);
    EXPECT_EQ(Line(i, "Score"), want[i].score);
    EXPECT_EQ(LineShows(i, "Me"), want[i].me);
    EXPECT_EQ(LineShows(i, "View"), want[i].buttons);
    EXPECT_EQ(LineShows(i, "Race"), want[i].buttons);
    // The icon flags follow the order of the icons array: platform 11 lights Android and 32 lights
    // Switch. The player's row is tagged 8, yet that line shows no icon, since the tag is not used
    // there.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(LineShows(i, std::string("Icons/Icon_") + icons[k]), want[i].icons[k]) << k;
  }
  for (int i = 3; i < 6; ++i) {  // fewer rows than lines
    EXPECT_FALSE(LineShows(i, "View")) << i;
    EXPECT_FALSE(LineShows(i, "Race")) << i;
    for (const char* icon : icons) EXPECT_FALSE(LineShows(i, std::string("Icons/Icon_") + icon)) << i;
  }
  EXPECT_EQ(UI_Online::MeTopIdx, 3);
  EXPECT_TRUE(Shown("Side/Prize/PrizeImage"));  // "CarID 3" names a car of the catalogue
}

TEST_F(EventScreenTest, AWonCarIsGrantedOnlyWhenNotOwned) {
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned);
    MyPlayerPrefs::SetInt(PrefKeys::CarOwned(3), owned ? 1 : 0);
    // Removed for each case, so that finding the key afterwards proves this opening wrote it. It
    // is expected just when the car was newly granted.
    MyPlayerPrefs::DeleteKey("MainMenu_Show_State");
    UI_Online* screen = Open(Rows({Row(14, 1, 900, "Me", true, "", "CarID 3")}));
    EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarOwned(3)), 1);
    EXPECT_EQ(MyPlayerPrefs::HasKey("MainMenu_Show_State"), !owned);
    // The two frames let the destruction take effect, so the next case finds its own screen under
    // the same name.
    Destroy(screen->gameObject());
    h.frame(2);
  }
}

TEST_F(EventScreenTest, StartRacesTheGhostAboveOrNoneWhenTheOwnGhostIsMissing) {
  // The ghost asked for is that of the row above the player, or the player's own when the player
  // is first. Code 400 for the own ghost still gives a race, without a ghost; the same code for
  // the row above is a failure. Data that arrives but cannot be decoded also gives a race without
  // a ghost.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int ghostUser;
    std::string ghostReply;
    bool ghost;   // the race has a ghost
    bool failed;  // the screen shows its error instead of the briefing
  } cases[] = {
      {"above", {Row(11, 1, 9000, "Ann", false, ""), Row(14, 2, 5000, "Me", true, "")}, 11, GhostReply(11), true,
       false},
      {"own, first, never ran", {Row(14, 0, 0, "Me", true, "")}, 14, Error(400), false, false},
      {"own, first", {Row(14, 1, 5000, "Me", true, ""), Row(11, 2, 900, "Ann", false, "")}, 14, Error(400), false,
       false},
      {"above without a ghost", {Row(11, 1, 9000, "Ann", false, ""), Row(14, 2, 5000, "Me", true, "")}, 11,
       Error(400), false, true},
      {"an unreadable ghost", {Row(11, 1, 9000, "Ann", false, ""), Row(14, 2, 5000, "Me", true, "")}, 11,
       R"({"errorCode": 0, "data": {"data": "AAAA"}})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer("/v1/get_track", {200, c.ghostReply});
    UI_Online* screen = Open(Rows(c.rows));
    std::string failedWith;
    auto sub = UI_Online::OnFlowFailed.Add([&](std::string k) { failedWith = k; });
    h.click(std::string(kScreen) + "/Side/PlayBtn");
    EXPECT_TRUE(Until([&] { return !screen->busy(); }));
    h.frame(2);
    // The handler writes to failedWith, which ends with this pass of the loop, so it has to be
    // removed before then.
    UI_Online::OnFlowFailed.Remove(sub);
    // The server still remembers the requests of earlier cases; the last one belongs to this
    // start.
    const std::vector<std::string> asked = Queries("/v1/get_track");
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().find("user_id=" + std::to_string(c.ghostUser)), std::string::npos) << asked.back();
    EXPECT_EQ(BriefingOpen(), !c.failed);
    EXPECT_EQ(Shown("Side/Error"), c.failed);
    // The key is built from the reply's code, so errorCode 400 arrives as AU.Err.400; an empty
    // string means that no failure was reported.
    EXPECT_EQ(failedWith, c.failed ? "AU.Err.400" : "");
    EXPECT_FALSE(Shown("Loading"));
    RaceRecorder* rec = RaceRecorder::instance.get();
    // The recorder may not exist when no ghost was loaded, hence the null check before asking it.
    EXPECT_EQ(rec && rec->HasRec(), c.ghost);
    if (c.ghost) {
      EXPECT_EQ(rec->Name, "Vera");
      EXPECT_EQ(UI_Online::RaceTopIdx, 0);
    }
    Destroy(screen->gameObject());
    // The recorder is an object apart from the screen. Left alive, it could bring this case's
    // ghost into the next one, which may expect none.
    if (rec) Destroy(rec->gameObject());
    h.frame(2);
  }
}

TEST_F(EventScreenTest, EachFailureReturnsToTheLeaderboardWithItsPanel) {
  // Code -3 leads to the version panel whichever of the two requests returns it, and the other
  // codes lead to the general error panel.
  struct Case {
    const char* what;
    const char* path;  // the request that fails
    int code;
    bool atOpen;       // fails while the screen opens (else when the race starts)
    const char* panel;
  } cases[] = {
      {"leaderboard, old version", "/v1/top_list", -3, true, "Side/VerError"},
      {"leaderboard", "/v1/top_list", 500, true, "Side/Error"},
      {"definition, old version", "/v1/settings", -3, false, "Side/VerError"},
      {"definition", "/v1/settings", 9, false, "Side/Error"},
      {"ghost", "/v1/get_track", 500, false, "Side/Error"},
  };
  const std::string rows = Rows({Row(11, 1, 9000, "Ann", false, ""), Row(14, 2, 5000, "Me", true, "")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three replies are set to good ones again, because the case before left one of them
    // failing.
    server.answer("/v1/top_list", {200, rows});
    server.answer("/v1/settings", {200, kSetup});
    server.answer("/v1/get_track", {200, GhostReply(11)});
    if (c.atOpen) server.answer(c.path, {200, Error(c.code)});
    UI_Online* screen = Open(c.atOpen ? Error(c.code) : rows);
    if (!c.atOpen) {
      // Switched after the screen has opened well, so the failure meets the request made by the
      // start. The definition was already fetched during opening and is asked for again here,
      // which is why the settings cases can fail at this point.
      server.answer(c.path, {200, Error(c.code)});
      screen->BtnStart();
      EXPECT_TRUE(Until([&] { return !screen->busy(); }));
      h.frame(2);
    }
    EXPECT_TRUE(Shown(c.panel));
    // Exactly one of the two panels may be up, so the other one is checked as well.
    EXPECT_FALSE(Shown(std::string(c.panel) == "Side/Error" ? "Side/VerError" : "Side/Error"));
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_FALSE(Shown("TopList/TopListLoading"));
    EXPECT_FALSE(Shown("Side/PlayBtn"));
    EXPECT_TRUE(Shown("TopList"));
    EXPECT_FALSE(BriefingOpen());
    EXPECT_FALSE(screen->busy());
    // The handlers have let go: a later error elsewhere changes nothing here.
    Show(screen->Error, false);
    Show(screen->VerError, false);
    UserService::OnError.Invoke("AU.Err.Server");
    EXPECT_FALSE(Shown("Side/Error"));
    Destroy(screen->gameObject());
    h.frame(2);
  }
}

TEST_F(EventScreenTest, TheResultCardsShowThePlayerAndTheGhostRacedFromTheirRows) {
  // A skipped zero row comes first: the rows the cards read are the received ones, not the lines.
  auto row = [](int id, int position, int score, bool me) {
    online::TopListItem r;
    r.UserId = id;
    r.position = position;
    r.score = score;
    r.I_am = me;
    return r;
  };
  // The indexes below count from 0 in this list: 2 is the player with id 14, and 1 is the ghost's
  // row with id 11.
  UI_Online::LastTop = {row(9, 1, 0, false), row(11, 1, 9000, false), row(14, 2, 5001, true)};
  UI_Online::MeTopIdx = 2;
  UI_Online::RaceTopIdx = 1;
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Me");
  RaceRecorder* rec = RaceRecorder::Instance();
  ghostrec::Record ghost;
  ghost.name = "Ann";
  ghost.score = 9000;
  ghost.samples.resize(5);
  // The ghost goes in as encoded bytes, so it passes through the same format a downloaded one has.
  ASSERT_TRUE(rec->LoadRecordBytes(ghostrec::Encode(ghost)));
  RaceHooks::GhostScore = [rec] { return rec->Scores; };
  struct Case {
    int runScore;
    bool won;
  } cases[] = {{9001, true}, {9000, false}};  // a tie is lost
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runScore);
    // The run's score decides who won against the ghost's 9000, while the card's own score comes
    // from the leaderboard row: it reads 5001 in both cases.
    RaceEnvironment::RaceScore = c.runScore;
    GameObject* block = Instantiate(Resources::Load("Online/OnlineResults"));
    ASSERT_NE(block, nullptr);
    h.frame(2);
    EXPECT_EQ(h.text("Online/Panel/Local/Name"), "Me");
    EXPECT_EQ(h.text("Online/Panel/Local/Scores"), "5001 Pt.");
    // Half of the row's score, rounded down: 5001 / 2 gives 2500.
    EXPECT_EQ(h.text("Online/Panel/Local/Credits"), "2500 Cr .");
    EXPECT_EQ(h.text("Online/Panel/Local/Position"), "2");
    EXPECT_EQ(h.text("Online/Panel/Ghost/Name"), "Ann");
    EXPECT_EQ(h.text("Online/Panel/Ghost/Scores"), "9000 Pt.");
    EXPECT_EQ(h.text("Online/Panel/Ghost/Position"), "1");
    auto shown = [&](const char* path) { return h.get(std::string("Online/") + path).activeSelf(); };
    EXPECT_EQ(shown("Panel/Local/LocWin"), c.won);
    EXPECT_EQ(shown("Panel/Local/LocLoose"), !c.won);
    EXPECT_EQ(shown("Panel/Ghost/Loose"), c.won);
    EXPECT_EQ(shown("Panel/Ghost/Win"), !c.won);
    EXPECT_EQ(shown("Up"), c.won);
    EXPECT_EQ(shown("Down"), !c.won);
    EXPECT_TRUE(RaceEnvironment::OpenOnline);  // the garage reopens the leaderboard
    DestroyImmediate(block);
    // Cleared so that the next pass proves the block sets it again, and so that the flag does not
    // leak into other tests.
    RaceEnvironment::OpenOnline = false;
  }
  // The hook holds a plain pointer to the recorder, so it is cleared before the recorder is
  // destroyed.
  RaceHooks::GhostScore = nullptr;
  RaceEnvironment::RaceScore = 0;
  Destroy(rec->gameObject());
}

TEST_F(EventScreenTest, TheCardCountsToMondayAndReopensTheScreenAfterARace) {
  server.answer("/v1/top_list", {200, Rows({Row(14, 1, 900, "Me", true, "")})});
  struct Case {
    bool loggedIn, openOnline;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loggedIn) + std::to_string(c.openOnline));
    UserService::Token = c.loggedIn ? "tok" : "";
    RaceEnvironment::OpenOnline = c.openOnline;
    GameObject* card = Instantiate(Resources::Load("Online/OnlineEvent"));
    ASSERT_NE(card, nullptr);
    h.frame(2);
    EXPECT_EQ(h.get("OnlineEvent/NoRegistration").activeSelf(), !c.loggedIn);
    EXPECT_FALSE(h.get("OnlineEvent/NoInternet").activeSelf());  // the service is on this machine
    UI_Timer* timer = h.get("OnlineEvent/Timer").GetComponent<UI_Timer>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->EndTime(), online::WeekEnd(Clock::Now()).ticks);
    EXPECT_FALSE(timer->Stop);
    // The card has already taken the request back after two frames, even in the case where it was
    // set, so a later card does not open the screen again.
    EXPECT_FALSE(RaceEnvironment::OpenOnline);
    // Back from an online race the card opens the screen by itself, a second later.
    h.seconds(1.2);
    EXPECT_EQ(h.find(kScreen) != nullptr, c.openOnline);
    // With the user logged in and no screen opened by itself, a click on the card must open it.
    if (c.loggedIn && !c.openOnline) {
      h.click("OnlineEvent");
      h.frame(2);
      EXPECT_NE(h.find(kScreen), nullptr);
    }
    // The screen is found by its own name, not under the card, so it is destroyed separately.
    if (GameObject* screen = h.find(kScreen)) DestroyImmediate(screen);
    DestroyImmediate(card);
    h.frame(1);
  }
}

TEST_F(EventScreenTest, ClosingDestroysTheScreenAndItsSubscriptions) {
  UI_Online* screen = Open(Rows({Row(14, 1, 900, "Me", true, "")}));
  ASSERT_TRUE(screen->topListShown());
  h.click(std::string(kScreen) + "/Close");
  h.frame(2);
  EXPECT_EQ(h.find(kScreen), nullptr);
  EXPECT_FALSE(UI_Online::Instance);
  // Handlers left behind would still be called for a screen that is gone, so both lists must be
  // empty again.
  EXPECT_EQ(UserService::OnGetOnlineSetup.size(), 0u);
  EXPECT_EQ(UserService::OnGetGhost.size(), 0u);
}

}  // namespace
}  // namespace onlinetest

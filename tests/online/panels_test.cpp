// The pilot panel and the registration panel, driven by their object paths as a player would.
#include "cars/game_manager.h"
#include "environment/pref_keys.h"
#include "online/account_panels.h"
#include "online/register_panel.h"
#include "online_fixture.h"
#include "platform/ui/input_field.h"

namespace onlinetest {
namespace {

using cstest::ScriptedServer;

// The account's "data" member is itself JSON text, hence the escaped quotes: a snapshot with one
// integer entry. The token differs from the "tok" and "tok-old" the tests set by hand, so finding
// "tok-new" in the store proves that this reply was taken.
const char* kUser = R"({"errorCode": 0, "data": {"id": 7, "name": "Service Name", "token": "tok-new", "data":
    "{\"Data\": [{\"Key\": \"Player_Money\", \"Type\": \"I\", \"Val\": \"4242\"}]}"}})";

// Each test starts with a signed-out pilot panel on a canvas and a client pointed at a scripted
// server. All four account paths give the same successful reply, so a test scripts again only what
// it needs to differ.
class PanelsTest : public OnlineTest {
 protected:
  ScriptedServer server;
  UI_Pnl_Top* top = nullptr;

  void SetUp() override {
    OnlineTest::SetUp();
    server.answer("/v1/login", {200, kUser});
    server.answer("/v1/register", {200, kUser});
    server.answer("/v1/get", {200, kUser});
    server.answer("/v1/change", {200, kUser});
    // The client comes before the scene, so that whatever a panel sends in its first frames
    // already goes to this server.
    MakeClient(server.base());
    h.loadSceneText(R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}],
                        "children": [{"template": "Online/PilotPanel"}]}]})");
    h.frame(2);
    top = UI_Pnl_Top::Instance.get();
    // A fatal failure in SetUp keeps the test body from running, so the tests use top without
    // checking it again.
    ASSERT_NE(top, nullptr);
  }
  // Returns null when the panel did not appear, so callers assert on the result. The click is
  // checked with EXPECT because gtest's ASSERT macros do not compile in a function that returns a
  // value.
  UI_Pnl_Register* Open() {
    EXPECT_TRUE(h.click("Canvas/PilotPanel/BtnLogin"));
    h.frame(2);
    GameObject* panel = h.find("Canvas/RegisterPanel");
    return panel ? panel->GetComponent<UI_Pnl_Register>() : nullptr;
  }
  std::string ErrorOf(const char* tab) { return h.text(std::string("Canvas/RegisterPanel/Box/") + tab + "/ErrorBox/Inner/Label"); }
  // Counts since SetUp, not since the last call, so the expected numbers in a test add up.
  int Requests(const std::string& path) {
    int n = 0;
    for (const auto& s : server.seen()) n += s.path == path;
    return n;
  }
};

// The accepted name further down has 16 characters but 32 bytes in UTF-8. A limit counted in bytes
// would refuse it, which the 17-character case alone would not reveal.
TEST_F(PanelsTest, RegisterChecksNameAndPasswordByCharacters) {
  UI_Pnl_Register* reg = Open();
  ASSERT_NE(reg, nullptr);
  struct Case {
    std::string name, password, error;
  } cases[] = {
      {"", "pw", GameEnvironment::LocalText("Pilot.NoName")},
      {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "pw", GameEnvironment::LocalText("AU.Err.Name")},  // 17 characters, 34 bytes
      {"Pilot", "", GameEnvironment::LocalText("AU.Err.Password")},
      {"Pilot", std::string(31, 'p'), GameEnvironment::LocalText("AU.Err.Password")},
  };
  // All cases use the same open panel, and each breaks a single rule, so the text shown tells
  // which check refused the form.
  for (const Case& c : cases) {
    reg->CurrentName(c.name);
    reg->CurrentPassword(c.password);
    ASSERT_TRUE(h.click("Canvas/RegisterPanel/Box/Register/BtnRegister"));
    EXPECT_EQ(ErrorOf("Register"), c.error) << c.name << " / " << c.password;
    EXPECT_TRUE(h.get("Canvas/RegisterPanel/Box/Register/ErrorBox").activeSelf());
  }
  // The count of exactly one at the end of the test also catches a refused form whose request
  // arrives late.
  EXPECT_EQ(Requests("/v1/register"), 0);
  // 16 characters and 30 are fine; the new account gets this device's profile at once.
  reg->CurrentName("ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ");
  reg->CurrentPassword(std::string(30, 'p'));
  reg->CurrentEmail("a@x.org");
  ASSERT_TRUE(h.click("Canvas/RegisterPanel/Box/Register/BtnRegister"));
  // The panel closing is the sign that the reply was handled. Settle then gives the upload that
  // follows it time to finish.
  ASSERT_TRUE(Until([&] { return h.find("Canvas/RegisterPanel") == nullptr; }));
  Settle();
  EXPECT_EQ(Requests("/v1/register"), 1);
  EXPECT_EQ(Requests("/v1/change"), 1);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::Token), "tok-new");
  EXPECT_EQ(MyPlayerPrefs::GetString(MyPlayerPrefs::kPasswordKey), std::string(30, 'p'));
  for (const auto& [key, letter] : MyPlayerPrefs::GetKeyList())
    EXPECT_NE(key, MyPlayerPrefs::kPasswordKey);  // the password never enters the plain store
}

TEST_F(PanelsTest, LoginIsSentOnceAndRestoresTheServiceProfile) {
  // The delay keeps the login in flight while the test presses the button again and tries an empty
  // password.
  server.answer("/v1/login", {200, kUser, 150});
  UI_Pnl_Register* reg = Open();
  ASSERT_NE(reg, nullptr);
  // What was typed on the register tab is there on the login tab.
  ASSERT_TRUE(h.type("Canvas/RegisterPanel/Box/Register/Email", "a@x.org"));
  ASSERT_TRUE(h.type("Canvas/RegisterPanel/Box/Register/Pass", "secret"));
  EXPECT_TRUE(h.get("Canvas/RegisterPanel/Box/TabRegister/Open").activeSelf());
  ASSERT_TRUE(h.click("Canvas/RegisterPanel/Box/TabLogin"));
  // The open tab is the one marked.
  EXPECT_TRUE(h.get("Canvas/RegisterPanel/Box/TabLogin/Open").activeSelf());
  EXPECT_FALSE(h.get("Canvas/RegisterPanel/Box/TabRegister/Open").activeSelf());
  EXPECT_EQ(h.get("Canvas/RegisterPanel/Box/Login/Email").GetComponent<InputField>()->text(), "a@x.org");
  EXPECT_EQ(reg->currentPassword, "secret");
  ASSERT_TRUE(h.click("Canvas/RegisterPanel/Box/Login/BtnLogin"));
  ASSERT_TRUE(h.click("Canvas/RegisterPanel/Box/Login/BtnLogin"));  // a second press while in flight
  // StartRequest is what holds back the second press: while it is set, a valid form sends nothing
  // more.
  EXPECT_TRUE(reg->StartRequest);
  // An empty password is refused even in flight, and the refusal clears the flag.
  reg->CurrentPassword("");
  // Clearing the flag does not cancel the request already sent. Its reply still arrives and closes
  // the panel below.
  reg->BtnLogin();
  EXPECT_EQ(ErrorOf("Login"), GameEnvironment::LocalText("AU.Err.Password"));
  EXPECT_FALSE(reg->StartRequest);
  reg->CurrentPassword("secret");
  ASSERT_TRUE(Until([&] { return h.find("Canvas/RegisterPanel") == nullptr; }));
  EXPECT_EQ(Requests("/v1/login"), 1);
  // The login is followed by one read of the profile, which is also answered with kUser.
  EXPECT_EQ(Requests("/v1/get"), 1);
  EXPECT_EQ(h.text("Canvas/PilotPanel/PilotName"), "Service Name");
  // The value travels as the text "4242" with type "I" and must end up as an integer in the store.
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 4242);
  EXPECT_TRUE(h.get("Canvas/PilotPanel/BtnAccount").activeSelf());
  EXPECT_FALSE(h.get("Canvas/PilotPanel/BtnLogin").activeSelf());
}

TEST_F(PanelsTest, TheDefaultNameReadsTranslatedAndUploadsComeFromTheStore) {
  // "Anonymous" is the service's marker for no name; the player reads it in their language.
  EXPECT_EQ(h.text("Canvas/PilotPanel/PilotName"), GameEnvironment::LocalText("Pilot.Anonymous"));
  // A token set directly is enough for an upload, with no login. The name is changed in the store
  // only, so the body shows whether SaveData reads the store or the label.
  UserService::Token = "tok";
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Stored");
  top->SaveData();
  Settle();
  // This has to be fatal: without a request to look at, the loop below would check nothing and
  // pass.
  ASSERT_EQ(Requests("/v1/change"), 1);
  for (const auto& s : server.seen())
    if (s.path == "/v1/change") EXPECT_NE(s.body.find("name=Stored"), std::string::npos) << s.body;
}

TEST_F(PanelsTest, SessionUploadsOnSavesAndFocusLossAndEndsOnLogout) {
  // The panel from SetUp started without a session. The stored token and name must be written
  // before the new panel loads, because it restores them as it starts. From here on top no longer
  // points at a living panel, so the new one is fetched by its path.
  DestroyImmediate(h.find("Canvas"));  // a fresh menu start with a stored session
  MyPlayerPrefs::SetString(PrefKeys::Token, "tok-old");
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Me");
  h.loadSceneText(R"({"objects": [{"name": "Canvas2", "rect": {}, "components": [{"type": "Canvas"}],
                      "children": [{"template": "Online/PilotPanel"}]}]})");
  h.frame(2);  // the new panel restores the session and uploads once
  Settle();
  EXPECT_EQ(UserService::Token, "tok-old");
  EXPECT_EQ(Requests("/v1/change"), 1);
  GameManager::OnGameSaved.Invoke();
  Settle();
  // One save adds exactly one upload, from 1 to 2. Losing focus and pausing together add one more,
  // to 3.
  EXPECT_EQ(Requests("/v1/change"), 2);
  Engine::SendApplicationFocus(false);
  Engine::SendApplicationPause(true);  // the same moment: one upload
  Settle();
  EXPECT_EQ(Requests("/v1/change"), 3);
  // Offline nothing is sent.
  UserService::ServerBase = "http://192.0.2.1:9";  // not loopback: the Internet check decides
  SetHostResolverForTests([](const std::string&) { return false; });
  h.seconds(2);
  GameManager::OnGameSaved.Invoke();
  // Read straight after the event with no frame in between, so zero means that no request was
  // started, not that one has already finished.
  EXPECT_EQ(Http::InFlight(), 0u);
  // With the reachable address back, an upload after the logout would get through. The count
  // staying at 3 is therefore due to the logout and not to being offline.
  UserService::ServerBase = server.base();
  UI_Pnl_Top* panel = h.get("Canvas2/PilotPanel").GetComponent<UI_Pnl_Top>();
  panel->BtnLogout();
  EXPECT_EQ(UserService::Token, "");
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::Token), "");
  EXPECT_EQ(MyPlayerPrefs::GetString(MyPlayerPrefs::kPasswordKey), "");
  GameManager::OnGameSaved.Invoke();
  Settle();
  EXPECT_EQ(Requests("/v1/change"), 3);
}

}  // namespace
}  // namespace onlinetest

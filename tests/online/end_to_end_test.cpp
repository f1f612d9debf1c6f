// The client against the real service on loopback: an account made on one device, its profile
// back on another.
#include <thread>

#include "environment/pref_keys.h"
#include "online_fixture.h"
#include "server/http_front.h"

namespace onlinetest {
namespace {

// Runs the real server on a second thread of the test process and talks to it through the game's
// client over HTTP. SetUp opens the database, builds the service on it and the HTTP front on that,
// binds, and then starts the thread; TearDown closes client connections, stops the front and
// joins. Client calls return before their reply has arrived, so a test subscribes to the event
// first, makes the call, and steps frames with Until. The client is made in the test body because
// it needs the address the front was bound to.
class EndToEnd : public OnlineTest {
 protected:
  std::unique_ptr<csserver::Store> store;
  std::unique_ptr<csserver::Service> service;
  std::unique_ptr<csserver::HttpFront> front;
  std::thread serving;

  void SetUp() override {
    OnlineTest::SetUp();
    std::string error;
    store = csserver::Store::Open(h.dataDir() + "/service.db", "", error);
    ASSERT_NE(store, nullptr) << error;
    csserver::ServiceOptions options;
    options.hashCost = csserver::HashCost::Minimum();
    options.outbox = h.dataDir() + "/outbox";
    service = std::make_unique<csserver::Service>(*store, options);
    csserver::FrontOptions fo;
    // Port 0 lets the system pick a free port, so the tests must take the address from
    // front->url() after Bind.
    fo.port = 0;
    front = std::make_unique<csserver::HttpFront>(*service, fo);
    // Binding comes before the thread starts, so a failure ends the set-up here with no thread
    // running; TearDown copes with that through its joinable() check.
    ASSERT_TRUE(front->Bind(error)) << error;
    serving = std::thread([this] { front->Run(); });
  }
  void TearDown() override {
    Http::Shutdown();  // an idle kept-alive connection would hold the server's stop up
    if (front) front->Stop();
    // The thread runs inside front, so it must have ended before the members are destroyed;
    // destroying a joinable std::thread would also end the process.
    if (serving.joinable()) serving.join();
    OnlineTest::TearDown();
  }
};

TEST_F(EndToEnd, RegisterLogOutAndLogInOnAFreshDeviceRestoresTheProfile) {
  MakeClient(front->url());
  MyPlayerPrefs::SetInt("Player_Money", 77777);
  MyPlayerPrefs::SetFloat("MusicVolume", 0.3f);
  MyPlayerPrefs::SetInt("Left_setPOS_x", 12);
  bool registered = false, changed = false;
  UserService::OnRegister.Add([&](UserService::UserData) { registered = true; });
  UserService::OnChange.Add([&](UserService::UserData) { changed = true; });
  // The password holds a space, a plus, a slash and an equals sign, which a wrong encoding of the
  // request would alter; the login further down must send the same text again.
  client->Register("ann@x.org", "pa ss+/=", "Ann");
  ASSERT_TRUE(Until([&] { return registered; })) << (errors.empty() ? "" : errors[0]);
  client->Change("Ann Z");  // the first upload of the snapshot
  ASSERT_TRUE(Until([&] { return changed; })) << (errors.empty() ? "" : errors[0]);

  // Log out, and another device: a fresh save folder.
  UserService::Token.clear();
  UseFreshSave(std::filesystem::path(h.dataDir()) / "other-device");
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Player_Money"));
  // The uploaded profile was made with 12 under this key and this device now holds 99; after the
  // restore the key is expected to be absent, so neither number remains.
  MyPlayerPrefs::SetInt("Left_setPOS_x", 99);
  bool loggedIn = false, restored = false;
  UserService::OnLogin.Add([&](UserService::UserData) { loggedIn = true; });
  UserService::OnGetUserData.Add([&] { restored = true; });
  client->Login("ann@x.org", "pa ss+/=");
  ASSERT_TRUE(Until([&] { return loggedIn; })) << (errors.empty() ? "" : errors[0]);
  client->GetUserData();
  ASSERT_TRUE(Until([&] { return restored; })) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(MyPlayerPrefs::GetInt("Player_Money"), 77777);
  EXPECT_FLOAT_EQ(MyPlayerPrefs::GetFloat("MusicVolume"), 0.3f);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentName), "Ann Z");
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Left_setPOS_x"));  // control positions stay with each device
  EXPECT_TRUE(errors.empty());
}

TEST_F(EndToEnd, AnOnlineRaceIsSubmittedAndRanked) {
  std::string error;
  // The event goes straight into the service, not through HTTP, and must be there before the
  // client asks for the set-up.
  ASSERT_TRUE(service->SetEvent({"412", R"({"SceneName": "track_2", "Complicacy": [{"Type": 1}]})", "CarID 3"}, error));
  MakeClient(front->url());
  bool registered = false, setup = false, sent = false, ghostArrived = false;
  std::vector<UserService::TopListItem> top;
  std::string ghost;
  UserService::OnRegister.Add([&](UserService::UserData) { registered = true; });
  UserService::OnGetOnlineSetup.Add([&] { setup = true; });
  UserService::OnSendTrack.Add([&] { sent = true; });
  UserService::OnGetTopList.Add([&](std::vector<UserService::TopListItem> t) { top = t; });
  UserService::OnGetGhost.Add([&](std::string g) {
    ghost = g;
    ghostArrived = true;
  });
  client->Register("bo@x.org", "pw", "Bo");
  ASSERT_TRUE(Until([&] { return registered; }));
  client->LoadOnLineSetup(1);
  ASSERT_TRUE(Until([&] { return setup; })) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(UserService::track, "412");
  EXPECT_EQ(client->OnlineSetup->SceneName, "track_2");
  client->SendTrack(4321, "YHn+/wABAAAAAAAAAAAAAAAAAAAA");
  ASSERT_TRUE(Until([&] { return sent; })) << (errors.empty() ? "" : errors[0]);
  client->GetTopList();
  // Waits for a row, not just for a reply: an empty leaderboard would run into the time limit.
  ASSERT_TRUE(Until([&] { return !top.empty(); }));
  EXPECT_EQ(top[0].score, 4321);
  EXPECT_TRUE(top[0].I_am);
  EXPECT_EQ(top[0].Tag.Platform, GameEnvironment::GetPlatform());
  client->GetGhost(top[0].UserId);
  ASSERT_TRUE(Until([&] { return ghostArrived; }));
  EXPECT_EQ(ghost, "YHn+/wABAAAAAAAAAAAAAAAAAAAA");
}

}  // namespace
}  // namespace onlinetest

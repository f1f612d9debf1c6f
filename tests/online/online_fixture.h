// A headless engine with the game's types, a fresh save (password in a vault there), the online
// client from its template pointed at a scripted server on loopback, and helpers that step
// frames until the client has answered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cars/register_cars.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/register_environment.h"
#include "race/race_links.h"
#include "events/register_events.h"
#include "online/register_online.h"
#include "online/user_service.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/net/http_client.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "platform/system/network.h"
#include "platform/system/platform_info.h"
#include "platform/ui/register_ui.h"
#include "environment/fresh_save.h"
#include "support/harness.h"
#include "support/scripted_http.h"

namespace onlinetest {

using namespace engine;

class OnlineTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  UserService* client = nullptr;
  std::vector<std::string> errors;

  void SetUp() override {
    UseFreshSave(std::filesystem::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    RaceMenuLinks::ResetForTests();
    UserService::ResetForTests();
    SetApplicationVersion("1.2.3");
    ResetRuntimePlatform();
    // The internet check resolves nothing beyond this machine.
    SetHostResolverForTests([](const std::string&) { return true; });
    SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    RegisterUiTypes();
    RegisterEnvironmentTypes();
    RegisterCarsTypes();
    RegisterEventsTypes();
    RegisterOnlineTypes();
    // Frames wait for the loopback replies as a headless run does.
    Http::SetWaitPerPoll(16);
  }

  void TearDown() override {
    Http::AbortAll();
    Http::SetWaitPerPoll(0);
    Engine::ResetWorld();
    UserService::ResetForTests();
    RaceMenuLinks::ResetForTests();
    MyPlayerPrefs::ResetForTests();
    GameEnvironment::ResetForTests();
    SetApplicationVersion("");
    SetHostResolverForTests(nullptr);
    SetReachabilityOverride(std::nullopt);
    SetDataFolderOverride({});
  }

  // The client as the start-up scene creates it, talking to `base`.
  UserService* MakeClient(const std::string& base) {
    UserService::ServerBase = base;
    GameObject* pref = Resources::Load("Online/UserService");
    EXPECT_NE(pref, nullptr);
    client = pref ? Instantiate(pref)->GetComponent<UserService>() : nullptr;
    EXPECT_NE(client, nullptr);
    UserService::OnError.Add([this](std::string e) { errors.push_back(e); });
    return client;
  }

  // Steps frames until `pred` holds (at most 10 s of game real time).
  bool Until(const std::function<bool()>& pred) { return h.waitUntil(pred, 10); }
  // Steps frames until no request is in flight.
  void Settle() {
    h.waitUntil([] { return Http::InFlight() == 0; }, 10);
    h.frame(2);
  }
};

}  // namespace onlinetest

// A headless engine with a fresh save, the promo types and a plan of three steps of our own:
// 100 credits at once, 200 after 5 minutes, 300 after 30 minutes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "environment/fresh_save.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/register_environment.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"
#include "promo/ads_enabled.h"
#include "promo/ads_show_plane.h"
#include "promo/register_promo.h"
#include "promo/rewarded_ads.h"
#include "promo/sponsor_break.h"
#include "support/env_var.h"
#include "support/harness.h"

namespace promotest {
using namespace engine;

class PromoTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  // Breaks of one second, so a test sits through one in a few frames.
  cstest::EnvVar breakSeconds{"COUNTERSTEER_BREAK_SECONDS", "1"};
  AdsShowPlane* plan = nullptr;

  void SetUp() override {
    UseFreshSave(std::filesystem::path(h.dataDir()) / "save");
    GameEnvironment::ResetForTests();
    RegisterEnvironmentTypes();
    RegisterPromoTypes();
    RewardedAds::SetProvider(nullptr);
    ADS_Enabled::lst.clear();
    GameObject* go = GameObject::Create("Plan");
    plan = go->AddComponent<AdsShowPlane>();
    plan->List = {{0, 100}, {5, 200}, {30, 300}};
    GameEnvironment::adsPlane = plan;
  }
  void TearDown() override { RewardedAds::SetProvider(nullptr); }

  // A reward button from the shipped template under a canvas.
  GameObject* RewardButton() {
    h.loadSceneText(R"({"objects": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}]}]})");
    GameObject* tmpl = Resources::Load("Promo/RewardButton");
    EXPECT_NE(tmpl, nullptr);
    GameObject* b = Instantiate(tmpl, &h.get("Canvas").transform());
    h.frame();
    return b;
  }
  int Money() const { return MyPlayerPrefs::GetInt(PrefKeys::Player_Money, 0); }
  int Count() const { return MyPlayerPrefs::GetInt(PrefKeys::AdsShowCount, 0); }
  std::string Next() const { return MyPlayerPrefs::GetString(PrefKeys::NextShowAds, "0"); }
  // Opens a break and sits through it (or closes it after `seconds`).
  bool WatchFor(double seconds) {
    if (!RewardedAds::Watch()) return false;
    h.seconds(seconds);
    SponsorBreak* b = SponsorBreak::Instance.get();
    EXPECT_NE(b, nullptr);
    if (b) b->Close();
    h.frame();
    return true;
  }
};

}  // namespace promotest

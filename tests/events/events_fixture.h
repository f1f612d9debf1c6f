// The game scene fixture with the game's real content and its game manager (wheel catalogue,
// interface sounds), and races of a test's own in the catalogue.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "events/event_links.h"
#include "events/race_list.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"
#include "platform/ui/graphic.h"
#include "support/game_scene.h"

namespace eventstest {

using namespace engine;

class EventsTest : public cstest::GameSceneTest {
 protected:
  GameManager* gm = nullptr;

  // The showroom's game manager (the real wheel catalogue and sounds).
  GameManager* MakeGameManager() {
    GameObject* showroom = Resources::Load("Garage/Showroom");
    EXPECT_NE(showroom, nullptr);
    Transform* t = showroom ? showroom->transform().Find("GameManager") : nullptr;
    EXPECT_NE(t, nullptr);
    if (t) Instantiate(t->gameObject());
    h.frame();
    gm = GameManager::Instance.get();
    EXPECT_NE(gm, nullptr);
    return gm;
  }

  // Adds a race to the loaded catalogue (gone with the next test's fresh resources).
  RaceSetup& AddRace(RaceSetup r) {
    GameObject* go = Resources::Load(kRaceListResource);
    RaceList* list = go->GetComponent<RaceList>();
    list->Race.push_back(std::move(r));
    return list->Race.back();
  }

  static RaceChallenge Tier(RaceChallengetype type, int score, int credits, int time = 120, int laps = 0) {
    RaceChallenge c;
    c.Type = type;
    c.Score = score;
    c.Credits = credits;
    c.TimeSeconds = time;
    c.Laps = laps;
    return c;
  }
  static RaceSetup ThreeTiers(int id) {
    RaceSetup r;
    r.Challenge_ID = id;
    r.Title = "Test Race";
    r.SceneName = "track_1";
    r.Complicacy = {Tier(RaceChallengetype::Easy, 500, 1000), Tier(RaceChallengetype::Normal, 1000, 2000),
                    Tier(RaceChallengetype::Hard, 2000, 4000)};
    return r;
  }

  static std::string TextOf(GameObject* root, const std::string& path) {
    Transform* t = root->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    Text* x = t ? t->gameObject()->GetComponent<Text>() : nullptr;
    return x ? x->text : "<none>";
  }
  static GameObject* Child(GameObject* root, const std::string& path) {
    Transform* t = root->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  static bool Shown(GameObject* root, const std::string& path) {
    GameObject* g = Child(root, path);
    return g && g->activeSelf();
  }
};

}  // namespace eventstest

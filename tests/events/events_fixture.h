// The game scene fixture with the game's real content and its game manager (wheel catalogue,
// interface sounds), and races of a test's own in the catalogue.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "events/event_links.h"
#include "events/race_list.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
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

  // At 16:9 in two sizes and at 4:3: every shown text and button of `root` lies on the screen
  // and no two shown texts overlap (from the layout, not from pixels). Leaves the screen at
  // 1280x720.
  static void ExpectLaidOutAtThreeSizes(GameObject* root, size_t minTexts);
};

inline void EventsTest::ExpectLaidOutAtThreeSizes(GameObject* root, size_t minTexts) {
  auto overlap = [](const Rect& a, const Rect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
  };
  for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    Display::width = w;
    Display::height = hgt;
    std::vector<RectTransform*> onScreen;
    std::vector<Text*> texts;
    for (Text* t : root->GetComponentsInChildren<Text>(false))
      if (t->isActiveAndEnabled() && !t->text.empty()) texts.push_back(t);
    EXPECT_GE(texts.size(), minTexts);
    for (Text* t : texts) onScreen.push_back(t->gameObject()->rectTransform());
    for (Selectable* s : root->GetComponentsInChildren<Selectable>(false))
      if (s->isActiveAndEnabled()) onScreen.push_back(s->gameObject()->rectTransform());
    for (RectTransform* r : onScreen) {
      Rect a = r->screenRect();
      const std::string path = r->gameObject()->path();
      EXPECT_TRUE(a.x >= -0.5f && a.y >= -0.5f && a.x + a.width <= w + 0.5f && a.y + a.height <= hgt + 0.5f)
          << path << " leaves the screen";
    }
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(overlap(texts[i]->screenRect(), texts[j]->screenRect()))
            << texts[i]->gameObject()->path() << " overlaps " << texts[j]->gameObject()->path();
  }
  Display::width = 1280;
  Display::height = 720;
}

}  // namespace eventstest

#include "events/autoplay_race.h"

#include <algorithm>
#include <cstdio>

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/race_environment.h"
#include "events/career_list.h"
#include "events/challenge_setup.h"
#include "events/race_list.h"
#include "events/register_events.h"
#include "race/results/race_finish.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/vehicle_driver.h"
#include "race/car_link.h"
#include "race/game_gui.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;  // s per frame, as the game runs headless

// Steps frames until `done` holds or `seconds` of frames have passed.
template <class F>
bool RunUntil(F done, double seconds) {
  const int frames = static_cast<int>(seconds / kFrame);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    if (engine::Engine::quitRequested()) return false;
    engine::Engine::Frame(kFrame);
  }
  return done();
}

bool ParseTier(const std::string& name, RaceChallengetype& out) {
  for (RaceChallengetype t : {RaceChallengetype::Easy, RaceChallengetype::Normal, RaceChallengetype::Hard})
    if (TierName(t) == name) {
      out = t;
      return true;
    }
  return false;
}

std::string TwoDecimals(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

void StartHeadlessGame() {
  // Start-up as the game makes it when its first scene loads.
  if (!GameEnvironment::initialized()) GameEnvironment::Init();
  RaceEnvironment::Reset();
  if (!GameManager::Instance) {
    // Started without the garage: the player state comes from the showroom, with its catalogues.
    engine::GameObject* showroom = engine::Resources::Load("Garage/Showroom");
    engine::Transform* gm = showroom ? showroom->transform().Find("GameManager") : nullptr;
    if (gm) engine::Instantiate(gm->gameObject());
    engine::Engine::Frame(kFrame);
  }
}

int RunAutoplayRace(int raceId, const std::string& tierName, std::string& json, const std::function<void()>& atResults,
                    const std::function<std::string()>& openBriefing) {
  RegisterEventsTypes();
  RaceChallengetype type;
  if (!ParseTier(tierName, type)) {
    json = "--tier " + tierName + ": the tiers are Easy, Normal and Hard";
    return kAutoplayRaceBadArgs;
  }
  const RaceSetup* race = GameEnvironment::GetRaceByIdx(raceId);
  if (!race) {
    json = "--race " + std::to_string(raceId) + ": the race list has no such race";
    return kAutoplayRaceBadArgs;
  }

  // Made here, before the briefing, because it clears the race context and the race's own load
  // would be the first.
  StartHeadlessGame();
  GameManager* gm = GameManager::Instance.get();
  if (!gm) {
    json = "no game manager in Garage/Showroom";
    return kAutoplayRaceFailed;
  }
  const int moneyBefore = gm->Player_Money();

  if (openBriefing) {
    if (std::string why = openBriefing(); !why.empty()) {
      json = why;
      return kAutoplayRaceFailed;
    }
  } else {
    // The menu the player would use: the career lists, opening the briefing.
    engine::GameObject* listPref = engine::Resources::Load("Events/CareerLists");
    engine::GameObject* lists = listPref ? engine::Instantiate(listPref) : nullptr;
    CareerList* menu = lists ? lists->GetComponent<CareerList>() : nullptr;
    if (!menu) {
      json = "the career list template Events/CareerLists did not load";
      return kAutoplayRaceFailed;
    }
    engine::Engine::Frame(kFrame);
    menu->StartRace(raceId);
    engine::Engine::Frame(kFrame);
  }
  ChallengeSetup* briefing = ChallengeSetup::Instance.get();
  if (!briefing || !briefing->filled()) {
    json = race->OnLine ? "race " + std::to_string(raceId) + " is the online event: it needs the event fetched from the online service"
                        : "the briefing of race " + std::to_string(raceId) + " did not open";
    return kAutoplayRaceFailed;
  }
  // The tiers the briefing offers: an online event's come from the service's definition.
  int tierIdx = -1;
  for (size_t i = 0; i < briefing->Race.Complicacy.size(); ++i)
    if (briefing->Race.Complicacy[i].Type == type) tierIdx = static_cast<int>(i);
  if (tierIdx < 0) {
    json = "race " + std::to_string(raceId) + " has no " + tierName + " tier";
    return kAutoplayRaceBadArgs;
  }
  if (tierIdx < static_cast<int>(briefing->Stages.size()))
    if (StagePnl* p = briefing->Stages[tierIdx].get()) p->BtnClick();
  if (briefing->CurrentStage != tierIdx) {
    json = "race " + std::to_string(raceId) + ": the " + tierName + " tier is locked; win " +
           TierName(static_cast<RaceChallengetype>(static_cast<int>(type) - 1)) + " first";
    return kAutoplayRaceTierLocked;
  }
  const RaceChallenge tier = briefing->Challenge;
  briefing->StartLevel();
  if (!RaceEnvironment::isRace) {
    json = "race " + std::to_string(raceId) + ": the selected car does not meet the race's restrictions";
    return kAutoplayRaceCarRefused;
  }

  // Drive: the autopilot takes the car once it is spawned, and keeps it until the results open.
  engine::Ref<engine::GameObject> piloted;
  const double limit = 30.0 + (tier.TimeSeconds > 0 ? tier.TimeSeconds : 600.0);
  const bool ended = RunUntil(
      [&] {
        engine::GameObject* car = RaceCarLink::Current().CarObject();
        if (car && car != piloted.get()) {
          piloted = engine::Ref<engine::GameObject>(car);
          // The player's keys would fight the autopilot.
          for (auto* d : engine::FindObjectsOfType<engine::VehicleDriver>()) d->SetEnabled(false);
          car->AddComponent<engine::AutopilotDriver>()->style = engine::DriveStyle::Drift;
        }
        return RaceEnvironment::isFinish && engine::FindObjectOfType<RaceFinish>() != nullptr;
      },
      limit);
  if (!ended) {
    json = "race " + std::to_string(raceId) + ": the run did not end within " + std::to_string(static_cast<int>(limit)) +
           " s (scene " + race->SceneName + (RaceEnvironment::isLoaded ? ", loaded" : ", not loaded") +
           (RaceEnvironment::isStart ? ", running" : ", not running") + ")";
    return kAutoplayRaceFailed;
  }

  RaceFinish* results = engine::FindObjectOfType<RaceFinish>();
  engine::Engine::Frame(kFrame);  // the screen opens (it starts on its first frame)
  const int score = RaceEnvironment::RaceScore;
  const bool won = RaceEnvironment::isWin;
  const int laps = RaceEnvironment::Laps > 0 ? std::max(0, RaceEnvironment::RaceLaps - 1) : 0;
  const double time = GameGUI::Instance ? GameGUI::Instance->ElapsetTime : 0.0;
  const int paid = results->WinMoney;
  if (atResults) atResults();
  // Leaving to the menu pays; without a menu scene to go to the payment alone is made.
  if (engine::SceneManager::BuildIndexOf(GameEnvironment::MainMenuScene()) >= 0)
    results->Exit();
  else
    results->addMoney();
  RunUntil([&] { return GameManager::Instance && GameManager::Instance->Player_Money() != moneyBefore; }, 2.0);
  const int after = GameManager::Instance ? GameManager::Instance->Player_Money() : moneyBefore;
  if (after - moneyBefore != paid) {
    json = "race " + std::to_string(raceId) + ": " + std::to_string(paid) + " credits shown but " +
           std::to_string(after - moneyBefore) + " paid";
    return kAutoplayRaceFailed;
  }

  json = "{\"race\": " + std::to_string(raceId) + ", \"tier\": \"" + TierName(type) + "\", \"score\": " +
         std::to_string(score) + ", \"credits_paid\": " + std::to_string(paid) +
         ", \"won\": " + (won ? "true" : "false") + ", \"laps\": " + std::to_string(laps) + ", \"time_s\": " + TwoDecimals(time) + "}";
  return kAutoplayRaceDone;
}

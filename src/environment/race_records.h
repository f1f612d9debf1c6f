// Race definitions as the catalogue template ("RaceList") and the online service hold them. The
// field names are the JSON member names of both, so they must stay as they are; absent members
// keep the defaults written here.
#pragma once

#include <string>
#include <vector>

#include "environment/car_classes.h"
#include "platform/core/object.h"

namespace engine {
class GameObject;
template <class T>
class Describer;
}  // namespace engine

// Difficulty tier; decides the completion flag and the lock rule.
enum class RaceChallengetype : int { Easy = 0, Normal = 1, Hard = 2 };

// One tier of a race.
struct RaceChallenge {
  RaceChallengetype Type = RaceChallengetype::Easy;
  int Score = 1000;         // drift points to beat
  int TimeSeconds = 180;    // s; 0 = no limit
  int Laps = 0;             // 0 = not a lap race
  int Credits = 5000;       // paid on a win
  int SecretCarId = -1;     // car given on a win; -1 none
  int SecretWheelId = -1;   // wheel given on a win; -1 none
  std::string SceneName;    // additive scene with this tier's layout; "" none

  static void describe(engine::Describer<RaceChallenge>& d);
};

// One race: a track, its car restrictions and its tiers.
struct RaceSetup {
  int Challenge_ID = 0;           // the catalogue and the completion flags are keyed by it
  std::string Title;              // localisation key
  bool AddNomToTitle = false;     // prefix the title with the id
  std::string TitlePic;           // picture name, briefing and results screens
  std::string ButtonPic;          // picture name, event menus
  std::string SceneName;          // track scene
  engine::Ref<engine::GameObject> StartUI;   // briefing template; none = the menu's default
  engine::Ref<engine::GameObject> FinishUI;  // results template; none = the HUD's default
  bool OnLine = false;            // replaced by the online service's current event definition
  CarOrigin OriginFilter = CarOrigin::Any;
  Aspiration AspirationFilter = Aspiration::Any;
  CarType CarTypeFilter = CarType::Any;
  int CarEraFilter = -1;          // -1 = any era
  std::vector<int> CarIdFilters;  // empty = any car
  int HitPenalty = 100;           // drift points lost per collision
  std::vector<RaceChallenge> Complicacy;  // tiers in display order
  std::string OnlineBonus;        // "CarID", one separator, then a car id in decimal

  static void describe(engine::Describer<RaceSetup>& d);
};

// The briefing screen of one race: its title and picture, the car restrictions, one panel per
// tier with its target, time, laps, prize, lock and cup, and the start, menu and garage buttons.
// Also the restriction panel shown when the car on display does not qualify, and the cup marker
// of one tier used by the race menus.
#pragma once

#include <vector>

#include "environment/race_records.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/events.h"

namespace engine {
template <class T>
class Describer;
class Text;
class Image;
}  // namespace engine

class CarManager;
class StagePnl;

class ChallengeSetup : public engine::Component {
 public:
  static inline engine::Ref<ChallengeSetup> Instance;  // the briefing open, if any

  int Challenge_ID = 0;    // set by whoever opens the screen, before it starts
  int CurrentStage = 0;    // index of the chosen tier in Race.Complicacy
  engine::Ref<engine::Text> TitleTxt;
  engine::Ref<engine::Image> TitleImg;
  std::vector<engine::Ref<StagePnl>> Stages;  // one panel per tier, in display order
  engine::Ref<engine::Text> CountryTxt, CarTypeTxt, CarAspirationTxt, CarEraTxt;
  engine::Ref<engine::Image> CarImg;         // template of one allowed car's picture
  engine::Ref<engine::GameObject> ConditionsObj;  // the restriction texts, hidden for a car list
  engine::Ref<engine::GameObject> CarObj;         // the allowed-car pictures
  engine::Ref<engine::GameObject> RestrictionPref;  // restriction panel without a league menu
  engine::Color Restricted{1.f, 0.2f, 0.2f, 1};   // colour of a restriction that applies
  RaceSetup Race;            // the race shown (the online event's definition for an online race)
  RaceChallenge Challenge;   // the chosen tier

  // Whether the race was found (an online race without a fetched definition is not).
  bool filled() const { return filled_; }

  void SetCurentStage(int idx);
  bool CheckCarID(int car_ID) const;
  void StartLevel();
  void Exit();
  void Garage();

  // Which of the race's restrictions `car` fails (null: no car, so every restriction that
  // restricts fails). The briefing's red marks and the start check both read this.
  struct Verdict {
    bool origin = false, aspiration = false, carType = false, era = false, carList = false;
    bool passes() const { return !origin && !aspiration && !carType && !era && !carList; }
  };
  static Verdict Check(const CarManager* car, const RaceSetup& race);
  // Whether `car` meets the race's restrictions (origin, aspiration, layout, era, car list).
  static bool CarPasses(const CarManager& car, const RaceSetup& race) { return Check(&car, race).passes(); }
  // The car the restrictions are checked against: the car on display, else the selected car's
  // catalogue entry; null without either.
  static const CarManager* ShownCar();

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<ChallengeSetup>& d);

 private:
  bool filled_ = false;
};

class StagePnl : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Ref<engine::Text> ScoreTxt, TimeTxt, MoneyTxt, CarTxt, LapsText;
  engine::Ref<engine::GameObject> LockObj, UnLockObj, ActiveObj, LapsObj, TimeObj, PrizObj,
      DubbleCreditsObj, CupObj;
  int Idx = 0;                // its tier index
  RaceChallenge Challenge;    // its tier

  void Init(int nom, const RaceSetup& race);
  // Chooses this tier when it is unlocked.
  void BtnClick();
  bool Unlocked() const;

  void OnPointerClick(engine::PointerEventData& e) override { BtnClick(); }
  static void describe(engine::Describer<StagePnl>& d);

 private:
  ChallengeSetup* Briefing() const;
  bool unlocked_ = false;
};

class RestrictionPnl : public engine::Component {
 public:
  void Exit();
  void Garage();

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<RestrictionPnl>& d);
};

// Shows its cup while one tier of one race is won.
class RaceComplete : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Cup;
  int Challenge_ID = 0;
  std::string VariantID;  // "" Easy, "_Normal", "_Hard"

  void Check();
  void Start() override { Check(); }
  static void describe(engine::Describer<RaceComplete>& d);
};

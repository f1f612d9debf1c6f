/*
 * Fills and drives the briefing of one race, from the id its opener sets to the loading of the
 * level. Start resolves the race, stores its car limits in CarFilter and picks the first tier,
 * which redraws the tier panels; a click on an unlocked panel comes back through SetCurentStage.
 * StartLevel checks the car, then either hands race and tier to RaceEnvironment and loads the
 * scene, or shows a restriction panel. The garage buttons run as routines on a host that can
 * outlive the screen, and switch the stored filters on.
 */
#include "events/challenge_setup.h"

#include <algorithm>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/car_class_texts.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "events/event_links.h"
#include "events/race_list.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/ui/animator.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

using engine::GameObject;
using engine::Ref;

namespace {

// The enum value is the index, so the names must stay in the order of CarOrigin. A value outside 0
// to 5 reads as "Any".
const char* OriginName(CarOrigin o) {
  static const char* names[] = {"Any", "Britain", "Germany", "Italy", "Japan", "USA"};
  int i = static_cast<int>(o);
  return i >= 0 && i < 6 ? names[i] : "Any";
}

// The loading screen of a race started from the menus: the league page's, else the special-event
// menu's.
GameObject* MenuLoadingScreen() {
  // The first menu found decides: a league menu without a template gives null, and the special
  // menu is not asked.
  if (EventMenu* l = EventMenu::League.get()) return l->LoadingPref.get();
  if (EventMenu* s = EventMenu::Special.get()) return s->LoadingPref.get();
  return nullptr;
}

// The routines of the garage buttons outlive the briefing and its panel: they run on the game
// manager, which survives scene loads, or on `fallback` without one.
engine::Component* GarageHost(engine::Component* fallback) {
  if (GameManager* gm = GameManager::Instance.get()) return gm;
  return fallback;
}

// Clears the animator's "show" flag and leaves the object one more second, so that a closing
// animation can be seen before it goes.
void HideLoadingScreen(GameObject* loading) {
  if (!loading) return;
  if (auto* a = loading->GetComponentInChildren<engine::Animator>(true)) a->SetBool("show", false);
  engine::Destroy(loading, 1.f);
}

// Goes from the briefing to car selection behind a loading screen. The objects are held as Refs
// because the routine pauses several times; the briefing may be gone by the end and is tested
// again before it is destroyed.
engine::Routine BriefingToGarage(Ref<GameObject> briefing) {
  GameObject* pref = MenuLoadingScreen();
  Ref<GameObject> loading(pref ? engine::Instantiate(pref) : nullptr);
  co_await engine::WaitForSeconds(1.f);
  if (EventMenu* s = EventMenu::Special.get()) s->ShowMenu(true);
  RaceMenuLinks::DestroyOnlineScreen.Invoke();
  RaceMenuLinks::ToMainMenu.Invoke();
  // Start has already stored the race's limits; this makes them count, and must come before the
  // car selection menu opens.
  CarFilter::Use = true;
  co_await engine::NextFrame();
  RaceMenuLinks::TopBar.Invoke(true);
  co_await engine::NextFrame();
  RaceMenuLinks::ToCarSelectionMenu.Invoke();
  if (briefing) engine::Destroy(briefing.get());
  HideLoadingScreen(loading.get());
}

// The same way to the garage from the restriction panel, in one step after the wait and without an
// online screen to close. CarFilter still holds the limits stored by the briefing that led here.
engine::Routine PanelToGarage(Ref<GameObject> panel) {
  GameObject* pref = MenuLoadingScreen();
  Ref<GameObject> loading(pref ? engine::Instantiate(pref) : nullptr);
  co_await engine::WaitForSeconds(1.f);
  if (EventMenu* s = EventMenu::Special.get()) s->ShowMenu(true);
  RaceMenuLinks::ToMainMenu.Invoke();
  CarFilter::Use = true;
  RaceMenuLinks::ToCarSelectionMenu.Invoke();
  RaceMenuLinks::TopBar.Invoke(true);
  if (panel) engine::Destroy(panel.get());
  HideLoadingScreen(loading.get());
}

}  // namespace

// --- the race context takes the chosen race ----------------------------------------------------

void RaceEnvironment::Init(const ChallengeSetup* setup) {
  // Without a briefing the context keeps the race it had.
  if (!setup) return;
  Setup = RaceSelection{setup->Race, setup->Challenge};
  isRace = true;
  // This is the id the opener gave. For an online race it may differ from the id inside the
  // fetched definition in Race.
  Challenge_ID = setup->Challenge_ID;
  // Score, time, prizes and laps come from the chosen tier, while the hit penalty belongs to the
  // race as a whole.
  Score = setup->Challenge.Score;
  TimeSeconds = setup->Challenge.TimeSeconds;
  SecretCarId = setup->Challenge.SecretCarId;
  SecretWheelId = setup->Challenge.SecretWheelId;
  Credits = setup->Challenge.Credits;
  Laps = setup->Challenge.Laps;
  HitPenalty = static_cast<float>(setup->Race.HitPenalty);
}

// --- ChallengeSetup ------------------------------------------------------------------------------

void ChallengeSetup::Start() {
  // Only one briefing stays open. Instance moves on to the new one at once, and OnDestroy of the
  // old one leaves it alone because it no longer points there.
  if (ChallengeSetup* old = Instance.get(); old && old != this) engine::Destroy(old->gameObject());
  Instance = Ref<ChallengeSetup>(this);
  RaceMenuLinks::TopBar.Invoke(false);
  BriefingLinks::Opened.Invoke(gameObject());

  const RaceSetup* race = GameEnvironment::GetRaceByIdx(Challenge_ID);
  // The catalogue entry only tells that the race is online; what is shown and played is the
  // fetched definition.
  if (race && race->OnLine)
    race = RaceMenuLinks::CurrentOnlineSetup ? RaceMenuLinks::CurrentOnlineSetup() : nullptr;
  if (!race) return;  // an online race not fetched yet: the player can only leave
  Race = *race;
  // StartLevel refuses to act until this is set, so an empty briefing cannot start a race.
  filled_ = true;

  // Stored now but not switched on: CarFilter::Use is set only when a garage button is used.
  CarFilter::OriginFilter = Race.OriginFilter;
  CarFilter::AspirationFilter = Race.AspirationFilter;
  CarFilter::CarTypeFilter = Race.CarTypeFilter;
  CarFilter::CarEraFilter = Race.CarEraFilter;
  CarFilter::CarIdFilters = Race.CarIdFilters;

  // Needs Race filled, since the tiers are read from it. It also sets Challenge, which StartLevel
  // passes on.
  SetCurentStage(0);
  // A pad or keyboard player lands on the chosen tier, not on whatever lies under the race
  // list's button (the way back is right below the list).
  if (engine::EventSystem* es = engine::EventSystem::current(); es && !Stages.empty())
    if (StagePnl* first = Stages[0].get()) es->SetSelectedGameObject(first->gameObject());

  SetText(CountryTxt, GameEnvironment::LocalText(OriginName(Race.OriginFilter)));
  // Classes read in the player's language (the data's codes are no words); "Any" too.
  SetText(CarTypeTxt, DriveText(Race.CarTypeFilter));
  SetText(CarAspirationTxt, AspirationText(Race.AspirationFilter));
  // Any negative era means no limit, so era 0 is shown as "0" and not as "Any".
  SetText(CarEraTxt, Race.CarEraFilter < 0 ? GameEnvironment::LocalText("Any") : std::to_string(Race.CarEraFilter));
  // Red marks what stops the car the player would start with, exactly as the start check does.
  const Verdict fails = Check(ShownCar(), Race);
  // Verdict.carList has no text to colour; the allowed cars are shown as pictures further down.
  if (fails.origin && CountryTxt) CountryTxt->color = Restricted;
  if (fails.carType && CarTypeTxt) CarTypeTxt->color = Restricted;
  if (fails.aspiration && CarAspirationTxt) CarAspirationTxt->color = Restricted;
  if (fails.era && CarEraTxt) CarEraTxt->color = Restricted;

  SetText(TitleTxt, GetTitle(Race));
  if (engine::Image* img = TitleImg.get()) img->sprite = Race.TitlePic;

  // The screen shows either the condition texts or the car pictures. With a car list the texts are
  // hidden, yet Check still applies the other limits too.
  if (Race.CarIdFilters.empty()) {
    Show(CarObj, false);
    return;
  }
  engine::Image* tmpl = CarImg.get();
  if (tmpl) {
    GameObject* src = tmpl->gameObject();
    engine::Transform* parent = src->transform().parent();
    for (size_t i = 0; i < Race.CarIdFilters.size(); ++i) {
      GameObject* clone = engine::Instantiate(src, parent);
      if (!clone) continue;
      clone->transform().localPosition = src->transform().localPosition;
      clone->transform().localRotation = src->transform().localRotation;
      clone->transform().localScale = src->transform().localScale;
      // Each picture sits 50 units below the one before: the third (i = 2) is 100 below the
      // template.
      const float down = 50.f * static_cast<float>(i);
      clone->transform().localPosition.y -= down;
      if (engine::RectTransform* r = clone->rectTransform()) {
        // Starts again from the template's anchor, so the step down is counted from there and not
        // from wherever the clone was put.
        r->anchoredPosition = src->rectTransform() ? src->rectTransform()->anchoredPosition : r->anchoredPosition;
        r->anchoredPosition.y -= down;
      }
      clone->name = src->name + "_" + std::to_string(Race.CarIdFilters[i]);
      if (auto* img = clone->GetComponent<engine::Image>())
        if (CarManager* car = GameEnvironment::GetCarByIdx(Race.CarIdFilters[i])) img->sprite = car->CarPic;
    }
    // Hidden last, because the clones are made from it while it is still active.
    src->SetActive(false);
  }
  Show(ConditionsObj, false);
}

void ChallengeSetup::OnDestroy() {
  // A newer briefing may already be registered; its entry must stay.
  if (Instance.get() == this) Instance.reset();
}

void ChallengeSetup::SetCurentStage(int idx) {
  // A bad index keeps the tier chosen before, and so does a race without tiers.
  if (idx < 0 || idx >= static_cast<int>(Race.Complicacy.size())) return;
  // Set before the panels are redrawn, because StagePnl::Init compares its index with CurrentStage
  // to mark the chosen one.
  CurrentStage = idx;
  Challenge = Race.Complicacy[idx];
  for (size_t i = 0; i < Stages.size(); ++i) {
    StagePnl* p = Stages[i].get();
    if (!p) continue;
    // Spare panels are hidden: with five panels and three tiers, panels 3 and 4 go.
    const bool used = i < Race.Complicacy.size();
    p->gameObject()->SetActive(used);
    if (used) p->Init(static_cast<int>(i), Race);
  }
}

bool ChallengeSetup::CheckCarID(int car_ID) const {
  // An empty list gives false here, whereas Check reads an empty list as no limit.
  return std::find(Race.CarIdFilters.begin(), Race.CarIdFilters.end(), car_ID) != Race.CarIdFilters.end();
}

ChallengeSetup::Verdict ChallengeSetup::Check(const CarManager* car, const RaceSetup& race) {
  Verdict v;
  // Each limit is tested first and the car second, so a null car fails only the limits that are
  // set and is never dereferenced. With the origin set to Japan, no car fails and a Japanese car
  // does not.
  v.origin = race.OriginFilter != CarOrigin::Any && (!car || race.OriginFilter != car->Car_Origin);
  v.aspiration = race.AspirationFilter != Aspiration::Any && (!car || race.AspirationFilter != car->aspiration);
  v.carType = race.CarTypeFilter != CarType::Any && (!car || race.CarTypeFilter != car->car_type);
  // Zero is a real era; only negative values lift the limit.
  v.era = race.CarEraFilter >= 0 && (!car || race.CarEraFilter != car->car_era);
  v.carList = !race.CarIdFilters.empty() &&
              (!car || std::find(race.CarIdFilters.begin(), race.CarIdFilters.end(), car->Car_ID) ==
                           race.CarIdFilters.end());
  return v;
}

const CarManager* ChallengeSetup::ShownCar() {
  // The car on display wins over the saved selection, so the check follows what the player sees.
  if (CarManager* c = CarManager::Instance.get()) return c;
  if (GameManager* gm = GameManager::Instance.get()) return GameEnvironment::GetCarByIdx(gm->Selected_Car_ID);
  return nullptr;
}

void ChallengeSetup::StartLevel() {
  if (!filled_) return;
  // Judged afresh at the press instead of from the red marks, which date from the opening of the
  // screen.
  if (Check(ShownCar(), Race).passes()) {
    // The context must hold the race before the level load begins.
    RaceEnvironment::Init(this);
    GameEnvironment::LoadLevel(Race.SceneName, Challenge.SceneName, MenuLoadingScreen());
    return;
  }
  if (EventMenu* league = EventMenu::League.get()) {
    league->ShowRestriction();
  } else {
    // The panel goes beside the briefing, not inside it, so it stays when the briefing is
    // destroyed below.
    engine::Transform* parent = transform().parent();
    OpenPanel(RestrictionPref.get(), parent);
  }
  engine::Destroy(gameObject());
  RaceMenuLinks::DestroyRecorder.Invoke();
}

void ChallengeSetup::Exit() {
  RaceMenuLinks::DestroyRecorder.Invoke();
  engine::Destroy(gameObject());
  RaceMenuLinks::TopBar.Invoke(true);
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIExit);
  // The way back is tried in order: the league menu, then the online screen, then the special
  // menu. The online hook answers true when it has taken the player back, and the search ends
  // there.
  if (EventMenu* league = EventMenu::League.get()) {
    league->ShowMenu(true);
    return;
  }
  if (RaceMenuLinks::BackToOnlineScreen && RaceMenuLinks::BackToOnlineScreen()) return;
  if (EventMenu* special = EventMenu::Special.get()) special->ShowMenu(true);
}

void ChallengeSetup::Garage() {
  RaceMenuLinks::DestroyRecorder.Invoke();
  // The routine destroys this briefing near its end, so it is given a Ref to it and normally runs
  // on the game manager.
  GarageHost(this)->StartRoutine(BriefingToGarage(Ref<GameObject>(gameObject())));
}

void ChallengeSetup::describe(engine::Describer<ChallengeSetup>& d) {
  d.field("Challenge_ID", &ChallengeSetup::Challenge_ID, "race id, set by the opener");
  d.field("CurrentStage", &ChallengeSetup::CurrentStage, "chosen tier index");
  d.field("TitleTxt", &ChallengeSetup::TitleTxt, "text: race title");
  d.field("TitleImg", &ChallengeSetup::TitleImg, "image: race picture");
  d.field("Stages", &ChallengeSetup::Stages, "tier panels in display order");
  d.field("CountryTxt", &ChallengeSetup::CountryTxt, "text: required origin");
  d.field("CarTypeTxt", &ChallengeSetup::CarTypeTxt, "text: required drive layout");
  d.field("CarAspirationTxt", &ChallengeSetup::CarAspirationTxt, "text: required aspiration");
  d.field("CarEraTxt", &ChallengeSetup::CarEraTxt, "text: required era");
  d.field("CarImg", &ChallengeSetup::CarImg, "image template of an allowed car");
  d.field("ConditionsObj", &ChallengeSetup::ConditionsObj, "restriction texts block");
  d.field("CarObj", &ChallengeSetup::CarObj, "allowed-car pictures block");
  d.field("RestrictionPref", &ChallengeSetup::RestrictionPref, "restriction panel template");
  d.field("Restricted", &ChallengeSetup::Restricted, "colour of a restriction that applies");
  d.method("SetCurentStage", &ChallengeSetup::SetCurentStage);
  d.method("StartLevel", &ChallengeSetup::StartLevel);
  d.method("Exit", &ChallengeSetup::Exit);
  d.method("Garage", &ChallengeSetup::Garage);
}

// --- StagePnl ------------------------------------------------------------------------------------

ChallengeSetup* StagePnl::Briefing() const {
  // The briefing the panel sits in comes first; the open one serves a panel placed elsewhere.
  if (auto* b = GetComponentInParent<ChallengeSetup>()) return b;
  return ChallengeSetup::Instance.get();
}

void StagePnl::Init(int nom, const RaceSetup& race) {
  // Init runs again at each change of tier, so the badge starts hidden and returns only for a tier
  // without credits.
  Show(DubbleCreditsObj, false);
  Idx = nom;
  if (nom < 0 || nom >= static_cast<int>(race.Complicacy.size())) return;
  Challenge = race.Complicacy[nom];

  SetText(ScoreTxt, std::to_string(Challenge.Score));
  if (Challenge.Credits != 0) {
    SetText(MoneyTxt, std::to_string(Challenge.Credits));
  } else {
    // A tier without credits swaps the prize block for the double-credits badge.
    Show(PrizObj, false);
    Show(DubbleCreditsObj, true);
  }
  if (Challenge.TimeSeconds != 0)
    SetText(TimeTxt, GameEnvironment::SecondToTimeStr(Challenge.TimeSeconds));
  else
    Show(TimeObj, false);

  // The car is announced only while the player does not own it; -1 means the tier has none.
  const bool carPrize =
      Challenge.SecretCarId != -1 && MyPlayerPrefs::GetInt(PrefKeys::CarOwned(Challenge.SecretCarId), 0) != 1;
  SetText(CarTxt, carPrize ? GameEnvironment::LocalText("#SecretCar") : "");
  // Runs after the car text and replaces it, but only when the index lies within WheelsList and
  // that wheel is still hidden.
  if (Challenge.SecretWheelId >= 0)
    if (GameManager* gm = GameManager::Instance.get())
      if (Challenge.SecretWheelId < static_cast<int>(gm->WheelsList.size()) &&
          gm->WheelsList[Challenge.SecretWheelId].GetHide())
        SetText(CarTxt, GameEnvironment::LocalText("SecretPrize"));

  if (Challenge.Laps != 0)
    SetText(LapsText, std::to_string(Challenge.Laps));
  else
    Show(LapsObj, false);

  ChallengeSetup* b = Briefing();
  Show(ActiveObj, b && Idx == b->CurrentStage);
  const int type = static_cast<int>(Challenge.Type);
  // Types above 2 have no cup here and leave before the lock step, so the lock objects keep their
  // state.
  if (type > 2) {
    Show(CupObj, false);
    return;
  }
  // Easy has no tier below it to ask about, so it is open from the start. For the others, type 2
  // opens once type 1 of the same race is won.
  if (Challenge.Type == RaceChallengetype::Easy) {
    unlocked_ = true;
  } else {
    // A tier opens when the one below it is won.
    unlocked_ = TierWon(race.Challenge_ID, static_cast<RaceChallengetype>(type - 1));
  }
  Show(LockObj, !unlocked_);
  Show(UnLockObj, unlocked_);
  Show(CupObj, TierWon(race.Challenge_ID, Challenge.Type));
}

bool StagePnl::Unlocked() const {
  // When the panel has an unlock object, its active state decides; the flag serves panels without
  // one.
  if (GameObject* u = UnLockObj.get()) return u->activeSelf();
  return unlocked_;
}

void StagePnl::BtnClick() {
  if (!Unlocked()) return;
  // The briefing redraws its panels, which also moves the chosen mark.
  if (ChallengeSetup* b = Briefing()) b->SetCurentStage(Idx);
}

void StagePnl::describe(engine::Describer<StagePnl>& d) {
  d.field("ScoreTxt", &StagePnl::ScoreTxt, "text: target score");
  d.field("TimeTxt", &StagePnl::TimeTxt, "text: time limit");
  d.field("MoneyTxt", &StagePnl::MoneyTxt, "text: prize credits");
  d.field("CarTxt", &StagePnl::CarTxt, "text: secret prize");
  d.field("LapsText", &StagePnl::LapsText, "text: laps");
  d.field("LockObj", &StagePnl::LockObj, "shown while locked");
  d.field("UnLockObj", &StagePnl::UnLockObj, "shown while unlocked");
  d.field("ActiveObj", &StagePnl::ActiveObj, "shown while chosen");
  d.field("LapsObj", &StagePnl::LapsObj, "laps block");
  d.field("TimeObj", &StagePnl::TimeObj, "time block");
  d.field("PrizObj", &StagePnl::PrizObj, "prize block");
  d.field("DubbleCreditsObj", &StagePnl::DubbleCreditsObj, "double-credits badge (no prize)");
  d.field("CupObj", &StagePnl::CupObj, "shown when this tier is won");
  d.field("Idx", &StagePnl::Idx, "tier index");
  d.method("BtnClick", &StagePnl::BtnClick);
}

// --- RestrictionPnl ------------------------------------------------------------------------------

void RestrictionPnl::Start() { RaceMenuLinks::TopBar.Invoke(false); }
// Pairs with Start: the top bar comes back however the panel is closed.
void RestrictionPnl::OnDestroy() { RaceMenuLinks::TopBar.Invoke(true); }

void RestrictionPnl::Exit() {
  if (EventMenu* s = EventMenu::Special.get()) s->ShowMenu(true);
  RaceMenuLinks::ToMainMenu.Invoke();
  engine::Destroy(gameObject());
}

// Runs on the game manager when there is one, since the routine destroys this panel before it
// hides the loading screen.
void RestrictionPnl::Garage() { GarageHost(this)->StartRoutine(PanelToGarage(Ref<GameObject>(gameObject()))); }

void RestrictionPnl::describe(engine::Describer<RestrictionPnl>& d) {
  d.method("Exit", &RestrictionPnl::Exit);
  d.method("Garage", &RestrictionPnl::Garage);
}

// --- RaceComplete --------------------------------------------------------------------------------

void RaceComplete::Check() {
  // VariantID carries its own underscore: race 7 with "_Normal" reads
  // "Challenge_7_Normal_Complete_state", and Easy reads "Challenge_7_Complete_state".
  const std::string key = "Challenge_" + std::to_string(Challenge_ID) + VariantID + "_Complete_state";
  Show(Cup, MyPlayerPrefs::GetInt(key, 0) == 1);
}

void RaceComplete::describe(engine::Describer<RaceComplete>& d) {
  d.field("Cup", &RaceComplete::Cup, "cup object");
  d.field("Challenge_ID", &RaceComplete::Challenge_ID, "race id");
  d.field("VariantID", &RaceComplete::VariantID, "\"\" Easy, \"_Normal\", \"_Hard\"");
  d.method("Check", &RaceComplete::Check);
}

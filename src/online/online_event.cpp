/*
 * Runs the garage card of the online event and fills the result cards of player and ghost. The
 * garage card refreshes at its start and whenever the pilot panel raises OnPilotUpdated, so the
 * notices, the count-down and a pending reopening all pass through Refresh. Opening the event
 * needs a token; without one the button leads to the registration panel. A result card reads the
 * recorder and the event screen's static list once, at its start, so both must be filled by then.
 */
#include "online/online_event.h"

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "online/account_panels.h"
#include "online/online_rules.h"
#include "online/ui_online.h"
#include "online/user_service.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "race/ui_timer.h"
#include "replay/race_recorder.h"

// --- OnlineEvent ---------------------------------------------------------------------------------

void OnlineEvent::Start() {
  Instance = engine::Ref<OnlineEvent>(this);
  UI_Pnl_Top::OnPilotUpdated.Add(this, &OnlineEvent::Refresh);
  Refresh();
}

void OnlineEvent::Refresh() {
  Show(NoInternet, !UserService::ServiceReachable());
  Show(NoRegistration, UserService::Token.empty());
  if (UI_Timer* t = Timer.get()) {
    t->noStart = true;
    t->SetEndTime(online::WeekEnd(engine::Clock::Now()));
    t->Stop = false;
  }
  // A one-shot request, set for instance by a watched run so that the event screen opens again
  // afterwards. It is cleared before the routine starts, because Refresh can run again during the
  // one-second wait and would queue a second opening.
  if (RaceEnvironment::OpenOnline) {
    RaceEnvironment::OpenOnline = false;
    StartRoutine(PlayLater());
  }
}

engine::Routine OnlineEvent::PlayLater() {
  co_await engine::WaitForSecondsRealtime(1.f);
  BtnPlay();
}

void OnlineEvent::BtnPlay() {
  if (UserService::Token.empty()) {
    BtnGoReg();
    return;
  }
  if (UI_Online::Instance) return;  // already open
  if (engine::GameObject* pref = StartPref.get()) engine::Instantiate(pref);
}

void OnlineEvent::BtnGoReg() {
  if (UI_Pnl_Top* top = UI_Pnl_Top::Instance.get()) top->Login();
}

void OnlineEvent::OnDestroy() {
  UI_Pnl_Top::OnPilotUpdated.RemoveOwner(this);
  // Another card may have taken the slot since, so it is cleared only while it still points here.
  if (Instance.get() == this) Instance = {};
}

void OnlineEvent::describe(engine::Describer<OnlineEvent>& d) {
  d.field("NoInternet", &OnlineEvent::NoInternet, "notice: no Internet");
  d.field("NoRegistration", &OnlineEvent::NoRegistration, "notice: not logged in");
  d.field("StartPref", &OnlineEvent::StartPref, "online event screen template");
  d.field("Timer", &OnlineEvent::Timer, "count-down to next Monday 00:00");
  d.method("Refresh", &OnlineEvent::Refresh);
  d.method("BtnPlay", &OnlineEvent::BtnPlay);
  d.method("BtnGoReg", &OnlineEvent::BtnGoReg);
}

// --- UI_OnlinePlayer -----------------------------------------------------------------------------

void UI_OnlinePlayer::Start() {
  RaceRecorder* rec = RaceRecorder::instance.get();
  std::string name;
  int car = 0, rowIdx = -1;
  // The ghost's card falls back to the local player when there is no recorder or the recording has
  // no name.
  if (Local || !rec || rec->Name.empty()) {
    name = MyPlayerPrefs::GetString(PrefKeys::CurentName, PrefKeys::kDefaultName);
    if (GameManager* gm = GameManager::Instance.get()) car = gm->Selected_Car_ID;
    rowIdx = UI_Online::MeTopIdx;
  } else {
    name = rec->Name;
    car = rec->CarId;
    rowIdx = UI_Online::RaceTopIdx;
  }
  const auto& top = UI_Online::LastTop;
  // The index can be out of range for the list, as -1 is when the player has no row; the card then
  // shows a default row instead of reading outside the list.
  const online::TopListItem row = rowIdx >= 0 && rowIdx < static_cast<int>(top.size()) ? top[rowIdx] : online::TopListItem{};
  SetText(Name, name);
  SetText(Scores, std::to_string(row.score) + " Pt.");
  // Whole-number division drops the half: 1501 points show 750 credits.
  SetText(Credits, std::to_string(row.score / 2) + " Cr .");
  SetText(Position, std::to_string(row.position));
  if (engine::Image* pic = CarPic.get())
    if (CarManager* c = GameEnvironment::GetCarByIdx(car)) pic->sprite = c->CarPic;
}

void UI_OnlinePlayer::describe(engine::Describer<UI_OnlinePlayer>& d) {
  d.field("Name", &UI_OnlinePlayer::Name, "text: pilot name");
  d.field("Scores", &UI_OnlinePlayer::Scores, "text: score");
  d.field("Credits", &UI_OnlinePlayer::Credits, "text: credits");
  d.field("Position", &UI_OnlinePlayer::Position, "text: position");
  d.field("CarPic", &UI_OnlinePlayer::CarPic, "image: the car");
  d.field("Local", &UI_OnlinePlayer::Local, "the local player rather than the ghost (false)");
}

/*
 * Drives the online event screen through static events on UserService: it subscribes handlers,
 * sends a request, and lets the reply or error handler take the subscriptions off again. Start
 * asks for the leaderboard, and its arrival leads to a request for the event definition that
 * supplies the prize picture. StartEvent and View are coroutines that wait on TrackIsLoading,
 * which the reply handlers clear once their result is stored. Ghost data passes from GetTrack
 * through RaceRecorder::TrackData into the recorder. Errors end in Fail, which stops the
 * coroutines. LastTop and its indexes are static, so they outlive the screen.
 */
#include "online/ui_online.h"

#include "cars/car_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "events/challenge_setup.h"
#include "online/account_panels.h"
#include "online/online_watch.h"
#include "online/user_service.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"
#include "race/race_links.h"
#include "replay/race_recorder.h"

using engine::GameObject;
using engine::Log;
using engine::Ref;

namespace {

// Without a top panel this does nothing, so callers need no check of their own.
void RefreshPilot() {
  if (UI_Pnl_Top* top = UI_Pnl_Top::Instance.get()) top->UpdatePilot();
}

// The downloaded record into the recorder, kept across the coming scene loads. False when the
// bytes are no ghost this game can show (the recorder logs why).
bool AdoptGhost() {
  RaceRecorder* r = RaceRecorder::Instance();
  engine::DontDestroyOnLoad(r->gameObject());
  const bool ok = RaceRecorder::TrackData && r->LoadRecordBytes(*RaceRecorder::TrackData);
  // TrackData is emptied whether or not the load worked, so a later flow can't mistake this ghost
  // for one it downloaded itself.
  RaceRecorder::TrackData.reset();
  return ok;
}

}  // namespace

// --- UI_Online_Line ---------------------------------------------------------------------------

void UI_Online_Line::Start() {
  // The texts are blanked only for a line without a player, so a line that already has a UserId
  // keeps what Apply wrote into them.
  if (UserId == 0) {
    SetText(Nom, "");
    SetText(Name, "");
    SetText(Score, "");
  }
  Show(Me, false);
}

// Overwrites everything the line shows, so a line can be filled again without clearing it first.
// The buttons need both a player and f.buttons, while an icon needs a player and its own flag. The
// icon loop stops at the shorter list: three Platform objects against four flags sets three.
void UI_Online_Line::Apply(const online::LineFill& f) {
  UserId = f.UserId;
  SetText(Nom, f.Nom);
  SetText(Name, f.Name);
  SetText(Score, f.Score);
  Show(Me, f.me);
  Show(View, f.UserId != 0 && f.buttons);
  Show(Race, f.UserId != 0 && f.buttons);
  for (size_t i = 0; i < Platform.size() && i < f.icons.size(); ++i) Show(Platform[i], f.UserId != 0 && f.icons[i]);
}

// The line holds no flow of its own. It hands its UserId to the current screen, which owns the
// coroutine, and does nothing when there is no screen.
void UI_Online_Line::ViewReplay() {
  if (UI_Online* s = UI_Online::Instance.get()) s->StartView(UserId);
}

void UI_Online_Line::StartRace() {
  if (UI_Online* s = UI_Online::Instance.get()) s->StartRace(UserId);
}

void UI_Online_Line::describe(engine::Describer<UI_Online_Line>& d) {
  d.field("UserId", &UI_Online_Line::UserId, "player of the line (0 none)");
  d.field("Nom", &UI_Online_Line::Nom, "text: position");
  d.field("Name", &UI_Online_Line::Name, "text: pilot name");
  d.field("Score", &UI_Online_Line::Score, "text: score");
  d.field("Me", &UI_Online_Line::Me, "marker of the player's own line");
  d.field("View", &UI_Online_Line::View, "watch button");
  d.field("Race", &UI_Online_Line::Race, "race button");
  d.field("Platform", &UI_Online_Line::Platform, "icons: Apple, Android, 1000, Switch");
  d.method("ViewReplay", &UI_Online_Line::ViewReplay);
  d.method("StartRace", &UI_Online_Line::StartRace);
}

// --- UI_Online --------------------------------------------------------------------------------

void UI_Online::Start() {
  RaceEnvironment::OpenOnline = false;
  RefreshPilot();
  RaceMenuLinks::TopBar.Invoke(false);
  // Two screens would both answer the service's static events, so an earlier one is destroyed
  // before this one takes over Instance.
  if (UI_Online* old = Instance.get(); old && old != this) engine::Destroy(old->gameObject());
  Instance = Ref<UI_Online>(this);

  Show(TopList, true);
  Show(TopListLoading, true);
  Show(PlayBtn, false);
  Show(Loading, false);
  Show(Error, false);
  Show(VerError, false);
  TopListItems.clear();
  // The order in which the children are found is the order of the rows, because GetTopList writes
  // fill.lines[i] into the i-th line found here.
  for (UI_Online_Line* line : gameObject()->GetComponentsInChildren<UI_Online_Line>(true)) TopListItems.emplace_back(line);

  const engine::DateTime today = engine::Clock::Now();
  const int week = online::WeekNumber(today);
  // The label carries the key of a format with the week number in it.
  if (engine::Text* t = WeekNom.get())
    t->text = engine::Format(GameEnvironment::LocalText(t->text.empty() ? std::string("Online.WeekNom") : t->text), week);
  // A clock set before 2018 is not used for the track, which then keeps its present value.
  // Otherwise week 12, for example, makes the requests ask for track "12" until a definition
  // brings its own id.
  if (today >= engine::DateTime::Make(2018, 1, 1)) UserService::track = std::to_string(week);

  // Captures nothing and looks the screen up at each call, returning false when it is gone. The
  // start button comes back only if the leaderboard had arrived.
  RaceMenuLinks::BackToOnlineScreen = [] {
    UI_Online* s = Instance.get();
    if (!s) return false;
    RaceMenuLinks::TopBar.Invoke(false);
    Show(s->TopList, true);
    Show(s->Loading, false);
    Show(s->PlayBtn, s->topArrived_);
    return true;
  };
  RaceMenuLinks::DestroyOnlineScreen.Add(this, [this] { engine::Destroy(gameObject()); });
  // Writes only static data, and OnDestroy leaves it installed, so a leaderboard can still be
  // stored after this screen has gone.
  RaceMenuLinks::StoreTopList = [](const std::vector<TopEntry>& top, int me) {
    LastTop.clear();
    for (const TopEntry& e : top) {
      online::TopListItem r;
      r.UserId = e.UserId;
      r.score = e.score;
      r.position = e.position;
      r.name = e.name;
      r.I_am = e.I_am;
      LastTop.push_back(r);
    }
    MeTopIdx = me;
  };

  // Both handlers are registered before the request goes out, so neither outcome can be missed.
  UserService::OnError.Add(this, &UI_Online::OnTopError);
  UserService::OnGetTopList.Add(this, &UI_Online::GetTopList);
  if (UserService* s = UserService::Instance()) s->GetTopList();
}

void UI_Online::GetTopList(std::vector<online::TopListItem> Top) {
  Show(TopListLoading, false);
  Show(PlayBtn, true);
  topArrived_ = true;
  LastTop = std::move(Top);
  const online::TopFill fill = online::FillTopList(LastTop, TopListItems.size(), GameEnvironment::GetPlatform());
  // FillTopList is told how many lines exist and must return at least that many entries, since
  // they are indexed here without a further check.
  for (size_t i = 0; i < TopListItems.size(); ++i)
    if (UI_Online_Line* line = TopListItems[i].get()) line->Apply(fill.lines[i]);
  MeTopIdx = fill.meIdx;
  // A negative index means the player has no row, in which case no bonus car is considered.
  if (MeTopIdx >= 0) {
    Log::Info("Bonus!!!! : {0}", fill.bonus);
    if (std::optional<int> car = online::BonusCarId(fill.bonus)) ShowCar(*car);
  }
  // The leaderboard handlers serve one reply. Left in place, OnTopError would also answer errors
  // of the later definition and ghost requests.
  UserService::OnError.Remove(this, &UI_Online::OnTopError);
  UserService::OnGetTopList.Remove(this, &UI_Online::GetTopList);
  UserService::OnGetOnlineSetup.Add(this, &UI_Online::GetCurrentBonus);
  if (UserService* s = UserService::Instance()) s->LoadOnLineSetup(Challenge_ID);
}

// Runs for one definition and then unsubscribes. The picture stays as it was when the definition,
// the image, a readable bonus id or the car itself is missing.
void UI_Online::GetCurrentBonus() {
  UserService::OnGetOnlineSetup.Remove(this, &UI_Online::GetCurrentBonus);
  UserService* s = UserService::Instance();
  engine::Image* img = PrizeImage.get();
  if (!s || !s->OnlineSetup || !img) return;
  std::optional<int> id = online::BonusCarId(s->OnlineSetup->OnlineBonus);
  CarManager* car = id ? GameEnvironment::GetCarByIdx(*id) : nullptr;
  if (!car) return;
  img->sprite = car->CarPic;
  img->gameObject()->SetActive(true);
}

void UI_Online::ShowCar(int id) {
  CarManager* car = GameEnvironment::GetCarByIdx(id);
  // The saved ownership value makes the grant happen once: a later leaderboard naming the same car
  // stops here.
  if (!car || MyPlayerPrefs::GetInt(PrefKeys::CarOwned(id), 0) != 0) return;
  // The picture name is a parameter rather than a capture because the lambda object is gone before
  // the wait ends, while parameters are copied into the coroutine's own frame.
  StartRoutine([](std::string pic) -> engine::Routine {
    co_await engine::WaitForSecondsRealtime(1.f);
    RaceMenuLinks::ShowNewCar.Invoke(pic);
  }(car->CarPic));
  // Ownership is saved at once, without waiting for the delayed announcement, so leaving during
  // that second does not cost the player the car.
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(id), 1);
  MyPlayerPrefs::SetInt("Car_ID_" + std::to_string(id) + "_Show_State", 1);
  MyPlayerPrefs::SetInt("MainMenu_Show_State", 1);
  MyPlayerPrefs::Save();
}

void UI_Online::BtnStart() {
  // The rows are worked out again from LastTop because StoreTopList may have replaced it since the
  // lines were filled. A screen without line objects counts as having six.
  online::TopFill fill = online::FillTopList(LastTop, TopListItems.empty() ? 6 : TopListItems.size(),
                                             GameEnvironment::GetPlatform());
  StartRace(online::StartGhostUser(fill));
}

void UI_Online::StartRace(int GhostId) {
  // Turns the player id into a position in LastTop: if the third row has that id, RaceTopIdx
  // becomes 2.
  for (size_t i = 0; i < LastTop.size(); ++i)
    if (LastTop[i].UserId == GhostId) {
      RaceTopIdx = static_cast<int>(i);
      break;
    }
  StartRoutine(StartEvent(GhostId));
}

// Loads the definition, then the ghost, then opens the briefing. The steps are sequential because
// the definition's reply may change UserService::track, which the ghost request sends.
engine::Routine UI_Online::StartEvent(int GhostID) {
  flowRunning_ = true;
  // True when the ghost asked for is the player's own. With MeTopIdx 2 and LastTop[2].UserId 57, a
  // GhostID of 57 sets it, and InetError then accepts that no run exists yet.
  LoadingSoloRace = MeTopIdx >= 0 && MeTopIdx < static_cast<int>(LastTop.size()) && GhostID == LastTop[MeTopIdx].UserId;
  Show(TopList, false);
  Show(Loading, true);
  RaceEnvironment::isRace = true;
  UserService::OnError.Add(this, &UI_Online::SetupError);
  UserService::OnGetOnlineSetup.Add(this, &UI_Online::GetSetup);
  // Must be set before the request, because GetSetup clears it; setting it afterwards could wipe
  // out a reply already received.
  TrackIsLoading = true;
  UserService* client = UserService::Instance();
  if (client) client->LoadOnLineSetup(Challenge_ID);
  co_await engine::NextFrame();
  co_await engine::WaitWhile([this] { return TrackIsLoading; });
  // The client is looked up again because it may have been destroyed during the wait, and its
  // OnlineSetup is null after a failed load.
  client = UserService::Instance();
  if (!client || !client->OnlineSetup) {
    flowRunning_ = false;
    co_return;
  }
  co_await engine::WaitForSecondsRealtime(1.f);
  // No player has id 0: a race without a ghost asks for none.
  if (GhostID != 0) {
    TrackIsLoading = true;
    // GetTrack and InetError are registered as a pair, and whichever runs takes both off.
    UserService::OnGetGhost.Add(this, &UI_Online::GetTrack);
    UserService::OnError.Add(this, &UI_Online::InetError);
    client->GetGhost(GhostID);
    co_await engine::NextFrame();
    co_await engine::WaitWhile([this] { return TrackIsLoading; });
  }
  // A ghost that does not decode leaves the race without one.
  if (!RaceRecorder::TrackData) {
    // Nothing downloaded: no ghost left over from an earlier run either.
    if (RaceRecorder* r = RaceRecorder::instance.get()) r->DisableReplay();
  } else if (!AdoptGhost()) {
    Log::Warning("The ghost of player {0} is unreadable; racing without a ghost", GhostID);
  }
  co_await engine::NextFrame();
  Show(Loading, false);
  if (GameObject* pref = StartUI.get()) {
    if (GameObject* briefing = engine::Instantiate(pref, &transform())) {
      // The briefing gets this screen's event number, so both refer to the same catalogue entry.
      if (auto* c = briefing->GetComponent<ChallengeSetup>()) c->Challenge_ID = Challenge_ID;
    }
  }
  flowRunning_ = false;
}

void UI_Online::StartView(int userId) { StartRoutine(View(userId)); }

// Follows the same two requests as StartEvent, but a run that can't be played ends the flow here,
// as there would be nothing to watch.
engine::Routine UI_Online::View(int userId) {
  flowRunning_ = true;
  Show(TopList, false);
  TrackIsLoading = true;
  Show(Loading, true);
  UserService::OnError.Add(this, &UI_Online::SetupError);
  UserService::OnGetOnlineSetup.Add(this, &UI_Online::GetSetup);
  UserService* client = UserService::Instance();
  if (client) client->LoadOnLineSetup(Challenge_ID);
  co_await engine::NextFrame();
  co_await engine::WaitWhile([this] { return TrackIsLoading; });
  client = UserService::Instance();
  if (!client || !client->OnlineSetup) {
    flowRunning_ = false;
    co_return;
  }
  co_await engine::WaitForSecondsRealtime(1.f);
  LoadingSoloRace = false;  // a missing ghost is an error here, whoever's it is
  UserService::OnError.Add(this, &UI_Online::InetError);
  UserService::OnGetGhost.Add(this, &UI_Online::GetTrack);
  TrackIsLoading = true;
  client->GetGhost(userId);
  co_await engine::NextFrame();
  co_await engine::WaitWhile([this] { return TrackIsLoading; });
  if (!RaceRecorder::TrackData || !AdoptGhost()) {
    // No run that plays arrived: reported as an unusable reply, not as whatever failed before.
    UserService::LastErrorKey = "AU.Err.Server";
    // With LoadingSoloRace false this can't turn into a race without a ghost: it restores the list
    // and lets Fail clear the flow state.
    InetError("");
    co_return;
  }
  Show(Loading, false);
  const RaceSetup& setup = *client->OnlineSetup;
  // The first Complicacy entry supplies the second scene name, and a definition without entries
  // passes an empty one.
  const std::string tierScene = setup.Complicacy.empty() ? std::string() : setup.Complicacy.front().SceneName;
  flowRunning_ = false;
  // The watched run goes on in the track's scene; this screen goes with the load.
  OnlineWatch::Begin();
  GameEnvironment::LoadLevel(setup.SceneName, tierScene, LoadingPref.get());
}

void UI_Online::GetSetup() {
  UserService::OnError.Remove(this, &UI_Online::SetupError);
  UserService::OnGetOnlineSetup.Remove(this, &UI_Online::GetSetup);
  TrackIsLoading = false;
  Log::Info("Setup Online = {0}", "ok");
}

// Serves as the reply handler and is also called by InetError with an empty string to mean "no
// ghost". Empty or undecodable text leaves TrackData unset, which StartEvent accepts and View
// reports as a failure.
void UI_Online::GetTrack(std::string base64) {
  Log::Info("Ghost data = {0}", "Ok");
  if (base64.empty()) {
    RaceRecorder::TrackData.reset();
    RefreshPilot();
  } else {
    std::string bytes;
    if (ghostrec::FromBase64(base64, bytes))
      RaceRecorder::TrackData = std::move(bytes);
    else
      RaceRecorder::TrackData.reset();
  }
  UserService::OnGetGhost.Remove(this, &UI_Online::GetTrack);
  UserService::OnError.Remove(this, &UI_Online::InetError);
  // Cleared last, since the waiting coroutine reads TrackData as soon as it goes on.
  TrackIsLoading = false;
}

// Shared end of the error handlers. The coroutines are stopped before TrackIsLoading is cleared,
// otherwise a waiting flow would take the cleared flag for a successful reply. Key "AU.Err.-3"
// selects VerError; other keys show Error.
void UI_Online::Fail(const std::string& err) {
  StopAllRoutines();
  flowRunning_ = false;
  TrackIsLoading = false;
  const std::string key = UserService::LastErrorKey;
  Show(VerError, key == "AU.Err.-3");
  Show(Error, key != "AU.Err.-3");
  if (engine::Text* t = Error ? Error->GetComponentInChildren<engine::Text>(true) : nullptr) t->text = err;
  Show(Loading, false);
  RefreshPilot();
  OnFlowFailed.Invoke(key.empty() ? std::string("AU.Err.Server") : key);
}

void UI_Online::OnTopError(std::string err) {
  UserService::OnError.Remove(this, &UI_Online::OnTopError);
  UserService::OnGetTopList.Remove(this, &UI_Online::GetTopList);
  Show(TopListLoading, false);
  Fail(err);
}

// Restores the list without its start button, then lets Fail stop whichever flow was waiting for
// the definition.
void UI_Online::SetupError(std::string err) {
  Log::Warning("Setup Online error = {0}", err);
  UserService::OnError.Remove(this, &UI_Online::SetupError);
  UserService::OnGetOnlineSetup.Remove(this, &UI_Online::GetSetup);
  Show(TopList, true);
  Show(PlayBtn, false);
  Fail(err);
}

void UI_Online::InetError(std::string err) {
  // The key can be tested here because UserService sets LastErrorKey before it raises OnError.
  if (LoadingSoloRace && UserService::LastErrorKey == "AU.Err.400") {
    GetTrack("");  // the player has no run yet: the race goes on without a ghost
    return;
  }
  Log::Warning("Ghost error = {0}", err);
  UserService::OnGetGhost.Remove(this, &UI_Online::GetTrack);
  UserService::OnError.Remove(this, &UI_Online::InetError);
  Show(TopList, true);
  Show(PlayBtn, false);
  Fail(err);
}

void UI_Online::BtnClose() {
  // After arrival GetTopList has already removed these two handlers, so they need removing only
  // while the list is outstanding.
  if (!topArrived_) {
    UserService::OnError.Remove(this, &UI_Online::OnTopError);
    UserService::OnGetTopList.Remove(this, &UI_Online::GetTopList);
  }
  RaceMenuLinks::ToMainMenu.Invoke();
  engine::Destroy(gameObject());
}

// The events are static and outlive the screen, so a handler left behind would be called on a
// destroyed object. Removal by owner also catches the lambda on DestroyOnlineScreen, which has no
// name to remove it by.
void UI_Online::Unsubscribe() {
  UserService::OnError.RemoveOwner(this);
  UserService::OnGetTopList.RemoveOwner(this);
  UserService::OnGetOnlineSetup.RemoveOwner(this);
  UserService::OnGetGhost.RemoveOwner(this);
  RaceMenuLinks::DestroyOnlineScreen.RemoveOwner(this);
}

void UI_Online::OnDestroy() {
  Unsubscribe();
  // A replaced screen destroyed after its successor took Instance stops here, leaving the
  // successor's link and hidden top bar alone.
  if (Instance.get() != this) return;
  Instance = {};
  RaceMenuLinks::BackToOnlineScreen = nullptr;
  RaceMenuLinks::TopBar.Invoke(true);
}

void UI_Online::ResetForTests() {
  Instance = {};
  LastTop.clear();
  // Minus one stands for "no row" in both indexes, as zero is a valid position.
  MeTopIdx = RaceTopIdx = -1;
  OnFlowFailed.Clear();
}

// TopListItems is not registered, because Start rebuilds it from the children.
void UI_Online::describe(engine::Describer<UI_Online>& d) {
  d.field("TopList", &UI_Online::TopList, "leaderboard panel");
  d.field("TopListLoading", &UI_Online::TopListLoading, "spinner until the leaderboard arrives");
  d.field("PlayBtn", &UI_Online::PlayBtn, "start button");
  d.field("Error", &UI_Online::Error, "error panel");
  d.field("VerError", &UI_Online::VerError, "refused client version panel");
  d.field("Loading", &UI_Online::Loading, "spinner while a definition or ghost loads");
  d.field("Challenge_ID", &UI_Online::Challenge_ID, "catalogue race of the online event (39)");
  d.field("StartUI", &UI_Online::StartUI, "briefing template");
  d.field("LoadingPref", &UI_Online::LoadingPref, "loading screen template");
  d.field("WeekNom", &UI_Online::WeekNom, "text: the week number");
  d.field("PrizeImage", &UI_Online::PrizeImage, "image: the prize car");
  d.method("BtnStart", &UI_Online::BtnStart);
  d.method("BtnClose", &UI_Online::BtnClose);
}

/*
 * Runs the end of a drive. Start hands over to Open, which in one pass freezes and mutes the game,
 * fills in the texts, picks the look and the cue, and gives prizes. After that the buttons drive
 * it: Restart, Exit and Garage go through Leave, Replay pays directly, and both ways meet in
 * addMoney, guarded by paid_. An online run adds a chain of events, from the sent track to the top
 * list, whose outcome is written into the OnlineFinish child. OnDestroy starts the clock again and
 * drops the event handlers.
 */
#include "race/results/race_finish.h"

#include <cmath>
#include <cstdio>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/credits.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "race/race_hooks.h"
#include "race/race_links.h"
#include "race/tier_flags.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/graphic.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "race/sound_player.h"

using engine::GameObject;
using engine::Ref;

namespace {


// Pads to at least two digits and cuts nothing off: 7 gives "07", 250 stays "250".
std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

// Compares the run with the ghost and switches two opposite groups of indicators. Win and Loose
// speak of the ghost, LocWin and LocLoose of the player, so Loose belongs to the group shown when
// the player won.
void OnlineFinish::Start() {
  Instance = Ref<OnlineFinish>(this);
  // Without a hook the ghost counts as 0 points: a run of 1 point then wins, and a run of 0 still
  // loses.
  const int ghost = RaceHooks::GhostScore ? RaceHooks::GhostScore() : 0;
  const bool won = Won(RaceEnvironment::RaceScore, ghost);
  for (auto* o : {&LocWin, &Loose, &Up}) Show(*o, won);
  for (auto* o : {&LocLoose, &Win, &Down}) Show(*o, !won);
  if (LocalTime && GhostTime) GhostTime->text = LocalTime->text;
  RaceEnvironment::OpenOnline = true;  // the menu reopens the online screen
}

void OnlineFinish::OnDestroy() {
  // Clears the shared reference only while it still points here, so a newer block that has already
  // taken it over stays registered.
  if (Instance.get() == this) Instance = {};
}

void OnlineFinish::describe(engine::Describer<OnlineFinish>& d) {
  d.field("LocalTime", &OnlineFinish::LocalTime, "text: time of the run");
  d.field("GhostTime", &OnlineFinish::GhostTime, "text: time shown for the ghost");
  d.field("LocWin", &OnlineFinish::LocWin, "shown when the run won");
  d.field("LocLoose", &OnlineFinish::LocLoose, "shown when the run lost");
  d.field("Win", &OnlineFinish::Win, "shown when the ghost won");
  d.field("Loose", &OnlineFinish::Loose, "shown when the ghost lost");
  d.field("Up", &OnlineFinish::Up, "shown when the run won");
  d.field("Down", &OnlineFinish::Down, "shown when the run lost");
  d.field("LoadingPref", &OnlineFinish::LoadingPref, "loading screen template");
  d.field("NewPosition", &OnlineFinish::NewPosition, "text: new leaderboard position or error");
  d.field("PlayBtn", &OnlineFinish::PlayBtn, "shown once the position is known");
}

// Splits seconds into fields by truncating, not rounding. With 61.25: m = 1, s = 1, ms = 250,
// giving "01:01:250", or "01:01:00" without milliseconds. A negative time counts as 0.
std::string RaceFinish::TimeText(float e, bool withMilliseconds) {
  if (e < 0) e = 0;
  const int m = static_cast<int>(e / 60.f);
  const int s = static_cast<int>(e - 60.f * static_cast<float>(m));
  // Single precision as the clock keeps it, read through double so 61.25 gives 250, not 249.
  const double whole = std::floor(static_cast<double>(e));
  // The small addition lifts a product that lands just under a whole number, which the cast would
  // otherwise cut down by one.
  const int ms = static_cast<int>((static_cast<double>(e) - whole) * 1000.0 + 1e-6);
  if (withMilliseconds) return Two(m) + ":" + Two(s) + ":" + Two(ms);
  return Two(m) + ":" + Two(s) + ":00";
}

// Reads WinMoney afresh, so it has to be called again after each change to that value; Open does
// so once for the base credits and once more after a win.
void RaceFinish::RefreshCredits() {
  SetText(CreditsTxt, std::to_string(WinMoney) + " " + GameEnvironment::LocalText("CR") + ".");
}

void RaceFinish::Start() { Open(); }

// The order matters in several places: handlers are added before the track is sent, sources are
// muted before the cue plays, and the look is settled before the prizes are given.
void RaceFinish::Open() {
  GameEnvironment::OnCursorSwitch.Invoke(true);
  RaceMenuLinks::StopRecorder.Invoke();

  const bool race = RaceEnvironment::isRace;
  // Null when no setup is loaded. The online block is then skipped and the title picture is
  // hidden, while the rest of the screen still works.
  const RaceSetup* setup = RaceEnvironment::Setup ? &RaceEnvironment::Setup->Race : nullptr;
  if (race && setup && setup->OnLine) {
    // The record's file name comes from the challenge number, so challenge 7 uses "Race_7" in the
    // data folder, and a later run of that challenge gets the same name.
    const std::string file = (engine::DataFolder() / ("Race_" + std::to_string(setup->Challenge_ID))).string();
    const std::string record = RaceMenuLinks::SaveRecord ? RaceMenuLinks::SaveRecord(file) : std::string();
    // Both handlers are added before SendTrack is called, so an answer that comes back during the
    // call itself is still heard.
    RaceMenuLinks::OnSendTrack.Add(this, &RaceFinish::SendTrackDone);
    RaceMenuLinks::OnError.Add(this, &RaceFinish::OnlineError);
    if (RaceMenuLinks::SendTrack) RaceMenuLinks::SendTrack(RaceEnvironment::RaceScore, record);
  }

  transform().localPosition = {};
  if (engine::RectTransform* r = gameObject()->rectTransform()) r->anchoredPosition = {};
  // Stops the game clock while the results are up. Anything timed on this screen must therefore
  // wait in real time, and OnDestroy has to set the scale back to 1.
  engine::Time::timeScale = 0;
  auto sources = engine::FindObjectsOfType<engine::AudioSource>(true);
  engine::Log::Info("AudoiSources = {0}", static_cast<int>(sources.size()));
  for (engine::AudioSource* a : sources) a->volume = 0;
  if (CarManager* car = CarManager::Instance.get()) car->MuteSound();
  GameGUI* hud = GameGUI::Instance.get();
  if (hud) {
    Show(hud->Top, false);
    Show(hud->ShootCamBtn, false);
  }
  if (RCC* rcc = RCC::Instance.get()) Show(rcc->CarControlUI, false);

  SetText(ScoreTxt, std::to_string(RaceEnvironment::RaceScore) + GameEnvironment::LocalText("pts"));
  WinMoney = RaceEnvironment::RaceCredits;
  RefreshCredits();

  // Without a HUD there is no clock to read, and the time shows as zero.
  const float elapsed = hud ? hud->ElapsetTime : 0.f;
  const bool win = RaceEnvironment::isWin;
  // Milliseconds appear after practice, and after a won race that had no time limit or counted at
  // least one lap. A lost race gets ":00" in their place.
  const bool full = !race || (win && (RaceEnvironment::TimeSeconds <= 0 || RaceEnvironment::Laps > 0));
  SetText(TimeTxt, TimeText(elapsed, full));

  // A win can be shown in two ways. If the template has a LoseImg, the loss panel is reused with
  // the win picture put into it; otherwise the separate win panel is shown. Practice uses the same
  // look as a win.
  auto winLook = [this] {
    if (engine::Image* img = LoseImg.get()) {
      Show(WinObj, false);
      Show(LoseObj, true);
      img->sprite = WinPref;
    } else {
      Show(WinObj, true);
      Show(LoseObj, false);
    }
  };
  if (race) {
    SetText(TitleTxt, GameEnvironment::LocalText(TitleKey));
    if (engine::Image* pic = TitlePic.get()) {
      pic->sprite = setup ? setup->TitlePic : std::string();
      pic->gameObject()->SetActive(!pic->sprite.empty());  // no picture: no blank block
    }
    if (win) {
      winLook();
      const int car = RaceEnvironment::SecretCarId;
      // Hides the note when there is no secret car or it is already owned. This must be read
      // before GiveCar below marks the car as owned, or a car won just now would lose its note.
      if (car == -1 || MyPlayerPrefs::GetInt(PrefKeys::CarOwned(car), 0) != 0) Show(SecretCarTxt, false);
      // A win pays the tier's credits on top of those earned on the run. WinMoney is what addMoney
      // pays later, so the sum has to be in place before a button can be pressed.
      WinMoney = AddCredits(WinMoney, RaceEnvironment::Credits);
      RefreshCredits();
    } else {
      Show(WinObj, false);
      Show(LoseObj, true);
      // Colours the target that was missed: with a target of 1000 points, a score of 900 turns red
      // and 1000 does not. The next line does the same for laps, so both can be red.
      if (RaceEnvironment::RaceScore < RaceEnvironment::Score && ScoreTxt) ScoreTxt->color = Red;
      if (RaceEnvironment::Laps < RaceEnvironment::RaceLaps && TimeTxt) TimeTxt->color = Red;
    }
  } else {
    SetText(TitleTxt, GameEnvironment::LocalText(TitleKeyPractic));
    if (engine::Image* pic = TitlePic.get()) pic->gameObject()->SetActive(false);
    winLook();
    // Practice inside a challenge level drops the milliseconds again, overriding the text set
    // above. The search covers a level whose Instance is not set.
    if (Challenge_Level::Instance || engine::FindObjectOfType<Challenge_Level>()) SetText(TimeTxt, TimeText(elapsed, false));
  }

  SoundPlayer* sound = (race && !win) ? LoseSound.get() : WinSound.get();
  // Comes after the loop that set the sources to volume 0, which would undo a volume set by the
  // cue earlier.
  if (sound) sound->PlayClip(0, 1);

  // Prizes go to a won race, not to practice, although both share the win look. Ids below 0 mean
  // no prize, and GiveWheel relies on this check because it tests just the upper bound itself.
  if (race && win) {
    if (RaceEnvironment::SecretWheelId >= 0) GiveWheel(RaceEnvironment::SecretWheelId);
    if (RaceEnvironment::SecretCarId >= 0) GiveCar(RaceEnvironment::SecretCarId);
  }
}

void RaceFinish::GiveWheel(int id) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || id >= static_cast<int>(gm->WheelsList.size())) return;
  Wheel& w = gm->WheelsList[id];
  // A wheel that is no longer hidden was unlocked before, so winning the tier again neither
  // announces it nor sets the flags anew.
  if (!w.GetHide()) return;
  w.SetHide(false);
  const std::string pic = w.ShopPic;
  // Real time: the game clock is stopped on this screen.
  StartRoutine([](std::string pic) -> engine::Routine {
    // The picture name is passed as a parameter because a coroutine keeps its own copy of its
    // parameters. A lambda capture would live in the temporary lambda object, which is gone by the
    // time the wait ends.
    co_await engine::WaitForSecondsRealtime(2.f);
    RaceMenuLinks::ShowNewWheel.Invoke(pic);
  }(pic));
  MyPlayerPrefs::SetInt("Wheel_ID_" + std::to_string(id) + "_Show_State", 1);
  MyPlayerPrefs::SetInt("MainMenu_Custom_Show_State", 1);
  MyPlayerPrefs::SetInt("Custom_Wheel_Show_State", 1);
  MyPlayerPrefs::Save();
}

// Stores the car as owned and announces it one second later. A car the player already has is
// skipped. If both prizes fall due, the shorter wait here brings the car up before the wheel,
// which waits two seconds.
void RaceFinish::GiveCar(int id) {
  if (MyPlayerPrefs::GetInt(PrefKeys::CarOwned(id), 0) != 0) return;
  CarManager* car = GameEnvironment::GetCarByIdx(id);
  // A car that can't be found gives an empty picture name, but ownership is still stored below.
  const std::string pic = car ? car->CarPic : std::string();
  StartRoutine([](std::string pic) -> engine::Routine {
    co_await engine::WaitForSecondsRealtime(1.f);
    RaceMenuLinks::ShowNewCar.Invoke(pic);
  }(pic));
  // Owned at once and on disk, so closing the game here keeps the prize.
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(id), 1);
  MyPlayerPrefs::SetInt("Car_ID_" + std::to_string(id) + "_Show_State", 1);
  MyPlayerPrefs::SetInt("MainMenu_Show_State", 1);
  MyPlayerPrefs::Save();
}

// The flag is set before anything is paid, so a second button, or Replay followed by Exit, adds
// nothing.
void RaceFinish::addMoney() {
  if (paid_) return;
  paid_ = true;
  if (RaceEnvironment::isRace && RaceEnvironment::isWin) {
    // Completion is kept per challenge and per tier, so winning one tier does not mark another.
    // Without a setup the run counts as Easy.
    const RaceChallengetype type =
        RaceEnvironment::Setup ? RaceEnvironment::Setup->Challenge.Type : RaceChallengetype::Easy;
    MyPlayerPrefs::SetInt(CompletionKey(RaceEnvironment::Challenge_ID, type), 1);
  }
  if (GameManager* gm = GameManager::Instance.get()) {
    // The player's money goes through the GameManager when there is one, and Save_Game follows at
    // once, since the scene may be left right after this.
    gm->Player_Money(AddCredits(gm->Player_Money(), WinMoney));
    gm->Save_Game();
  } else {
    // No player state loaded (a bare track): the store still gets the credits.
    MyPlayerPrefs::SetInt("Player_Money", AddCredits(MyPlayerPrefs::GetInt("Player_Money", 0), WinMoney));
    MyPlayerPrefs::Save();
  }
}

// Shared by the leaving buttons. It silences the listener and pays first, then lets one frame pass
// before asking the HUD to change scene, so the payment is done before this screen can go away.
engine::Routine RaceFinish::Leave(bool restart) {
  engine::AudioListener::volume = 0;
  addMoney();
  co_await engine::NextFrame();
  if (GameGUI* hud = GameGUI::Instance.get()) {
    if (restart)
      hud->ButtonRestart();
    else
      hud->ButtonToMainMenu();
  }
}

void RaceFinish::Restart() { StartRoutine(Leave(true)); }
void RaceFinish::Exit() { StartRoutine(Leave(false)); }

// Leaves as Exit does, then opens the car selection once the menu is there.
void RaceFinish::Garage() {
  Exit();
  engine::Component* host = GameManager::Instance.get();
  if (!host) return;  // no garage to open
  // Runs on the GameManager instead of this component, because the wait has to go on after Exit
  // has left the screen. It asks once a frame, and an unset hook counts as no menu yet. The main
  // menu is opened before the car selection.
  host->StartRoutine([]() -> engine::Routine {
    while (!(RaceMenuLinks::MenuManagerExists && RaceMenuLinks::MenuManagerExists())) co_await engine::NextFrame();
    RaceMenuLinks::ToMainMenu.Invoke();
    RaceMenuLinks::ToCarSelectionMenu.Invoke();
  }());
}

// Pays directly without Leave, since no HUD button is involved; paid_ keeps a later Restart or
// Exit from paying again.
void RaceFinish::Replay() {
  addMoney();
  if (RaceMenuLinks::GoReplay) RaceMenuLinks::GoReplay();
}

// Second step of the online chain. It takes itself off the event so a further send is not handled
// again, and listens for the list before asking for it. The error handler stays on for the
// request.
void RaceFinish::SendTrackDone() {
  RaceMenuLinks::OnSendTrack.Remove(this, &RaceFinish::SendTrackDone);
  RaceMenuLinks::OnGetTopList.Add(this, &RaceFinish::TopListDone);
  StartRoutine(RequestTopList());
}

engine::Routine RaceFinish::RequestTopList() {
  // Real time again, since the game clock stands still here.
  co_await engine::WaitForSecondsRealtime(2.f);
  if (RaceMenuLinks::GetTopList) RaceMenuLinks::GetTopList();
}

// Last step of the chain. It looks for the player's own entry, passes the list on, shows the
// position and stops listening.
void RaceFinish::TopListDone(std::vector<TopEntry> top) {
  int me = -1;
  for (size_t i = 0; i < top.size(); ++i)
    if (top[i].I_am) {
      me = static_cast<int>(i);
      break;
    }
  // The list is handed on even when the player is not in it; me is then -1. It is an index into
  // the list, while the number shown below comes from the entry's own position field.
  if (RaceMenuLinks::StoreTopList) RaceMenuLinks::StoreTopList(top, me);
  if (me >= 0)
    if (OnlineFinish* online = GetComponentInChildren<OnlineFinish>(true)) {
      SetText(online->NewPosition, GameEnvironment::LocalText("#Position") + " " + std::to_string(top[me].position));
      Show(online->PlayBtn, true);
    }
  RaceMenuLinks::OnGetTopList.Remove(this, &RaceFinish::TopListDone);
  RaceMenuLinks::OnError.Remove(this, &RaceFinish::OnlineError);
}

// Puts the message where the position would have appeared and leaves PlayBtn as it is. It reacts
// to the first error and then takes itself off the event.
void RaceFinish::OnlineError(std::string message) {
  if (OnlineFinish* online = GetComponentInChildren<OnlineFinish>(true)) SetText(online->NewPosition, message);
  RaceMenuLinks::OnError.Remove(this, &RaceFinish::OnlineError);
}

// Undoes the global changes of Open and Leave, which outlive the scene: without this the next one
// would start with a stopped clock and a silent listener. A SoundVolume of 1 gives a listener
// volume of 0.5.
void RaceFinish::OnDestroy() {
  engine::Time::timeScale = 1;
  engine::AudioListener::volume = GameEnvironment::SoundVolume * 0.5f;
  if (GameManager* gm = GameManager::Instance.get())
    if (engine::AudioListener* al = gm->AL.get())
      for (engine::AudioSource* a : al->gameObject()->GetComponents<engine::AudioSource>()) a->volume = 1;
  // The events hold a pointer to this object. An answer that arrives after the screen has closed
  // would otherwise call into a destroyed component.
  RaceMenuLinks::OnSendTrack.RemoveOwner(this);
  RaceMenuLinks::OnError.RemoveOwner(this);
  RaceMenuLinks::OnGetTopList.RemoveOwner(this);
}

// Lists what is known by name from outside. paid_ is left out, so it starts as false on each new
// screen.
void RaceFinish::describe(engine::Describer<RaceFinish>& d) {
  d.field("TitleTxt", &RaceFinish::TitleTxt, "text: title");
  d.field("TitleKey", &RaceFinish::TitleKey, "title key after a race");
  d.field("TitleKeyPractic", &RaceFinish::TitleKeyPractic, "title key after free practice");
  d.field("ScoreTitleTxt", &RaceFinish::ScoreTitleTxt, "text: score caption");
  d.field("TimeTitleTxt", &RaceFinish::TimeTitleTxt, "text: time caption");
  d.field("ScoreTxt", &RaceFinish::ScoreTxt, "text: score of the run");
  d.field("CreditsTxt", &RaceFinish::CreditsTxt, "text: credits paid");
  d.field("TimeTxt", &RaceFinish::TimeTxt, "text: time of the run");
  d.field("WinObj", &RaceFinish::WinObj, "win panel");
  d.field("LoseObj", &RaceFinish::LoseObj, "loss panel");
  d.field("LoseImg", &RaceFinish::LoseImg, "image of the loss panel");
  d.field("WinPref", &RaceFinish::WinPref, "win picture name");
  d.field("SecretCarTxt", &RaceFinish::SecretCarTxt, "note of a won secret car");
  d.field("TitlePic", &RaceFinish::TitlePic, "image: the race's picture");
  d.field("WinSound", &RaceFinish::WinSound, "sound player of a win");
  d.field("LoseSound", &RaceFinish::LoseSound, "sound player of a loss");
  d.field("Red", &RaceFinish::Red, "colour of a missed target");
  d.field("WinMoney", &RaceFinish::WinMoney, "credits paid");
  d.method("Restart", &RaceFinish::Restart);
  d.method("Exit", &RaceFinish::Exit);
  d.method("Garage", &RaceFinish::Garage);
  d.method("Replay", &RaceFinish::Replay);
}

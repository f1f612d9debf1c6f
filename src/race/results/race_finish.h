// The results screen that closes every drive: it freezes the game, shows score, credits and
// time, takes the won or lost look, hands out the prize car or wheel of a won tier at once, and
// in an online race submits the run and shows the new leaderboard position. Every leaving button
// pays the run exactly once (credits, and the tier's flag on a win) before it restarts, goes to
// the menus or starts the replay.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class Image;
}  // namespace engine

class SoundPlayer;
struct TopEntry;

// The online block of the online results template: the run against the ghost raced (won only
// when strictly above it), and the new leaderboard position once the run is submitted.
class OnlineFinish : public engine::Component {
 public:
  static inline engine::Ref<OnlineFinish> Instance;
  engine::Ref<engine::Text> LocalTime, GhostTime;
  engine::Ref<engine::Text> NewPosition;     // the player's new position, or the error message
  engine::Ref<engine::GameObject> LocWin, LocLoose, Win, Loose, Up, Down;  // indicators
  engine::Ref<engine::GameObject> LoadingPref;
  engine::Ref<engine::GameObject> PlayBtn;   // shown once the position is known

  // The run beat the ghost: strictly more points (a tie loses).
  static bool Won(int runScore, int ghostScore) { return runScore > ghostScore; }

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<OnlineFinish>& d);
};

class RaceFinish : public engine::Component {
 public:
  engine::Ref<engine::Text> TitleTxt;
  std::string TitleKey = "Track.ChallengeOver";        // title after a race (localisation key)
  std::string TitleKeyPractic = "Track.PracticeMode";  // title after free practice
  engine::Ref<engine::Text> ScoreTitleTxt, TimeTitleTxt;  // captions (template content)
  engine::Ref<engine::Text> ScoreTxt, CreditsTxt, TimeTxt;
  engine::Ref<engine::GameObject> WinObj, LoseObj;
  engine::Ref<engine::Image> LoseImg;  // shows WinPref when the loss panel serves a win
  std::string WinPref;                 // win picture name
  engine::Ref<engine::GameObject> SecretCarTxt;  // note that a secret car was won
  engine::Ref<engine::Image> TitlePic;
  engine::Ref<SoundPlayer> WinSound, LoseSound;
  engine::Color Red{1.f, 0.2f, 0.2f, 1};  // a missed target
  int WinMoney = 0;  // credits this screen pays

  // Whether the run has been paid (by any leaving button).
  bool paid() const { return paid_; }
  // "mm:ss:mmm" (all three fields) or "mm:ss:00" of `elapsed` s.
  static std::string TimeText(float elapsed, bool withMilliseconds);

  void Restart();
  void Exit();
  void Garage();
  void Replay();
  // Pays the run once: the tier's flag on a win, the credits, then the save.
  void addMoney();

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<RaceFinish>& d);

 private:
  void Open();
  void GiveWheel(int id);
  void GiveCar(int id);
  void SendTrackDone();
  void TopListDone(std::vector<TopEntry> top);
  void OnlineError(std::string message);
  void RefreshCredits();
  engine::Routine Leave(bool restart);
  engine::Routine RequestTopList();
  bool paid_ = false;
};

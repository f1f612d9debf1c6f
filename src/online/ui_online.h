// The weekly event's screen (opened from the garage's event card): week number, prize picture,
// the six leaderboard lines, the start button, error panels, and the two flows it runs step by
// step: racing a listed player's ghost (definition, ghost, briefing) and watching a listed
// player's run (definition, ghost, the event's track with the replay controls).
#pragma once

#include <string>
#include <vector>

#include "online/online_rules.h"
#include "online/user_service_records.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class Image;
}  // namespace engine

// One leaderboard line with its "view" and "race" buttons.
class UI_Online_Line : public engine::Component {
 public:
  int UserId = 0;  // 0: the line shows no row
  engine::Ref<engine::Text> Nom, Name, Score;  // position, pilot name, score
  engine::Ref<engine::GameObject> Me;          // marks the player's own line
  engine::Ref<engine::GameObject> View, Race;  // buttons
  // 0 Apple device, 1 Android, 2 code 1000, 3 Nintendo Switch.
  std::vector<engine::Ref<engine::GameObject>> Platform;

  void Apply(const online::LineFill& fill);
  void ViewReplay();
  void StartRace();

  void Start() override;
  static void describe(engine::Describer<UI_Online_Line>& d);
};

class UI_Online : public engine::Component {
 public:
  static inline engine::Ref<UI_Online> Instance;
  // The last leaderboard received (here or by the results screen).
  static inline std::vector<online::TopListItem> LastTop;
  static inline int MeTopIdx = -1;    // index in LastTop of the player's own row
  static inline int RaceTopIdx = -1;  // index in LastTop of the player whose ghost is raced
  // Raised when a flow gives up (the error key the client reported), for scripts and checks.
  static inline engine::Event<std::string> OnFlowFailed;

  engine::Ref<engine::GameObject> TopList, TopListLoading, PlayBtn, Error, VerError, Loading;
  int Challenge_ID = 39;  // catalogue entry standing for the online event
  engine::Ref<engine::GameObject> StartUI;      // briefing template
  engine::Ref<engine::GameObject> LoadingPref;  // loading screen template
  std::vector<engine::Ref<UI_Online_Line>> TopListItems;  // found among the children at start
  engine::Ref<engine::Text> WeekNom;
  engine::Ref<engine::Image> PrizeImage;
  bool TrackIsLoading = false;
  bool LoadingSoloRace = false;

  void GetTopList(std::vector<online::TopListItem> Top);
  void GetCurrentBonus();
  void BtnStart();
  void StartRace(int GhostId);
  void StartView(int userId);
  void GetTrack(std::string base64);
  void InetError(std::string err);
  void GetSetup();
  void SetupError(std::string err);
  void OnTopError(std::string err);
  // Grants the prize car `id` won in an earlier week (nothing when it is owned or unknown).
  void ShowCar(int id);
  void BtnClose();

  // The flow is waiting on the service (tests and the headless commands).
  bool busy() const { return TrackIsLoading || flowRunning_; }
  bool topListShown() const { return topArrived_; }

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UI_Online>& d);

  // Every process-wide value back to its start (tests).
  static void ResetForTests();

 private:
  engine::Routine StartEvent(int GhostID);
  engine::Routine View(int userId);
  void Fail(const std::string& err);
  void Unsubscribe();
  bool topArrived_ = false;
  bool flowRunning_ = false;
  engine::Subscription topErr_, top_, setup_, setupErr_, ghost_, ghostErr_;
};

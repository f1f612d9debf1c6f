// What the race menus and the results screen ask of the layers above them: the garage's menu
// navigation, the pilot panel's top bar, the online client and its event screen, the recorder
// and the new-item pop-ups. Each layer fills in its part while it exists (subscribes to the
// events, sets the functions); an empty hook means that component is absent and the step is
// skipped. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "environment/race_records.h"
#include "platform/core/event.h"

// One leaderboard row as the results screen reads it.
struct TopEntry {
  int UserId = 0;
  int score = 0;
  int position = 0;
  std::string name;
  bool I_am = false;  // the requesting player's row
};

struct RaceMenuLinks {
  // --- garage menus ---------------------------------------------------------------------
  static inline engine::Event<> ToMainMenu;          // the garage's main page
  static inline engine::Event<> ToCarSelectionMenu;  // the car browser
  // The garage's menu manager exists (the menus can take calls). Null: there are no menus.
  static inline std::function<bool()> MenuManagerExists;

  // --- pilot panel ------------------------------------------------------------------------
  static inline engine::Event<bool> TopBar;  // true: Show(), false: Hide()

  // --- online event screen -------------------------------------------------------------------
  // When the screen exists: hides the top bar, shows its leaderboard page and hides the garage's
  // main page, then returns true. Null or false: there is no online screen.
  static inline std::function<bool()> BackToOnlineScreen;
  static inline engine::Event<> DestroyOnlineScreen;
  // The last leaderboard and the player's row in it, kept by the online screen.
  static inline std::function<void(const std::vector<TopEntry>&, int meIdx)> StoreTopList;

  // --- online client ------------------------------------------------------------------------
  // The fetched definition of the current online event; null or returning null: none.
  static inline std::function<const RaceSetup*()> CurrentOnlineSetup;
  // Submits a finished run with its record (Base64); answers with OnSendTrack or OnError.
  static inline std::function<void(int score, const std::string& record)> SendTrack;
  // Asks for the leaderboard; answers with OnGetTopList or OnError.
  static inline std::function<void()> GetTopList;
  static inline engine::Event<> OnSendTrack;
  static inline engine::Event<std::string> OnError;  // localised message
  static inline engine::Event<std::vector<TopEntry>> OnGetTopList;

  // --- recorder -----------------------------------------------------------------------------
  static inline engine::Event<> DestroyRecorder;  // the briefing is left: the recorder goes
  // Stops the recording (when enabled and recording) and the ghost playback.
  static inline engine::Event<> StopRecorder;
  // Writes the run's record to `path` (in the persistent data folder) and returns it as Base64;
  // null: no recorder ("" is sent).
  static inline std::function<std::string(const std::string& path)> SaveRecord;
  static inline std::function<void()> GoReplay;  // the replay of the run just finished

  // --- new-item pop-ups ------------------------------------------------------------------------
  static inline engine::Event<std::string> ShowNewCar;    // car picture name
  static inline engine::Event<std::string> ShowNewWheel;  // wheel shop picture name

  // Every hook emptied (tests).
  static void ResetForTests();
};

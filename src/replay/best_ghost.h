// The player's best run on each race and tier, kept as a ghost record of its own beside the
// race's last record ("Race_<id>_<tier>_Best" in the data folder), and raced against on the next
// attempt when the player turns the ghost on in the briefing. Online races have their own ghosts
// and leave these alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "environment/race_records.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Toggle;
class Text;
}  // namespace engine

class RaceRecorder;

struct BestGhost {
  // Preference key: 1 while the player races against the best ghost.
  static constexpr const char* kWantedKey = "Ghost_Best_State";

  static std::string FileName(int raceId, RaceChallengetype tier);
  static std::filesystem::path Path(int raceId, RaceChallengetype tier);
  // The score of the stored best run, or none (no file, or one that is no record).
  static std::optional<int> StoredScore(int raceId, RaceChallengetype tier);
  static bool Wanted();
  static void SetWanted(bool on);
  // The race being driven is a catalogue race with a tier (not online, not free practice).
  static bool OfflineRace(int& raceId, RaceChallengetype& tier);
  // At a race start: loads the best run into `r` when the player wants it and `r` holds no
  // other ghost. True when a ghost was loaded.
  static bool LoadForRace(RaceRecorder& r);
  // At a race end: keeps the run `r` recorded when it beats the stored best. True when kept.
  static bool OfferRun(RaceRecorder& r);
};

// The briefing's ghost switch: shows whether a best run exists for the chosen tier and lets the
// player race against it.
class GhostToggle : public engine::Component {
 public:
  engine::Ref<engine::Toggle> Switch;  // on: race the best ghost
  engine::Ref<engine::Text> Info;      // the best run's score, or that there is none yet

  void Changed(bool on);
  void Refresh();

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<GhostToggle>& d);

 private:
  int shownRace_ = -1, shownStage_ = -1;
};

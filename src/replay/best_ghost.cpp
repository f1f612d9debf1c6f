/*
 * Decides whether a stored best run is raced against and whether a finished run replaces it, and
 * runs the switch with which the player chooses. LoadForRace and OfferRun both go through
 * OfflineRace, which yields the race id and tier that name the file, so what one attempt stores
 * the next one finds. The recorder makes and takes the record bytes; they are decoded here just
 * for the score. GhostToggle saves the preference that LoadForRace reads at a race start.
 */
#include "replay/best_ghost.h"

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/race_environment.h"
#include "events/challenge_setup.h"
#include "events/race_list.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/ui/graphic.h"
#include "platform/ui/toggle.h"
#include "replay/race_recorder.h"

using engine::Log;

std::string BestGhost::FileName(int raceId, RaceChallengetype tier) {
  return "Race_" + std::to_string(raceId) + "_" + TierName(tier) + "_Best";
}

std::filesystem::path BestGhost::Path(int raceId, RaceChallengetype tier) {
  return engine::DataFolder() / FileName(raceId, tier);
}

std::optional<int> BestGhost::StoredScore(int raceId, RaceChallengetype tier) {
  std::string bytes, error;
  if (!engine::ReadWholeFile(Path(raceId, tier), &bytes, &error)) return std::nullopt;
  ghostrec::Record r;
  if (!ghostrec::Decode(bytes, r, error)) return std::nullopt;
  return r.score;
}

bool BestGhost::Wanted() { return MyPlayerPrefs::GetInt(kWantedKey, 0) == 1; }

void BestGhost::SetWanted(bool on) {
  MyPlayerPrefs::SetInt(kWantedKey, on ? 1 : 0);
  MyPlayerPrefs::Save();
}

bool BestGhost::OfflineRace(int& raceId, RaceChallengetype& tier) {
  // The two references are set only on true, so callers test the result before using them.
  if (!RaceEnvironment::isRace || !RaceEnvironment::Setup || RaceEnvironment::Setup->Race.OnLine) return false;
  raceId = RaceEnvironment::Challenge_ID;
  tier = RaceEnvironment::Setup->Challenge.Type;
  return true;
}

bool BestGhost::LoadForRace(RaceRecorder& r) {
  int race;
  RaceChallengetype tier;
  if (!Wanted() || r.HasRec() || !OfflineRace(race, tier)) return false;
  std::string bytes, error;
  if (!engine::ReadWholeFile(Path(race, tier), &bytes, &error)) {
    // A failed read without error text ends quietly, one with text is logged; both leave `r`
    // untouched.
    if (!error.empty()) Log::Error("Best ghost {0} unreadable: {1}", FileName(race, tier), error);
    return false;
  }
  return r.LoadRecordBytes(bytes);
}

bool BestGhost::OfferRun(RaceRecorder& r) {
  int race;
  RaceChallengetype tier;
  if (!r.Enabled || !OfflineRace(race, tier) || !r.RecList || r.RecList->size() < 2) return false;
  if (RaceEnvironment::RaceScore <= 0) return false;
  const std::optional<int> best = StoredScore(race, tier);
  // A tie keeps the older run: with 500 stored, 500 is turned down and 501 is written. A stored
  // file that does not decode yields no score, so the new run replaces it.
  if (best && *best >= RaceEnvironment::RaceScore) return false;
  std::string error;
  // RecordBytes writes the same RaceScore that was just compared, so the file's score matches this
  // test.
  if (!engine::WriteWholeFileAtomic(Path(race, tier), r.RecordBytes(*r.RecList), &error)) {
    Log::Error("Best ghost {0} not saved: {1}", FileName(race, tier), error);
    return false;
  }
  Log::Info("Best ghost {0}: {1} pts", FileName(race, tier), RaceEnvironment::RaceScore);
  return true;
}

// --- GhostToggle ------------------------------------------------------------------------------------

void GhostToggle::Start() {
  if (engine::Toggle* t = Switch.get()) {
    // Set without notifying and before the listener is added, so showing the saved choice does not
    // save it again.
    t->SetIsOnWithoutNotify(BestGhost::Wanted());
    t->onValueChanged.AddListener(this, [this] {
      if (engine::Toggle* s = Switch.get()) Changed(s->isOn());
    });
  }
  Refresh();
}

void GhostToggle::Changed(bool on) { BestGhost::SetWanted(on); }

void GhostToggle::Update() {
  ChallengeSetup* b = ChallengeSetup::Instance.get();
  if (!b) return;
  // Refresh reads and decodes a file, so it waits for a change of race or stage. While the
  // briefing is unfilled it leaves the shown values alone, and this test calls it again next
  // frame.
  if (b->Challenge_ID != shownRace_ || b->CurrentStage != shownStage_) Refresh();
}

void GhostToggle::Refresh() {
  ChallengeSetup* b = ChallengeSetup::Instance.get();
  if (!b) return;
  // The online event races other players' ghosts, chosen on its own screen.
  const RaceSetup* entry = GameEnvironment::GetRaceByIdx(b->Challenge_ID);
  // The race list is asked first because the briefing's own Race counts only once it is filled.
  if ((entry && entry->OnLine) || (b->filled() && b->Race.OnLine)) {
    gameObject()->SetActive(false);
    return;
  }
  if (!b->filled()) return;  // the briefing fills itself in its first frame
  shownRace_ = b->Challenge_ID;
  shownStage_ = b->CurrentStage;
  const std::optional<int> best = BestGhost::StoredScore(b->Race.Challenge_ID, b->Challenge.Type);
  if (engine::Toggle* t = Switch.get()) t->SetInteractable(best.has_value());
  if (engine::Text* info = Info.get())
    info->text = best ? engine::Format(GameEnvironment::LocalText("Ghost.Best"), *best) : GameEnvironment::LocalText("Ghost.None");
}

void GhostToggle::describe(engine::Describer<GhostToggle>& d) {
  d.field("Switch", &GhostToggle::Switch, "toggle: race the best ghost");
  d.field("Info", &GhostToggle::Info, "text: the best run's score, or that there is none");
  d.method("Refresh", &GhostToggle::Refresh);
}

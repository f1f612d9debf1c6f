/*
 * Runs the weekly event from the command line, either racing on autopilot and submitting the run
 * or watching a listed one. Both commands load the saved token, make sure a client exists, open
 * the event screen and step the engine until a condition holds or a time budget is spent. Answers
 * arrive through event listeners that write into locals, so the listeners must go before the
 * function returns. The caller gets an exit code and JSON text, or the race command's own text
 * when the race itself fails.
 */
#include "online/online_command.h"

#include <nlohmann/json.hpp>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "events/autoplay_race.h"
#include "events/challenge_setup.h"
#include "online/online_watch.h"
#include "online/ui_online.h"
#include "online/user_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"
#include "race/race_links.h"
#include "race/results/race_finish.h"
#include "replay/race_recorder.h"

using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;  // s per headless frame

// Steps the engine until `done` holds, for at most `seconds` of frame time, so 0.5 s is about 30
// frames whatever the clock says. A quit request ends the wait with false. The condition is tested
// once more after the last frame, so a result that arrives in it still counts.
template <class F>
bool RunUntil(F done, double seconds) {
  for (int i = 0, n = static_cast<int>(seconds / kFrame); i < n; ++i) {
    if (done()) return true;
    if (engine::Engine::quitRequested()) return false;
    engine::Engine::Frame(kFrame);
  }
  return done();
}

// Looks for a running client first so that no second one is made, then tries the template. The
// bare component is the last resort when the template gives none.
UserService* Client() {
  if (UserService* s = UserService::Instance()) return s;
  if (engine::GameObject* pref = engine::Resources::Load("Online/UserService"))
    if (engine::GameObject* go = engine::Instantiate(pref))
      if (auto* s = go->GetComponent<UserService>()) return s;
  engine::Log::Error("The template Online/UserService is missing; the online client has no addresses");
  return engine::GameObject::Create("UserService")->AddComponent<UserService>();
}

// The event screen as the garage's card opens it; a bare screen when content lacks it.
UI_Online* OpenScreen() {
  UI_Online* screen = nullptr;
  if (engine::GameObject* pref = engine::Resources::Load("Online/OnlineScreen"))
    if (engine::GameObject* go = engine::Instantiate(pref)) screen = go->GetComponent<UI_Online>();
  if (!screen) screen = engine::GameObject::Create("OnlineScreen")->AddComponent<UI_Online>();
  if (!screen->StartUI) screen->StartUI = engine::Ref<engine::GameObject>(engine::Resources::Load("Events/ChallengeSetup"));
  return screen;
}

// Returns the text quoted and escaped as a JSON string. Invalid UTF-8 is replaced, where the
// default handling would throw on a badly encoded pilot name.
std::string Text(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// Start-up shared by both commands: the saved session and the client.
bool Session(std::string& error) {
  MyPlayerPrefs::Init();
  UserService::Token = MyPlayerPrefs::GetString(PrefKeys::Token, "");
  if (UserService::Token.empty()) {
    error = "AU.Err.-2";  // nobody logged in on this device: as an unknown session
    return false;
  }
  Client();
  return true;
}

// Fails the command on the first error the screen reports.
struct Failure {
  std::string key;
  // The listener captures `this`, so the object must stay where it was built and the destructor
  // has to unsubscribe.
  engine::Subscription sub = UI_Online::OnFlowFailed.Add([this](std::string k) {
    if (key.empty()) key = k;
  });
  ~Failure() { UI_Online::OnFlowFailed.Remove(sub); }
};

// Without a recording this is the bare word null, which callers paste unquoted into their line.
// The user id is the one asked for, not read from the recorder.
std::string GhostJson(int userId) {
  RaceRecorder* r = RaceRecorder::instance.get();
  if (!r || !r->HasRec()) return "null";
  return "{\"userId\": " + std::to_string(userId) + ", \"name\": " + Text(r->Name) + ", \"car\": " +
         std::to_string(r->CarId) + ", \"samples\": " + std::to_string(r->SampleCount()) + ", \"score\": " +
         std::to_string(r->Scores) + "}";
}

}  // namespace

int RunOnlineAutoplay(const std::string& tier, const std::string& ghost, std::string& out) {
  std::string error;
  auto line = [&](const std::string& ghostJson, int score, int paid, bool won, bool submitted, int position,
                  const std::string& err) {
    out = "{\"mode\": \"online\", \"event\": " + Text(UserService::track) + ", \"tier\": " + Text(tier) +
          ", \"score\": " + std::to_string(score) + ", \"credits_paid\": " + std::to_string(paid) +
          ", \"won\": " + (won ? "true" : "false") + ", \"ghost\": " + ghostJson +
          ", \"submitted\": " + (submitted ? "true" : "false") +
          ", \"position\": " + (position > 0 ? std::to_string(position) : std::string("null")) +
          ", \"error\": " + (err.empty() ? std::string("null") : Text(err)) + "}";
  };
  if (!Session(error)) {
    line("null", 0, 0, false, false, 0, error);
    return kOnlineError;
  }
  Failure failure;
  bool submitted = false;
  int position = 0;
  std::string submitError;
  auto sent = RaceMenuLinks::OnSendTrack.Add([&] { submitted = true; });
  // The player's own row gives the position; a list without that row leaves it as it was, and 0 is
  // printed as null.
  auto ranked = RaceMenuLinks::OnGetTopList.Add([&](std::vector<TopEntry> top) {
    for (const TopEntry& e : top)
      if (e.I_am) position = e.position;
  });
  // Only the submission's errors: the ghost's "AU.Err.400" before a first run is no failure (the
  // race goes on without a ghost), so the listener starts with the race, not with the screen.
  engine::Subscription refused;
  auto listenForRefusal = [&] {
    refused = RaceMenuLinks::OnError.Add([&](std::string) {
      if (submitError.empty()) submitError = UserService::LastErrorKey.empty() ? "AU.Err.Server" : UserService::LastErrorKey;
    });
  };
  std::string ghostJson = "null";
  int ghostUser = 0, ghostScore = 0;
  const int challenge = 39;
  // Returns an error text, or an empty string. A flow failure also returns empty, because its key
  // is already in `failure` and is checked after the race call, where it outranks the race's own
  // result.
  auto openBriefing = [&]() -> std::string {
    UI_Online* screen = OpenScreen();
    engine::Ref<UI_Online> held(screen);
    if (!RunUntil([&] { return !failure.key.empty() || (held && held->topListShown() && !held->busy()); }, 15))
      return "the leaderboard did not arrive";
    if (!failure.key.empty()) return "";
    // Let the prize request the list starts finish before the race asks for the definition.
    RunUntil([] { return false; }, 0.5);
    if (ghost == "none") {
      ghostUser = 0;
    } else if (ghost == "above" || ghost.empty()) {
      // Only six lines are filled, so when the player's own row does not fit in them, the user on
      // the last filled line is raced.
      online::TopFill fill = online::FillTopList(UI_Online::LastTop, 6, GameEnvironment::GetPlatform());
      ghostUser = online::StartGhostUser(fill);
    } else {
      ghostUser = std::stoi(ghost);
    }
    held->StartRace(ghostUser);
    // The briefing counts as open only when the setup screen exists and is filled and the event
    // screen is no longer busy.
    const bool open = RunUntil([&] {
      return !failure.key.empty() || (ChallengeSetup::Instance && ChallengeSetup::Instance->filled() && !held->busy());
    }, 30);
    if (!failure.key.empty()) return "";
    if (!open) return "the online event's briefing did not open";
    ghostJson = GhostJson(ghostUser);
    // Kept for the win check after the race; without a recording it stays 0.
    if (RaceRecorder* r = RaceRecorder::instance.get(); r && r->HasRec()) ghostScore = r->Scores;
    listenForRefusal();
    return "";
  };
  // Waits up to 20 s of frames for the ranking; a refusal or a listed position ends it early.
  auto atResults = [&] {
    RunUntil([&] { return !submitError.empty() || position > 0; }, 20);
  };
  std::string result;
  const int code = RunAutoplayRace(challenge, tier.empty() ? "Easy" : tier, result, atResults, openBriefing);
  RaceMenuLinks::OnSendTrack.Remove(sent);
  RaceMenuLinks::OnGetTopList.Remove(ranked);
  RaceMenuLinks::OnError.Remove(refused);
  if (!failure.key.empty()) {
    line(ghostJson, 0, 0, false, false, 0, failure.key);
    return kOnlineError;
  }
  if (code != kAutoplayRaceDone) {
    out = result;
    return code == kAutoplayRaceBadArgs ? kOnlineBadArgs : kOnlineFailed;
  }
  // Parsing without exceptions gives a discarded value for malformed text. That is no object, so
  // score and pay fall back to 0.
  json r = json::parse(result, nullptr, false);
  const int score = r.is_object() ? r.value("score", 0) : 0;
  const int paid = r.is_object() ? r.value("credits_paid", 0) : 0;
  // Neither a sent run nor a refusal was seen, which is reported as a timeout.
  if (!submitted && submitError.empty()) submitError = "AU.Err.Timeout";
  line(ghostJson, score, paid, OnlineFinish::Won(score, ghostScore), submitted, position,
       position > 0 ? std::string() : submitError);
  // Success means the player's row was seen in a received list; having sent the run is not enough.
  return position > 0 ? kOnlineOk : kOnlineError;
}

int RunOnlineWatch(int userId, std::string& out) {
  std::string error;
  auto line = [&](const std::string& ghostJson, int played, bool ended, const std::string& err) {
    out = "{\"mode\": \"watch\", \"event\": " + Text(UserService::track) + ", \"ghost\": " + ghostJson +
          ", \"playedSamples\": " + std::to_string(played) + ", \"ended\": " + (ended ? "true" : "false") +
          ", \"error\": " + (err.empty() ? std::string("null") : Text(err)) + "}";
  };
  if (!Session(error)) {
    line("null", 0, false, error);
    return kOnlineError;
  }
  StartHeadlessGame();
  Failure failure;
  engine::Ref<UI_Online> screen(OpenScreen());
  // The wait also ends with true on a reported failure, so the key has to be tested again
  // afterwards.
  if (!RunUntil([&] { return !failure.key.empty() || (screen && screen->topListShown() && !screen->busy()); }, 15) ||
      !failure.key.empty()) {
    line("null", 0, false, failure.key.empty() ? "AU.Err.Timeout" : failure.key);
    return kOnlineError;
  }
  RunUntil([] { return false; }, 0.5);
  screen->StartView(userId);
  std::string ghostJson = "null";
  const bool started = RunUntil([&] { return !failure.key.empty() || OnlineWatch::Instance; }, 30);
  if (!failure.key.empty() || !started) {
    line("null", 0, false, failure.key.empty() ? "AU.Err.Timeout" : failure.key);
    return kOnlineError;
  }
  ghostJson = GhostJson(userId);
  RaceRecorder* rec = RaceRecorder::instance.get();
  // The budget grows with the recording: 1000 samples give 60 + 110 = 170 s, and no recorder gives
  // 60 s.
  const double limit = 60.0 + (rec ? rec->SampleCount() * 0.11 : 0.0);
  // Frames run while this is held, so it is tested before each use; a watch that has gone ends the
  // wait and counts as not ended.
  engine::Ref<OnlineWatch> watch = OnlineWatch::Instance;
  RunUntil([&] { return !watch || watch->ended; }, limit);
  const bool ended = watch && watch->ended;
  const int played = watch ? watch->playedSamples : 0;
  line(ghostJson, played, ended, ended ? "" : "the run did not play to its end");
  return ended ? kOnlineOk : kOnlineFailed;
}

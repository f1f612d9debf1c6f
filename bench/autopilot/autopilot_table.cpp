// What the drift autopilot scores through the game's own paths (free practice and the career's
// catalogue races, exactly as `countersteer --headless --autoplay` runs them), against its
// targets:
//   - car 0 on every track, 90 s of free practice: >= 1000 points, >= 25 s drifting (the free
//     practice report's drift seconds) and at most one collision penalty;
//   - every car of the catalogue on track_1: >= 600 points;
//   - every career race's Easy tier won with the first car of the catalogue that meets the
//     race's restrictions (the online event's race has no definition offline and is skipped);
//   - the same run twice gives the same score.
// Each run is a child process with a fresh save folder, so one run cannot leak into the next.
// Prints the table; exits 1 when a target is missed.
//
//   bench_autopilot [--tracks 1,2,..] [--cars 0,1,..] [--races 1,2,..] [--seconds S] [--tandem]
//                   [--only free|cars|races] [--free-car N] [--hits] [--corners] [--trace FROM,TO]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_records.h"
#include "events/autoplay_race.h"
#include "events/challenge_setup.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics.h"
#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "race/autoplay.h"
#include "race/drift_score.h"

using namespace engine;

namespace {

constexpr int kCarCount = 15;
constexpr int kOnlineRace = 39;
constexpr int kCareerRaces = 40;

struct Outcome {
  bool ok = false;
  int score = 0;
  double driftSeconds = 0;
  int penalties = 0;
  int laps = 0;
  bool won = false;
  int target = 0;
  int car = -1;
  std::string note;
};

// Runs `body` in a child process with a fresh engine and save folder; the child writes its
// outcome as one line of numbers on a pipe.
Outcome InChild(const std::function<Outcome()>& body) {
  int fd[2];
  if (pipe(fd) != 0) return {};
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    char tmpl[] = "/tmp/countersteer-bench-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("XDG_CONFIG_HOME", (std::string(dir) + "/config").c_str(), 1);
    SetDataFolderOverride(dir);
    Log::SetEcho(false);
    RegisterAllTypes();
    HeadlessBackend headless;
    Engine::SetBackend(&headless);
    Outcome o = body();
    Engine::ResetWorld();
    Engine::SetBackend(nullptr);
    std::filesystem::remove_all(dir);
    std::ostringstream line;
    line << o.ok << ' ' << o.score << ' ' << o.driftSeconds << ' ' << o.penalties << ' ' << o.laps << ' ' << o.won
         << ' ' << o.target << ' ' << o.car << ' ' << o.note << '\n';
    std::string s = line.str();
    ssize_t written = write(fd[1], s.data(), s.size());
    (void)written;
    close(fd[1]);
    _exit(0);
  }
  close(fd[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o;
  std::istringstream in(text);
  in >> o.ok >> o.score >> o.driftSeconds >> o.penalties >> o.laps >> o.won >> o.target >> o.car;
  std::getline(in, o.note);
  if (!o.note.empty() && o.note[0] == ' ') o.note.erase(0, 1);
  if (text.empty()) o.note = "the run crashed (status " + std::to_string(status) + ")";
  return o;
}

// Counts the collision penalties a run takes: every hit outside the lock-out while a drift
// scorer is there to take it.
struct PenaltyCounter {
  int count = 0;
  Subscription sub;
  PenaltyCounter() {
    sub = CarManager::OnCarHit.Add([this](CarManager&) {
      if (Drift_Score::Instance) ++count;
    });
  }
  ~PenaltyCounter() { CarManager::OnCarHit.Remove(sub); }
};

// With --hits every contact the car's body begins is printed (game time, what was hit, where on
// the car, how hard): to tell a wall from a kerb the body scraped.
bool gPrintHits = false;

class HitProbe : public Component {
 public:
  void OnCollisionEnter(const Collision& c) override {
    Vec3 local;
    float impulse = 0;
    for (const ContactPoint& p : c.contacts) {
      local = transform().InverseTransformPoint(p.point);
      impulse = std::max(impulse, p.impulse);
    }
    const VehicleController* vc = GetComponent<VehicleController>();
    const AutopilotDriver* driver = GetComponent<AutopilotDriver>();
    const Autopilot* pilot = driver ? driver->autopilot() : nullptr;
    static const char* kPhases[] = {"grip", "approach", "entry", "hold", "exit", "recover"};
    std::fprintf(stderr,
                 "hit %7.2f s  %-14s  at x %5.2f y %5.2f z %5.2f  %6.0f N*s  %5.1f km/h  slip %5.2f rad  line %6.1f m"
                 "  %5.1f m right  %s corner %d\n",
                 Time::time, c.gameObject ? c.gameObject->path().c_str() : "?", local.x, local.y, local.z, impulse,
                 vc ? vc->speed() : 0.f, vc ? vc->driftAngle() : 0.f,
                 pilot && pilot->nearestIndex() >= 0 ? pilot->progress() : 0.f, pilot ? pilot->lateralOffset() : 0.f,
                 pilot ? kPhases[static_cast<int>(pilot->phase())] : "-", pilot ? pilot->cornerIndex() : -1);
  }
};

// With --trace FROM,TO the autopilot's state every 0.1 s of game time between FROM and TO s.
double gTraceFrom = -1, gTraceTo = -1;

// With --corners the corners the autopilot found on the line, once it has planned them.
bool gPrintCorners = false;

void PrintCorners(const Autopilot& p) {
  std::fprintf(stderr, "corner  start  turn-in    end  way  radius   turn  slide km/h  (lap %.0f m)\n", p.line().length);
  const auto& corners = p.corners();
  for (size_t i = 0; i < corners.size(); ++i) {
    const DriftCorner& c = corners[i];
    std::fprintf(stderr, "  %3zu  %6.1f  %6.1f  %6.1f  %-5s %6.1f  %5.2f  %6.1f  %s%s\n", i, c.start, c.turnIn, c.end,
                 c.sign > 0 ? "right" : "left", c.peak > 0 ? 1.f / c.peak : 0.f, c.turn, c.slideSpeed * 3.6f,
                 c.drifted ? "drifted" : "grip", c.linked ? " linked" : "");
  }
}

// Puts a probe on whichever car is driven, across scene loads, and writes the trace.
class HitProbeAttacher : public Component {
 public:
  void Update() override {
    CarManager* car = CarManager::Instance.get();
    if (!car) return;
    if (gPrintHits && !car->GetComponent<HitProbe>()) car->AddComponent<HitProbe>();
    if (gPrintCorners && !cornersPrinted_) {
      const AutopilotDriver* driver = car->GetComponent<AutopilotDriver>();
      const Autopilot* p = driver ? driver->autopilot() : nullptr;
      if (p && !p->plannedSpeeds().empty()) {
        PrintCorners(*p);
        cornersPrinted_ = true;
      }
    }
    if (Time::time < gTraceFrom || Time::time > gTraceTo || Time::time < nextTrace_) return;
    nextTrace_ = Time::time + 0.1;
    const VehicleController* vc = car->GetComponent<VehicleController>();
    const AutopilotDriver* driver = car->GetComponent<AutopilotDriver>();
    const Autopilot* p = driver ? driver->autopilot() : nullptr;
    if (!vc || !p) return;
    static const char* kPhases[] = {"grip", "approach", "entry", "hold", "exit", "recover"};
    const VehicleInput& in = vc->input;
    std::fprintf(stderr,
                 "t %6.1f  line %6.1f  right %5.1f  %5.1f km/h (plan %5.1f)  slip %5.2f  %-8s c%-2d  steer %5.2f gas %4.2f "
                 "brake %4.2f hb %4.2f\n",
                 Time::time, p->progress(), p->lateralOffset(), vc->speed(), p->targetSpeed() * 3.6f, vc->driftAngle(),
                 kPhases[static_cast<int>(p->phase())], p->cornerIndex(), in.steer, in.gas, in.brake, in.handbrake);
  }

 private:
  double nextTrace_ = 0;
  bool cornersPrinted_ = false;
};

void WatchHits() {
  if (!gPrintHits && !gPrintCorners && gTraceTo < 0) return;
  GameObject* g = GameObject::Create("Hit probe");
  DontDestroyOnLoad(g);
  g->AddComponent<HitProbeAttacher>();
}

// The car the player would have picked in the garage: owned, selected and saved, and the
// game manager (made here as the garage would make it) holding it.
void SelectCar(int car) {
  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, car);
  MyPlayerPrefs::SetInt("Car_ID_" + std::to_string(car) + "_Owned_State", 1);
  if (!GameManager::Instance) {
    GameObject* showroom = Resources::Load("Garage/Showroom");
    Transform* gm = showroom ? showroom->transform().Find("GameManager") : nullptr;
    if (gm) Instantiate(gm->gameObject());
    Engine::Frame(1.0 / 60);
  }
  if (GameManager* gm = GameManager::Instance.get()) gm->Selected_Car_ID = car;
}

Outcome FreePractice(int track, int car, double seconds) {
  return InChild([=] {
    SelectCar(car);
    WatchHits();
    PenaltyCounter hits;
    FreePracticeResult r = RunAutoplayFreePractice("track_" + std::to_string(track), seconds);
    Outcome o;
    o.ok = r.ok;
    o.score = r.overall_score;
    o.driftSeconds = r.drift_seconds;
    o.penalties = hits.count;
    o.laps = r.laps;
    o.car = car;
    o.note = r.error;
    return o;
  });
}

// The first car of the catalogue that meets the race's restrictions, or -1.
int FirstEligibleCar(const RaceSetup& race) {
  for (int id = 0; id < kCarCount; ++id)
    if (const CarManager* c = GameEnvironment::GetCarByIdx(id))
      if (ChallengeSetup::CarPasses(*c, race)) return id;
  return -1;
}

int JsonInt(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + key.size() + 4);
}

Outcome EasyTier(int raceId) {
  return InChild([=] {
    Outcome o;
    const RaceSetup* race = GameEnvironment::GetRaceByIdx(raceId);
    if (!race) {
      o.note = "no such race";
      return o;
    }
    o.car = FirstEligibleCar(*race);
    for (const RaceChallenge& t : race->Complicacy)
      if (t.Type == RaceChallengetype::Easy) o.target = t.Score;
    if (o.car < 0) {
      o.note = "no car of the catalogue meets the restrictions";
      return o;
    }
    SelectCar(o.car);
    WatchHits();
    PenaltyCounter hits;
    std::string json;
    int code = RunAutoplayRace(raceId, "Easy", json);
    o.ok = code == kAutoplayRaceDone;
    o.penalties = hits.count;
    if (!o.ok) {
      o.note = json;
      return o;
    }
    o.score = JsonInt(json, "score");
    o.laps = JsonInt(json, "laps");
    o.won = json.find("\"won\": true") != std::string::npos;
    return o;
  });
}

std::vector<int> ParseList(const std::string& s) {
  std::vector<int> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(std::atoi(item.c_str()));
  return out;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

const char* Mark(bool pass) { return pass ? "ok" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> tracks = Range(1, 11), cars = Range(0, kCarCount - 1), races = Range(1, kCareerRaces);
  double seconds = 90;
  int freeCar = 0;  // the car of the free-practice table (another car there is for looking into a miss)
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--tracks") tracks = ParseList(next());
    else if (a == "--cars") cars = ParseList(next());
    else if (a == "--races") races = ParseList(next());
    else if (a == "--seconds") seconds = std::atof(next().c_str());
    else if (a == "--only") only = next();
    else if (a == "--hits") gPrintHits = true;
    else if (a == "--corners") gPrintCorners = true;
    else if (a == "--trace") std::sscanf(next().c_str(), "%lf,%lf", &gTraceFrom, &gTraceTo);
    else if (a == "--free-car") freeCar = std::atoi(next().c_str());
    else {
      std::fprintf(stderr, "usage: %s [--tracks 1,2] [--cars 0,1] [--races 1,2] [--seconds S] [--only free|cars|races] [--free-car N] [--hits] [--corners] [--trace FROM,TO]\n",
                   argv[0]);
      return 2;
    }
  }
  bool allMet = true;

  if (only.empty() || only == "free") {
    std::printf("Free practice, car %d, %.0f s            points  drift s  penalties  laps\n", freeCar, seconds);
    int totalPoints = 0;
    for (int t : tracks) {
      Outcome o = FreePractice(t, freeCar, seconds);
      bool met = o.ok && o.score >= 1000 && o.driftSeconds >= 25 && o.penalties <= 1;
      allMet &= met;
      totalPoints += o.score;
      std::printf("  track_%-2d                              %6d  %7.1f  %9d  %4d  %s %s\n", t, o.score, o.driftSeconds,
                  o.penalties, o.laps, Mark(met), o.note.c_str());
      std::fflush(stdout);
    }
    std::printf("  total                                 %6d\n", totalPoints);
    // The same run twice: the same score, to the point and the frame.
    Outcome a = FreePractice(tracks.empty() ? 1 : tracks.front(), freeCar, seconds);
    Outcome b = FreePractice(tracks.empty() ? 1 : tracks.front(), freeCar, seconds);
    bool same = a.ok && b.ok && a.score == b.score && a.driftSeconds == b.driftSeconds && a.penalties == b.penalties;
    allMet &= same;
    std::printf("  repeat of track_%d: %d and %d points, %.2f and %.2f s  %s\n\n", tracks.empty() ? 1 : tracks.front(),
                a.score, b.score, a.driftSeconds, b.driftSeconds, same ? "deterministic" : "DIFFERENT");
  }

  if (only.empty() || only == "cars") {
    std::printf("Every car on track_1, %.0f s             points  drift s  penalties  laps\n", seconds);
    for (int c : cars) {
      Outcome o = FreePractice(1, c, seconds);
      bool met = o.ok && o.score >= 600;
      allMet &= met;
      std::printf("  car %-2d                                %6d  %7.1f  %9d  %4d  %s %s\n", c, o.score, o.driftSeconds,
                  o.penalties, o.laps, Mark(met), o.note.c_str());
      std::fflush(stdout);
    }
    std::printf("\n");
  }

  if (only.empty() || only == "races") {
    std::printf("Career races, Easy tier                car  score  target  penalties  won\n");
    for (int r : races) {
      if (r == kOnlineRace) {
        std::printf("  race %-2d  (the online event: its race comes from the online service; not run)\n", r);
        continue;
      }
      Outcome o = EasyTier(r);
      bool met = o.ok && o.won;
      allMet &= met;
      std::printf("  race %-2d                               %3d  %5d  %6d  %9d  %-5s %s %s\n", r, o.car, o.score, o.target,
                  o.penalties, o.won ? "yes" : "no", Mark(met), o.note.c_str());
      std::fflush(stdout);
    }
  }
  std::printf("%s\n", allMet ? "All targets met." : "Some targets were missed.");
  return allMet ? 0 : 1;
}

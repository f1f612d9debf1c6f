// The yardstick for the headless race: Debian's `torcs` (when installed) racing one robot car five
// laps in results-only mode (no graphics, physics at 500 Hz), timed the same way as our race —
// the whole process from start to results, on one core, simulated seconds per wall second.
//   x_realtime: TORCS's simulated race time (its last "Sim Time:" line) per wall-clock second.
// Without TORCS the benchmark says so and reports nothing; it is a comparison, not a target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One road track, one robot car, five laps, results only: the race TORCS's own quick race runs.
constexpr const char* kRace = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE params SYSTEM "params.dtd">
<params name="Quick Race" type="param" mode="mw">
  <section name="Tracks">
    <attnum name="maximum number" val="1"/>
    <section name="1"><attstr name="name" val="forza"/><attstr name="category" val="road"/></section>
  </section>
  <section name="Races"><section name="1"><attstr name="name" val="Quick Race"/></section></section>
  <section name="Quick Race">
    <attnum name="distance" val="0"/>
    <attstr name="type" val="race"/>
    <attstr name="starting order" val="drivers list"/>
    <attstr name="restart" val="yes"/>
    <section name="Starting Grid">
      <attnum name="rows" val="2"/>
      <attnum name="distance to start" val="25"/>
      <attnum name="distance between columns" val="20"/>
      <attnum name="offset within a column" val="10"/>
      <attnum name="initial speed" val="0"/>
      <attnum name="initial height" val="0.2"/>
    </section>
    <attnum name="laps" val="5"/>
    <attstr name="display mode" val="results only"/>
  </section>
  <section name="Drivers">
    <attnum name="maximum number" val="40"/>
    <attstr name="focused module" val="berniw"/>
    <attnum name="focused idx" val="1"/>
    <section name="1"><attnum name="idx" val="1"/><attstr name="module" val="berniw"/></section>
  </section>
</params>
)";

std::string FindTorcs() {
  for (const char* path : {"/usr/games/torcs", "/usr/bin/torcs", "/usr/local/games/torcs"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

// Runs TORCS once with HOME in `dir` (it writes its results and settings there, not into the
// user's home); its output goes to `log`. Returns the exit status.
int RunTorcs(const std::string& torcs, const fs::path& dir, const fs::path& race, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string home = "HOME=" + dir.string();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("HOME=", 0) != 0) env.push_back(*e);
  env.push_back(home.data());
  env.push_back(nullptr);
  std::string raceArg = race.string();
  char* argv[] = {const_cast<char*>(torcs.c_str()), const_cast<char*>("-r"), raceArg.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, torcs.c_str(), &actions, nullptr, argv, env.data()) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// The last "Sim Time:   462.51 [s], ..." line of TORCS's output, in s; 0 when there is none.
double LastSimTime(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  double last = 0;
  while (std::getline(in, line)) {
    const auto at = line.find("Sim Time:");
    if (at != std::string::npos) std::istringstream(line.substr(at + 9)) >> last;
  }
  return last;
}

void BM_TorcsReferenceRace(benchmark::State& state) {
  const std::string torcs = FindTorcs();
  if (torcs.empty()) {
    state.SkipWithError("TORCS is not installed (apt-get install torcs): no reference figure");
    return;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpu = sched_getcpu();
  CPU_SET(cpu < 0 ? 0 : cpu, &set);
  sched_setaffinity(0, sizeof set, &set);  // the child inherits the one core
  const fs::path dir = fs::temp_directory_path() / ("bench-torcs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path race = dir / "race.xml", log = dir / "torcs.log";
  std::ofstream(race) << kRace;
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunTorcs(torcs, dir, race, log);
    const auto end = std::chrono::steady_clock::now();
    const double raced = LastSimTime(log);
    if (status != 0 || raced <= 0) {
      state.SkipWithError(("TORCS did not finish the race (see its output in " + log.string() + ")").c_str());
      return;
    }
    simulated += raced;
    wall += std::chrono::duration<double>(end - start).count();
  }
  state.counters["x_realtime"] = wall > 0 ? simulated / wall : 0;
  state.counters["race_s"] = state.iterations() ? simulated / static_cast<double>(state.iterations()) : 0;
  state.SetLabel("reference for BM_HeadlessRaceTrack1 (one robot car, 5 laps, results only)");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}
BENCHMARK(BM_TorcsReferenceRace)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// Peak resident memory of the game in its window during a race: `countersteer --autoplay
// --race 1 --tier Easy` at 1280x720 (under Xvfb from ./test --bench), the briefing, the track
// load, the run and the results drawn frame by frame. Target: at most 150 MB (peak_rss_mb).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_WindowRacePeakMemory(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (./test --bench runs this under Xvfb)");
    return;
  }
  double peakMb = 0;
  int run = 0;
  for (auto _ : state) {
    const std::string data = (std::filesystem::temp_directory_path() /
                              ("bench-window-memory-" + std::to_string(::getpid()) + "-" + std::to_string(run++)))
                                 .string();
    std::vector<std::string> args = {CS_GAME_EXE, "--data-dir", data, "--autoplay", "--race", "1", "--tier", "Easy"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, CS_GAME_EXE, &quiet, nullptr, argv.data(), environ) != 0) {
      posix_spawn_file_actions_destroy(&quiet);
      state.SkipWithError("the game did not start");
      return;
    }
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    std::filesystem::remove_all(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the race did not finish in the window");
      return;
    }
    peakMb = std::max(peakMb, static_cast<double>(use.ru_maxrss) / 1024.0);  // ru_maxrss is in KiB
  }
  state.counters["peak_rss_mb"] = peakMb;
  state.SetLabel("target peak_rss_mb <= 150");
}
BENCHMARK(BM_WindowRacePeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

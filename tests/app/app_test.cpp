// The game executable run as a player's shell would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/shell.h"

namespace {

using Outcome = cstest::ShellResult;  // output: standard output and error together

// Runs the game with a data folder of its own (kept when `dataDir` is given).
Outcome Countersteer(const std::string& args, const std::string& content = FIXTURE_CONTENT,
                     const std::string& dataDir = "") {
  // The process id keeps test programs running side by side out of each other's saves. Within one
  // process the default name is the same for each call, so the folder has to be removed after the
  // run for the next one to start fresh.
  std::string dir = dataDir.empty() ? ::testing::TempDir() + "cs-app-" + std::to_string(::getpid()) : dataDir;
  // The paths are in single quotes so that spaces survive the shell, which means they must not
  // contain a single quote themselves. The arguments go in unquoted, so one string can carry
  // several options.
  Outcome r = cstest::RunShell("COUNTERSTEER_CONTENT='" + content + "' '" COUNTERSTEER_BIN "' --data-dir '" + dir +
                               "' " + args + " 2>&1");
  // A folder passed in by the caller stays, so a later run or Prefs can read its save. The caller
  // then has to delete it.
  if (dataDir.empty()) std::filesystem::remove_all(dir);
  return r;
}

// Reads the save with a separate program after the game has exited, so a test sees what reached
// the disk and not what the game held in memory.
Outcome Prefs(const std::string& dataDir, const std::string& args) {
  return cstest::RunShell("'" PREFS_BIN "' --data-dir '" + dataDir + "' " + args + " 2>&1");
}

// The temporary stream closes at the end of its statement, so the file is complete before the game
// opens it. A second call with the same name overwrites the first text.
std::string Script(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(App, HelpVersionAndBadOptions) {
  Outcome help = Countersteer("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--script FILE"), std::string::npos);
  Outcome version = Countersteer("--version");
  EXPECT_EQ(version.code, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test: a log line
  // printed before the version would fail it.
  EXPECT_EQ(version.output.rfind("countersteer ", 0), 0u);
  Outcome bad = Countersteer("--frobnicate");
  // The tests in this file expect 2 for an unusable option or value, 1 for a script cut short and
  // 3 for a locked race.
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("unknown option --frobnicate"), std::string::npos);
}

TEST(App, ScriptPassesAndAFailingExpectationNamesPathAndText) {
  Outcome ok = Countersteer("--headless --script " +
                        Script("ok.txt", "wait 0.1\nexpect-text Canvas/Main/Title Countersteer\nquit\n"));
  EXPECT_EQ(ok.code, 0) << ok.output;
  // The expected text contains a space and must be taken whole, up to the end of the line. The
  // error has to name both the path and the text that was really there.
  Outcome fail = Countersteer("--headless --script " + Script("fail.txt", "expect-text Canvas/Main/Title Drift King\n"));
  EXPECT_NE(fail.code, 0);
  EXPECT_NE(fail.output.find("Canvas/Main/Title"), std::string::npos) << fail.output;
  EXPECT_NE(fail.output.find("found \"Countersteer\""), std::string::npos) << fail.output;
  Outcome missing = Countersteer("--headless --script " + Script("missing.txt", "click Canvas/Main/Nothing\n"));
  EXPECT_NE(missing.code, 0);
  EXPECT_NE(missing.output.find("no object at path Canvas/Main/Nothing"), std::string::npos) << missing.output;
}

TEST(App, RunsTheStartupSceneForGivenSeconds) {
  Outcome r = Countersteer("--headless --seconds 1");
  EXPECT_EQ(r.code, 0) << r.output;
  // The limit of 0.5 s falls inside the 5 s wait, so quit is never reached and the run counts as
  // failed. Without a script, as above, reaching the limit is the normal end with code 0.
  Outcome cut = Countersteer("--headless --seconds 0.5 --script " + Script("long.txt", "wait 5\nquit\n"));
  EXPECT_EQ(cut.code, 1) << cut.output;
  EXPECT_NE(cut.output.find("the run ended before the script did"), std::string::npos) << cut.output;
}

// The splash's labels are made before the first scene's start-up runs: --lang must already hold
// for them, in any script.
TEST(App, TheSplashReadsTheChosenLanguageFromItsFirstFrame) {
  const struct {
    const char* lang;
    const char* tagline;
  } cases[] = {{"de", "Driften. Verbinden. Kassieren."}, {"ja", "滑れ。つなげ。稼げ。"}, {"en", "Drift. Link. Bank it."}};
  for (const auto& c : cases) {
    // There is no wait before expect-text, so a label that changed language only later would fail.
    // CS_CONTENT replaces the fixture content because the taglines compared here are those of the
    // game's own content.
    Outcome r = Countersteer(std::string("--headless --lang ") + c.lang + " --script " +
                                 Script("splash.txt", std::string("expect-text Splash/Tagline ") + c.tagline + "\nquit\n"),
                             CS_CONTENT);
    EXPECT_EQ(r.code, 0) << c.lang << ": " << r.output;
  }
}

// A headless run ended by SIGTERM or SIGINT quits like the player does and keeps what it wrote
// since the last save (the game writes the starting balance at start without saving it).
TEST(App, ASignalQuitsAndTheWritesOfTheRunAreSaved) {
  for (const char* sig : {"TERM", "INT"}) {
    SCOPED_TRACE(sig);
    const std::string dir = ::testing::TempDir() + "cs-signal-" + sig + "-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    // The shell starts the game in the background, gives it 2 s to start and write, signals it by
    // its process id and passes on the status that wait returns. A non-interactive shell starts
    // background commands with SIGINT ignored, so the INT case ends only if the game installs a
    // handler of its own.
    const std::string cmd = std::string("COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --data-dir '") +
                            dir + "' >/dev/null 2>&1 & pid=$!; sleep 2; kill -" + sig + " $pid; wait $pid; exit $?";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // By shell convention a run ended by a signal reports 128 plus its number: 143 for TERM (15)
    // and 130 for INT (2). Dying at once from the signal would give the same code, so the saved
    // balance below is what proves an orderly quit.
    EXPECT_EQ(WEXITSTATUS(status), 128 + (std::string(sig) == "TERM" ? SIGTERM : SIGINT));
    Outcome money = Prefs(dir, "get Player_Money");
    EXPECT_EQ(money.code, 0) << money.output;
    EXPECT_GT(std::atoi(money.output.c_str()), 0) << money.output;
    std::filesystem::remove_all(dir);
  }
}

// A content file that is not JSON ends the run with an error naming the file, line and column,
// never a silent half-built game.
TEST(App, AMalformedContentFileEndsTheRunNamingTheFileLineAndColumn) {
  const std::string content = ::testing::TempDir() + "cs-bad-content-" + std::to_string(::getpid());
  std::filesystem::remove_all(content);
  // The damage is done to a copy, since other tests read the fixture content too.
  std::filesystem::copy(FIXTURE_CONTENT, content, std::filesystem::copy_options::recursive);
  std::filesystem::create_directories(content + "/locale");
  std::ofstream(content + "/locale/en.json") << "{\"language\": \"en\",\n  \"texts\": {\"A\": \"B\",}}";
  Outcome r = Countersteer("--headless --seconds 2 --lang de", content);
  EXPECT_NE(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("en.json: not valid JSON: parse error at line 2, column"), std::string::npos) << r.output;

  // A scene that is not JSON: the start-up scene.
  std::ofstream(content + "/locale/en.json", std::ios::trunc) << "{\"language\": \"en\", \"texts\": {}}";
  std::ofstream(content + "/scenes/Menu.json", std::ios::trunc) << "{\"objects\": [\n\n  {\"name\": }]}";
  r = Countersteer("--headless --seconds 2", content);
  EXPECT_NE(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Menu.json: not valid JSON: parse error at line 3, column"), std::string::npos) << r.output;
  std::filesystem::remove_all(content);
}

// The number after `key` in a one-line JSON record (NaN when absent).
double Field(const std::string& out, const std::string& key) {
  size_t at = out.find("\"" + key + "\": ");
  // The 4 covers the two quotes, the colon and the space: for distance_m the number starts 14
  // characters after the match, and atof stops at the comma behind it. Comparisons with NaN are
  // false, so a missing key fails the EXPECT_GT, EXPECT_LT and EXPECT_EQ checks made on it.
  return at == std::string::npos ? NAN : std::atof(out.c_str() + at + key.size() + 4);
}

TEST(App, AutoplayFreePracticePrintsOneJsonLine) {
  Outcome r = Countersteer("--headless --autoplay --track track_1 --seconds 60", CS_CONTENT);
  ASSERT_EQ(r.code, 0) << r.output;
  ASSERT_NE(r.output.find("{\"track\": \"track_1\", \"overall_score\": "), std::string::npos) << r.output;
  EXPECT_GT(Field(r.output, "overall_score"), 0) << r.output;
  EXPECT_GT(Field(r.output, "distance_m"), 300) << r.output;
  EXPECT_GT(Field(r.output, "top_speed_kmh"), 30) << r.output;
  EXPECT_GT(Field(r.output, "drift_seconds"), 2) << r.output;
  // Credits are half the score, rounded down: a score of 1001 earns 500.
  EXPECT_EQ(Field(r.output, "credits_earned"), std::floor(Field(r.output, "overall_score") / 2)) << r.output;
  // A track name that climbs out of its folder must be refused like any track that cannot be
  // loaded, with the code for a bad value.
  Outcome bad = Countersteer("--headless --autoplay --track ../etc", CS_CONTENT);
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.output.find("did not load"), std::string::npos) << bad.output;
}

TEST(App, TrackRunsPrintTheirJsonLineWhoeverDrove) {
  // The counter takes the first seconds; then the script holds the gas and quits.
  Outcome driven = Countersteer(
      "--headless --track track_1 --script " + Script("drive.txt", "wait 4\nhold up 3\nquit\n"), CS_CONTENT);
  ASSERT_EQ(driven.code, 0) << driven.output;
  ASSERT_NE(driven.output.find("{\"track\": \"track_1\", \"overall_score\": "), std::string::npos) << driven.output;
  EXPECT_GT(Field(driven.output, "distance_m"), 5) << driven.output;
  EXPECT_GT(Field(driven.output, "top_speed_kmh"), 10) << driven.output;
  // Nobody at the wheel, the time runs out: the line comes all the same.
  Outcome idle = Countersteer("--headless --track track_1 --seconds 2", CS_CONTENT);
  ASSERT_EQ(idle.code, 0) << idle.output;
  EXPECT_LT(Field(idle.output, "distance_m"), 1) << idle.output;
  EXPECT_EQ(Field(idle.output, "overall_score"), 0) << idle.output;
}

TEST(App, AutoplayRaceRefusesALockedTierThenWinsEasyAndPaysExactly) {
  // Both races share this folder, so the second starts from whatever the refused one left behind.
  // It is cleared first because the exact balance below depends on a new save.
  std::string dir = ::testing::TempDir() + "cs-race-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  Outcome locked = Countersteer("--headless --autoplay --race 1 --tier Normal", CS_CONTENT, dir);
  EXPECT_EQ(locked.code, 3) << locked.output;
  EXPECT_NE(locked.output.find("locked"), std::string::npos) << locked.output;
  Outcome easy = Countersteer("--headless --autoplay --race 1 --tier Easy", CS_CONTENT, dir);
  ASSERT_EQ(easy.code, 0) << easy.output;
  ASSERT_NE(easy.output.find("{\"race\": 1, \"tier\": \"Easy\", \"score\": "), std::string::npos) << easy.output;
  EXPECT_NE(easy.output.find("\"won\": true"), std::string::npos) << easy.output;
  double paid = Field(easy.output, "credits_paid");
  EXPECT_GT(paid, 0);
  Outcome flag = Prefs(dir, "get Challenge_1_Complete_state");
  // The whole output is compared, so the flag must be exactly 1 and nothing else may be printed.
  EXPECT_EQ(flag.output, "1\n");
  Outcome money = Prefs(dir, "get Player_Money");
  // A new save starts with 5000, so a prize of 750 must leave 5750. This fails if the prize is
  // paid twice, or if the refused race changed the balance.
  EXPECT_EQ(std::atof(money.output.c_str()), 5000 + paid) << money.output;
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {
// The one JSON line of an --events run (the log lines come before it).
std::string LastLine(const std::string& out) {
  // Trailing newlines go first, otherwise the last one would be found and the result would be
  // empty: "log\n{...}\n" gives "{...}". Text without a newline comes back whole.
  std::string s = out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  size_t nl = s.rfind('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}
}  // namespace

TEST(App, EventsReportTheCalendarAndClearTheWeekOnce) {
  std::string dir = ::testing::TempDir() + "cs-events-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  // This date is a Monday, one minute into the week, and the folder is new, so the run must report
  // the weekly reset as done by itself.
  Outcome first = Countersteer("--headless --events --now 2027-01-04T00:01", CS_CONTENT, dir);
  ASSERT_EQ(first.code, 0) << first.output;
  std::string line = LastLine(first.output);
  // The prefix stops after the minutes, so the seconds are left open.
  EXPECT_EQ(line.rfind("{\"now\": \"2027-01-04 00:01:", 0), 0u) << line;
  EXPECT_NE(line.find("\"special\": {\"state\": \"running\", \"week\": 475, \"cycle\": 1, \"day\": \"Monday\", "
                      "\"action\": \"race\", \"race\": 41, \"weekend\": [45, 46, 47], \"marks\": [0, 0, 0], "
                      "\"cleared\": true}"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\"pro\": {\"state\": \"event\", \"week\": 414, \"set\": 1, \"days\": [{\"race\": 62, "
                      "\"locked\": false}, {\"race\": 63, \"locked\": true}"),
            std::string::npos)
      << line;
  // The save kept the reset: the same week again clears nothing.
  Outcome again = Countersteer("--headless --events --now 2027-01-06T09:30:00", CS_CONTENT, dir);
  ASSERT_EQ(again.code, 0) << again.output;
  // Two days after Monday's race 41 the calendar stands at 43. The same data folder is used, which
  // is what makes the missing reset below meaningful.
  EXPECT_NE(LastLine(again.output).find("\"day\": \"Wednesday\", \"action\": \"race\", \"race\": 43"), std::string::npos);
  EXPECT_NE(LastLine(again.output).find("\"cleared\": false"), std::string::npos) << again.output;
  std::filesystem::remove_all(dir);

  // In turn: no time, month 13, 29 February outside a leap year, hour 24, and fields without
  // leading zeros. The last shows that the format is strict even where the date itself exists.
  for (const char* bad : {"2027-01-04", "2027-13-01T00:00", "2027-02-29T10:00", "2027-01-04T24:00", "2027-1-4T0:00"}) {
    Outcome r = Countersteer(std::string("--headless --events --now ") + bad, CS_CONTENT);
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.output.find("--now needs a local date and time"), std::string::npos) << r.output;
  }
  // The game inherits the variable through the shell. It is removed straight after the run, before
  // the checks, so that later runs from this process do not see it.
  setenv("COUNTERSTEER_NOW", "tomorrow", 1);
  Outcome env = Countersteer("--headless --events", CS_CONTENT);
  unsetenv("COUNTERSTEER_NOW");
  EXPECT_EQ(env.code, 2) << env.output;
  EXPECT_NE(env.output.find("COUNTERSTEER_NOW needs"), std::string::npos) << env.output;
}

// countersteer-ghost as a shell runs it, and the headless race writing and racing a ghost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/shell.h"

namespace {

using Outcome = cstest::ShellResult;  // output: standard output only

// The arguments reach the shell as they are, so callers can add redirections and pipes but must
// quote paths themselves.
Outcome Ghost(const std::string& args) { return cstest::RunShell("'" GHOST_BIN "' " + args); }

// Binary mode keeps the bytes exact for comparing records. A file that cannot be opened gives an
// empty string.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Gives each test an empty working folder and deletes it afterwards, even when an assertion ends
// the test early. The process id in the name keeps parallel test programs apart.
struct GhostTool : ::testing::Test {
  std::string dir = ::testing::TempDir() + "cs-ghost-" + std::to_string(::getpid());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const { std::ofstream(Path(name), std::ios::binary) << bytes; }
};

// The values sit where a round trip easily loses something: escaped quotes and a two-byte letter
// in the name, a negative zero, a float just above 1, and rotations at both ends of a byte.
const char* kJson =
    "{\"score\": 1234, \"name\": \"Zo\xC3\xAB \\\"Z\\\"\", \"side\": -1, \"car\": 3, \"wheel\": 2, \"paint\": 5, "
    "\"samples\": [{\"smoke\": true, \"brakeLight\": false, \"dt\": 0, \"pos\": [0.1, 2, -3.25], \"rot\": [0, 17, 254]}, "
    "{\"smoke\": false, \"brakeLight\": true, \"dt\": 26, \"pos\": [1.0000001, -0.0, 99999.99], \"rot\": [255, 1, 2]}]}";

TEST_F(GhostTool, EncodeThenDumpThenEncodeGivesTheSameBytes) {
  Write("in.json", kJson);
  ASSERT_EQ(Ghost("encode -o '" + Path("a.ghost") + "' '" + Path("in.json") + "'").code, 0);
  const std::string bytes = Slurp(Path("a.ghost"));
  // The name takes 8 bytes in UTF-8, as its accented letter needs two. That makes a header of 4 +
  // 1 + 8 + 16 = 29 bytes, the headerBytes checked below, and with two samples of 18 bytes a file
  // of 65.
  EXPECT_EQ(bytes.size(), 4u + 1 + 8 + 16 + 2 * 18);
  Outcome dump = Ghost("dump '" + Path("a.ghost") + "'");
  ASSERT_EQ(dump.code, 0);
  EXPECT_NE(dump.output.find("\"headerBytes\": 29, \"sampleCount\": 2, \"trailingBytes\": 0"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("\"pos\": [1.0000001, -0.0, 99999.99]"), std::string::npos) << dump.output;  // shortest forms
  EXPECT_NE(dump.output.find("\"name\": \"Zo\xC3\xAB \\\"Z\\\"\""), std::string::npos) << dump.output;
  Write("dump.json", dump.output);
  // With no file argument encode reads standard input. Equal bytes at the end show that the dump's
  // JSON loses nothing.
  ASSERT_EQ(Ghost("encode -o '" + Path("b.ghost") + "' < '" + Path("dump.json") + "'").code, 0);
  EXPECT_EQ(Slurp(Path("b.ghost")), bytes);

  // The same through Base64, both ways, and through a pipe.
  Outcome text = Ghost("encode --base64 '" + Path("in.json") + "'");
  ASSERT_EQ(text.code, 0);
  Write("a.b64", text.output);
  // Here "-" stands for standard input, and encode without -o writes the raw record to standard
  // output. The exit code is that of the last command in the pipe.
  Outcome again = Ghost("dump --base64 - < '" + Path("a.b64") + "' | '" GHOST_BIN "' encode");
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(again.output, bytes);
}

TEST_F(GhostTool, MalformedRecordsExitTwoAndUsageErrorsOne) {
  Write("short", std::string("\x01\x02\x03", 3));
  // The length is given explicitly, since the zero bytes would otherwise end the string after the
  // first byte.
  Write("huge_name", std::string("\x01\0\0\0\xFF\xFF\xFF\xFF\x0F", 9));
  Write("bad.json", "{\"score\": 1}");
  // Only the first 254 changes, to one more than a byte can hold. The rest stays valid, so the
  // refusal must come from the rotation.
  Write("rot.json", std::string(kJson).replace(std::string(kJson).find("254"), 3, "256"));
  Write("notb64", "@@@@");
  // Code 2 means that the input was there but is no valid record, code 1 that the command line is
  // wrong or the file cannot be opened. Scripts can tell the two apart.
  struct Case {
    std::string args;
    int code;
  } cases[] = {
      {"dump '" + Path("short") + "'", 2},
      {"dump '" + Path("huge_name") + "'", 2},
      {"dump --base64 '" + Path("notb64") + "'", 2},
      {"encode '" + Path("bad.json") + "'", 2},
      {"encode '" + Path("rot.json") + "'", 2},
      {"encode '{not json'", 2},
      {"", 1},
      {"frobnicate", 1},
      {"dump", 1},
      {"dump '" + Path("missing") + "'", 1},
      {"dump --hex x", 1},
      {"encode -o", 1},
  };
  for (const Case& c : cases) {
    Outcome r = Ghost(c.args + " 2>/dev/null");
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_TRUE(r.output.empty()) << c.args;  // nothing half-written to standard output
  }
  // The loop discards the error text, so one case runs again with it merged in, to check that the
  // reason is named.
  Outcome why = cstest::RunShell("'" GHOST_BIN "' dump '" + Path("huge_name") + "' 2>&1");
  EXPECT_NE(why.output.find("past int32"), std::string::npos) << why.output;
}

TEST_F(GhostTool, AHeadlessRaceSavesItsGhostAndRacesAgainstOne) {
  // The runs below share this prefix but get data folders of their own, d1 to d5, so none starts
  // from another's save. The variable is set directly before the program, so it also reaches the
  // game at the end of a pipe.
  const std::string cs = "COUNTERSTEER_CONTENT='" CS_CONTENT "' '" COUNTERSTEER_BIN "' --headless --autoplay --race 1 --tier Easy";
  Outcome first = cstest::RunShell(cs + " --data-dir '" + Path("d1") + "' --save-ghost '" + Path("run.ghost") + "' 2>/dev/null");
  ASSERT_EQ(first.code, 0) << first.output;
  Outcome dump = Ghost("dump '" + Path("run.ghost") + "'");
  ASSERT_EQ(dump.code, 0);
  // The 9 skips the key with its quotes, colon and space, and the number is cut at the next comma.
  // It stays text, so both programs must print the same digits.
  const std::string score = first.output.substr(first.output.find("\"score\": ") + 9);
  EXPECT_EQ(dump.output.rfind("{\"score\": " + score.substr(0, score.find(',')) + ", \"name\": \"Anonymous\", \"side\": -1, \"car\": 0", 0),
            0u)
      << dump.output;
  EXPECT_NE(dump.output.find("\"trailingBytes\": 0"), std::string::npos);

  Outcome raced = cstest::RunShell(cs + " --data-dir '" + Path("d2") + "' --ghost '" + Path("run.ghost") + "' 2>/dev/null");
  ASSERT_EQ(raced.code, 0) << raced.output;
  // 15 is the length of the sampleCount key with its quotes, colon and space. The race must report
  // as many samples as the dump counted.
  const size_t samples = std::stoul(dump.output.substr(dump.output.find("\"sampleCount\": ") + 15));
  EXPECT_NE(raced.output.find(", \"ghost\": {\"name\": \"Anonymous\", \"car\": 0, \"samples\": " + std::to_string(samples) +
                           ", \"score\": " + score.substr(0, score.find(',')) + "}}"),
            std::string::npos)
      << raced.output;

  // Base64 on standard input; a record the game refuses runs the race without a ghost.
  Outcome piped = cstest::RunShell("'" GHOST_BIN "' dump '" + Path("run.ghost") + "' | '" GHOST_BIN "' encode --base64 | " + cs +
                      " --data-dir '" + Path("d3") + "' --ghost - 2>/dev/null");
  ASSERT_EQ(piped.code, 0);
  EXPECT_NE(piped.output.find("\"ghost\": {"), std::string::npos) << piped.output;
  Write("junk.ghost", "junk");
  Outcome junk = cstest::RunShell(cs + " --data-dir '" + Path("d4") + "' --ghost '" + Path("junk.ghost") + "' 2>&1");
  // A record that can be read but is refused costs only the ghost: the race still runs and exits
  // with 0. A file that does not exist, tested last, stops the run with 2.
  ASSERT_EQ(junk.code, 0) << junk.output;
  EXPECT_EQ(junk.output.find("\"ghost\""), std::string::npos);
  EXPECT_NE(junk.output.find("Ghost record rejected"), std::string::npos) << junk.output;
  Outcome missing = cstest::RunShell(cs + " --data-dir '" + Path("d5") + "' --ghost '" + Path("nope") + "' 2>&1");
  EXPECT_EQ(missing.code, 2) << missing.output;
}

}  // namespace

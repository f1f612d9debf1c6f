// Command-line options of the game executable.
#pragma once

#include <string>
#include <vector>

struct AppOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool autoplay = false;
  bool demo = false;
  bool tandem = false;  // with --autoplay --track: a second autopilot follows the first
  std::string dataDir;
  std::string server;
  std::string lang;
  std::string platform;
  std::string script;
  std::string screenshot;
  std::string track;
  std::string tier;
  std::string saveGhost;  // --save-ghost FILE: the autoplay race's record goes there
  std::string ghost;      // --ghost FILE|-: a record to race against (- : Base64 on stdin)
  bool online = false;    // --online: the weekly event (with --autoplay or --watch)
  std::string watch;      // --watch USERID
  std::string account;  // register, login or logout
  std::string email;
  std::string name;
  bool passwordStdin = false;
  int race = -1;
  int recordFrames = 0;  // --record-frames N: frames recorded with a transparent background (0: none)
  double seconds = 0;  // 0: until the game quits
  bool secondsGiven = false;
};

// Parses argv; on a bad option returns false with a message.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* UsageText();
// An http:// or https:// address with something after the scheme.
bool ValidServerAddress(const std::string& url);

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
  bool fps = false;  // the frame-rate counter over every scene
  bool tandem = false;  // with --autoplay --track: a second autopilot follows the first
  bool events = false;  // --events: build the event pages, save, print them as one JSON line
  std::string now;      // --now YYYY-MM-DDTHH:MM[:SS], local; checked by ParseNow
  bool console = false;  // the full log console over every scene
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
// "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS", a real local date and time (years 1970 to 9999);
// ticks of 100 ns since year 1 in `ticks`.
bool ParseNow(const std::string& text, long long& ticks);
// --now, else COUNTERSTEER_NOW: false with a message when the value given is malformed.
bool ResolveNow(AppOptions& o, std::string& error);
// An http:// or https:// address with something after the scheme.
bool ValidServerAddress(const std::string& url);

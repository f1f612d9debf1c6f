/*
 * Turns the command line into an AppOptions and turns away combinations that do not go together.
 * ParseOptions walks the arguments once, filling fields as it goes, and checks the rules between
 * options only after the walk, so their order on the command line does not matter. ResolveNow has
 * to run after it, because it takes the date from the environment only if the field is still
 * empty. Both use ParseNow as a check and drop the ticks, leaving the text in the struct. A
 * failure returns false with a message, and fields filled before it keep their new values.
 */
#include "app/options.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/time.h"

// The adjacent literals join into one string with static storage, so callers neither free nor copy
// it. Each output line needs its own \n, since the source line breaks add nothing.
const char* UsageText() {
  // Every option and every environment variable the game reads; the man page says the same
  // at more length (a test holds the two together).
  return "Usage: countersteer [options]\n"
         "Plays in a window where there is a display, otherwise headless.\n"
         "\n"
         "Options:\n"
         "  --headless            run without a window (tests, automation, servers)\n"
         "  --data-dir DIR        folder of the saved game (default $XDG_DATA_HOME/countersteer)\n"
         "  --server URL          base address of the online service (else $COUNTERSTEER_SERVER)\n"
         "  --lang CODE           language (en, de, fr, es, ru, ...)\n"
         "  --platform NAME       behave as that platform (Android, IPhonePlayer, WindowsPlayer, ...)\n"
         "  --script FILE         run an automation script (steps: docs/automation.md)\n"
         "  --autoplay            the autopilot drives; with --race ID --tier NAME, or --track NAME\n"
         "  --race ID             race of the catalogue to drive\n"
         "  --tier NAME           Easy, Normal or Hard\n"
         "  --track NAME          a bare track (track_1 ... track_11)\n"
         "  --tandem              with --autoplay --track: a second autopilot follows the first\n"
         "  --save-ghost FILE     with --autoplay --race: write the run's ghost record to FILE\n"
         "  --ghost FILE|-        with --autoplay --race: race against a ghost record (- : Base64 on stdin)\n"
         "  --events              build the garage's event pages, save, print them as one JSON line, exit\n"
         "  --now YYYY-MM-DDTHH:MM[:SS]\n"
         "                        the game's local date and time start there and run on (calendar events)\n"
         "  --online              the weekly online event, from the saved session: with --autoplay\n"
         "                        [--tier T] [--ghost above|none|USERID] runs it and submits the run,\n"
         "                        with --watch USERID plays that player's run (one JSON line; exit 3\n"
         "                        on an online error)\n"
         "  --watch USERID        with --online: watch that player's run of the event\n"
         "  --demo                a headless autopilot demo drive\n"
         "  --console             the in-game log console (a button opens it; F12 shows the plain log)\n"
         "  --screenshot FILE     run, write the last frame as PNG, exit (with --autoplay --race: the results screen)\n"
         "  --seconds S           run S seconds, then exit (default: until quit; 3 with --screenshot)\n"
         "  --fps                 show the frame-rate counter (last, average, lowest and highest)\n"
         "  --record-frames N     developer: record N frames of the first scene after start-up with a\n"
         "                        transparent background into the pictures folder (Screenshots, ...)\n"
         "  --account ACTION      register, login or logout, then exit (one JSON line; with\n"
         "                        --email E [--name N] --password-stdin; exit 3 on an online error)\n"
         "  --email E             the account's e-mail address\n"
         "  --name N              pilot name of a new account\n"
         "  --password-stdin      read the account password from the first line of standard input\n"
         "  -h, --help            this text\n"
         "  --version             the version\n"
         "\n"
         "Environment:\n"
         "  COUNTERSTEER_CONTENT  the game's content folder (default: share/countersteer beside the\n"
         "                        installed bin folder, or the source tree's content)\n"
         "  COUNTERSTEER_SERVER   base address of the online service when --server is not given\n"
         "  COUNTERSTEER_NOW      the game's local date and time when --now is not given\n"
         "  COUNTERSTEER_BREAK_SECONDS\n"
         "                        length of a sponsor break in seconds (0 to 600; scripts and tests)\n"
         "  XDG_DATA_HOME         the saved game: $XDG_DATA_HOME/countersteer (~/.local/share/countersteer)\n"
         "  XDG_STATE_HOME        the log: $XDG_STATE_HOME/countersteer/countersteer.log\n"
         "                        (~/.local/state/countersteer), a new file every 1 MiB, three old ones kept\n"
         "  XDG_CACHE_HOME        caches: $XDG_CACHE_HOME/countersteer (~/.cache/countersteer)\n"
         "  XDG_CONFIG_HOME       gamepad mappings: $XDG_CONFIG_HOME/countersteer/gamecontrollerdb.txt\n"
         "                        (~/.config), and user-dirs.dirs, which names the pictures folder\n"
         "  XDG_PICTURES_DIR      pictures: $XDG_PICTURES_DIR/Countersteer (~/Pictures/Countersteer)\n"
         "  HOME                  where the folders above are when their variables are not set\n"
         "  LC_ALL, LC_MESSAGES, LANG\n"
         "                        the system language (the first one set), used until one is chosen\n"
         "  DISPLAY, WAYLAND_DISPLAY\n"
         "                        the desktop to open the window on; with neither the game runs headless\n"
         "  DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR\n"
         "                        the session bus of the desktop keyring that keeps the account password\n"
         "                        (without one it is kept in an encrypted file in the data folder)\n"
         "\n"
         "Exit status: 0 done; 1 failed (a script step, content, a screenshot); 2 bad command line or\n"
         "script; 3 the race tier is locked, or (--account) the online service refused or could not be\n"
         "reached; 4 the selected car does not meet the race's restrictions.\n";
}

bool ValidServerAddress(const std::string& url) {
  return (url.rfind("http://", 0) == 0 && url.size() > 7) || (url.rfind("https://", 0) == 0 && url.size() > 8);
}

bool ParseNow(const std::string& text, long long& ticks) {
  // Fixed positions: digits everywhere but the separators, nothing before or after.
  const size_t n = text.size();
  // "2030-05-01T12:30" is 16 characters, and ":45" for the seconds makes it 19. No other length
  // can fit the fixed positions.
  if (n != 16 && n != 19) return false;
  for (size_t i = 0; i < n; ++i) {
    // A '0' in want stands for any digit, not for a zero. Position 16 is reached only in the
    // 19-character form, where it holds the colon before the seconds.
    char want = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
    if (want == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != want) return false;
  }
  // atoi reports no errors, but the loop above has already limited these pieces to digits, and at
  // most four of them, so it can neither fail nor overflow.
  auto num = [&](size_t at, size_t len) { return std::atoi(text.substr(at, len).c_str()); };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = n == 19 ? num(17, 2) : 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule: 2024 is a leap year, 2100 is not, because it divides by 100 but not by
  // 400, and 2000 is.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is tested before kDays[mo - 1] is evaluated; moving the day test forward would index
  // outside the table for month 00 or 13. February gains a day in leap years, so 2024-02-29 passes
  // and 2023-02-29 fails. Hours, minutes and seconds need no lower bound, as a minus sign has
  // already been refused.
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0) || h > 23 || mi > 59 ||
      s > 59)
    return false;
  // ticks is written only here, so a refused text leaves the caller's value alone.
  ticks = engine::DateTime::Make(y, mo, d, h, mi, s).ticks;
  return true;
}

// The option wins over the environment. After a successful ParseOptions the option's text has
// already passed ParseNow, so a failure here comes from the variable, and "from" makes the message
// name the right source.
bool ResolveNow(AppOptions& o, std::string& error) {
  const char* env = std::getenv("COUNTERSTEER_NOW");
  std::string from = "--now";
  // getenv returns null for an unset variable, and an empty one is treated the same way. A value
  // found is copied into o.now, so later code has one field to look at.
  if (o.now.empty() && env && *env) {
    o.now = env;
    from = "COUNTERSTEER_NOW";
  }
  if (o.now.empty()) return true;
  long long ticks = 0;
  if (!ParseNow(o.now, ticks)) {
    error = from + " needs a local date and time YYYY-MM-DDTHH:MM[:SS], got \"" + o.now + "\"";
    return false;
  }
  return true;
}
namespace {
// Longer runs would not fit the frame counter at every frame rate we run at.
constexpr double kMaxSeconds = 86400;
}  // namespace

// Fields not named on the command line keep what the caller passed in, so the defaults of
// AppOptions matter: race stays -1 and seconds stays 0. If an option is repeated, the last value
// wins.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves i past it, which is why i is captured by
    // reference and the loop counts by index. Only a leading "--" is refused, so "--seconds -5"
    // gets through to the number check and its more exact message. An empty argument is accepted
    // here; options that cannot use one test for it themselves.
    auto value = [&](std::string& dst) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      dst = args[++i];
      return true;
    };
    std::string v;
    // Help and version only set a flag. The walk goes on, so an unknown option later on the line
    // still makes the parse fail.
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--demo") o.demo = true;
    else if (a == "--fps") o.fps = true;
    else if (a == "--tandem") o.tandem = true;
    else if (a == "--events") o.events = true;
    else if (a == "--now") { if (!value(o.now)) return false; }
    else if (a == "--console") o.console = true;
    else if (a == "--online") o.online = true;
    else if (a == "--watch") { if (!value(o.watch)) return false; }
    else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
      // An empty folder name must not quietly become the player's real save folder.
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder, got \"\"";
        return false;
      }
    }
    else if (a == "--server") {
      if (!value(o.server)) return false;
      if (!ValidServerAddress(o.server)) {
        error = "--server needs an http:// or https:// address, got \"" + o.server + "\"";
        return false;
      }
    }
    else if (a == "--account") { if (!value(o.account)) return false; }
    else if (a == "--email") { if (!value(o.email)) return false; }
    else if (a == "--name") { if (!value(o.name)) return false; }
    else if (a == "--password-stdin") o.passwordStdin = true;
    else if (a == "--lang") { if (!value(o.lang)) return false; }
    else if (a == "--platform") { if (!value(o.platform)) return false; }
    else if (a == "--script") { if (!value(o.script)) return false; }
    else if (a == "--screenshot") { if (!value(o.screenshot)) return false; }
    else if (a == "--track") { if (!value(o.track)) return false; }
    else if (a == "--tier") { if (!value(o.tier)) return false; }
    else if (a == "--save-ghost") { if (!value(o.saveGhost)) return false; }
    else if (a == "--ghost") {
      // "-" is a value here (standard input), not the start of an option.
      if (i + 1 >= args.size() || (args[i + 1] != "-" && args[i + 1].rfind("--", 0) == 0)) {
        error = a + " needs a value";
        return false;
      }
      o.ghost = args[++i];
    }
    else if (a == "--race") {
      if (!value(v)) return false;
      char* end = nullptr;
      // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
      // refused. A number too large for long comes back as the largest long, which the upper limit
      // then catches.
      long r = std::strtol(v.c_str(), &end, 10);
      if (*end != '\0' || r < 0 || r > 100000) {
        error = "--race needs a race number, got \"" + v + "\"";
        return false;
      }
      o.race = static_cast<int>(r);
    } else if (a == "--record-frames") {
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // Zero is refused because recordFrames uses it to mean that nothing is recorded.
      if (v.empty() || *end != '\0' || n < 1 || n > 100000) {
        error = "--record-frames needs a number of frames from 1 to 100000, got \"" + v + "\"";
        return false;
      }
      o.recordFrames = static_cast<int>(n);
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      char* end = nullptr;
      double s = std::strtod(v.c_str(), &end);
      // strtod also reads "inf" and "nan"; isfinite stops both, and NaN would otherwise slip past
      // the comparison with zero. Empty text reads as 0 and is refused as not positive.
      if (*end != '\0' || !std::isfinite(s) || s <= 0) {
        error = "--seconds needs a positive number, got \"" + v + "\"";
        return false;
      }
      // The limit itself is allowed: 86400 passes and 86401 is refused.
      if (s > kMaxSeconds) {
        error = "--seconds is at most 86400 (a day), got \"" + v + "\"";
        return false;
      }
      o.seconds = s;
      // Lets the screenshot default further down tell a length the user chose from the initial 0.
      o.secondsGiven = true;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // The rules between options start here, after the loop, because a partner option may come later
  // on the line than the one that needs it.
  if (o.tandem && (!o.autoplay || o.track.empty())) {
    error = "--tandem needs --autoplay and --track NAME";
    return false;
  }
  if (o.online) {
    // The two sides are equal when both options are given or neither is. With --autoplay and
    // --watch 42 it compares true with true, with neither it compares false with false, and both
    // end in the error.
    if (o.autoplay == !o.watch.empty()) {
      error = "--online needs --autoplay or --watch USERID (one of them)";
      return false;
    }
    // race starts at -1, so race number 0 counts as given.
    if (!o.saveGhost.empty() || o.race >= 0 || !o.track.empty()) {
      error = "--online runs the week's event: --race, --track and --save-ghost do not go with it";
      return false;
    }
    // Digits only and at most nine of them: the largest accepted id, 999999999, still fits a
    // 32-bit signed integer, while ten digits might not.
    if (!o.watch.empty() && (o.watch.find_first_not_of("0123456789") != std::string::npos || o.watch.size() > 9)) {
      error = "--watch needs a user id, got \"" + o.watch + "\"";
      return false;
    }
    // With --online the ghost value is a word or a user id, so a file name or "-" that would do
    // for --race is refused here.
    if (!o.ghost.empty() && o.ghost != "above" && o.ghost != "none" &&
        (o.ghost.find_first_not_of("0123456789") != std::string::npos || o.ghost.size() > 9)) {
      error = "--online --ghost needs above, none or a user id, got \"" + o.ghost + "\"";
      return false;
    }
  } else if (!o.watch.empty()) {
    error = "--watch goes with --online";
    return false;
  }
  // Outside the online event both ghost options need a race driven by the autopilot. When both are
  // given without one, the message names --save-ghost.
  if (!o.online && (!o.saveGhost.empty() || !o.ghost.empty()) && !(o.autoplay && o.race >= 0)) {
    error = std::string(o.saveGhost.empty() ? "--ghost" : "--save-ghost") + " goes with --autoplay --race ID";
    return false;
  }
  // Zero seconds means run until quit, so a screenshot run without a length gets 3 seconds in
  // order to end by itself. A length given by the user is kept.
  if (!o.screenshot.empty() && !o.secondsGiven) o.seconds = 3;
  if (!o.now.empty()) {
    long long ticks = 0;
    // Checked already at this point so that a bad option fails the parse itself; ResolveNow makes
    // the same check for a date from the environment.
    if (!ParseNow(o.now, ticks)) {
      error = "--now needs a local date and time YYYY-MM-DDTHH:MM[:SS], got \"" + o.now + "\"";
      return false;
    }
  }
  return true;
}

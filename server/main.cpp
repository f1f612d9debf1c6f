// countersteer-server: the reference online service, and its event command.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/http_front.h"
#include "server/service.h"
#include "server/store.h"

#ifndef CS_VERSION
// Used when the build does not define the version.
#define CS_VERSION "0.0.0"
#endif

using namespace csserver;

namespace {

// Goes to standard output for --help and to standard error after a usage problem. The defaults
// named here repeat the initialisers in Options, so change both together.
const char* kUsage =
    "Usage: countersteer-server [options]\n"
    "       countersteer-server event set (--db FILE | --postgres CONNINFO) --id ID --definition FILE.json [--bonus TEXT]\n"
    "       countersteer-server event show (--db FILE | --postgres CONNINFO)\n"
    "\n"
    "Serves the Countersteer online protocol (docs/online.md). Prints {\"listening\": \"http://HOST:PORT\"} as its\n"
    "first line once it accepts requests; stops on SIGINT or SIGTERM.\n"
    "\n"
    "  --listen HOST:PORT    address to serve (default 127.0.0.1:8650; port 0 picks a free one; [::1]:PORT for IPv6)\n"
    "  --db FILE             SQLite database file (default countersteer.db)\n"
    "  --postgres CONNINFO   PostgreSQL connection string instead of --db, for several processes behind one\n"
    "                        address (keep passwords in PGPASSWORD or ~/.pgpass, not on the command line)\n"
    "  --outbox DIR          folder the forgotten-password mails are written to (default: \"outbox\" beside the\n"
    "                        database file); nothing is sent, a mail system of your own may pick them up\n"
    "  --public-url URL      the address players reach this service at, for the links in mails\n"
    "                        (default: the listening address)\n"
    "  --min-version V       refuse clients whose version tag is below V (\"1.23\" for 1.2.3; default: none)\n"
    "  --session-days N      how long a login lasts (default 30)\n"
    "  --rate N              requests per second per address (default 50, bursts of twice that; 0: no limit)\n"
    "  --auth-rate N         register, login and forgotten-password requests per minute per address\n"
    "                        (default 20; 0: no limit)\n"
    "  --access-log FILE     one line per request: address, method, path (never the query), status, bytes\n"
    "                        (\"-\": standard error; default: none)\n"
    "  --hash-memory-mib N   memory of one argon2id password hash (default 64, at least 1)\n"
    "  --help, --version\n"
    "\n"
    "event set makes the event current (the leaderboard starts empty for a new id); the definition is the\n"
    "JSON of a race definition, the bonus the prize the event's winner keeps (\"CarID 7\").\n"
    "Exit codes: 0 done, 1 the database or the address failed, 2 bad usage.\n";

// Returns the exit code for bad usage, so callers can write "return Usage(...)".
int Usage(const std::string& problem) {
  std::fprintf(stderr, "countersteer-server: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// Holds the options of the server and of the event command alike; the callers check after parsing
// which ones they need or refuse. An empty string means the option was not given.
struct Options {
  std::string listen = "127.0.0.1:8650", db = "countersteer.db", postgres, outbox, publicUrl, accessLog;
  std::string id, definition, bonus;
  // Tells an explicit --bonus "" from no --bonus at all, so main can refuse it even when empty.
  bool bonusGiven = false;
  double minVersion = 0, sessionDays = 30, rate = 50, authRate = 20, hashMemoryMib = 64;
};

bool Number(const std::string& text, double& out, double min) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "30d" stops at the d and fails. Empty text needs its own
  // test, as strtod ends at its NUL. Written as !(v >= min), the check also refuses NaN, and the
  // upper limit refuses infinity and keeps the later conversions to bytes and seconds within 64
  // bits.
  if (text.empty() || *end != '\0' || !(v >= min) || v > 1e9) return false;
  out = v;
  return true;
}

// Reads options starting at index from: 0 for the server, 2 after "event set" or "event show".
// Stops at the first problem with error filled in; o then holds what was read up to there. A
// repeated option keeps its last value.
bool ParseArgs(const std::vector<std::string>& args, size_t from, Options& o, std::string& error) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    auto value = [&]() {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Advances the loop's own index, so the value is not read as an option in the next round.
      v = args[++i];
      return true;
    };
    auto number = [&](double& out, double min) {
      if (!value()) return false;
      if (!Number(v, out, min)) {
        error = a + " needs a number of at least " + std::to_string(static_cast<int>(min)) + ", got \"" + v + "\"";
        return false;
      }
      return true;
    };
    bool ok = true;
    // The && leaves the field alone when the value is missing. The comma expression turns the
    // assignment into true, so an empty value is accepted as well.
    if (a == "--listen") ok = value() && (o.listen = v, true);
    else if (a == "--db") ok = value() && (o.db = v, true);
    else if (a == "--postgres") ok = value() && (o.postgres = v, true);
    else if (a == "--outbox") ok = value() && (o.outbox = v, true);
    else if (a == "--public-url") ok = value() && (o.publicUrl = v, true);
    else if (a == "--access-log") ok = value() && (o.accessLog = v, true);
    else if (a == "--id") ok = value() && (o.id = v, true);
    else if (a == "--definition") ok = value() && (o.definition = v, true);
    else if (a == "--bonus") ok = value() && (o.bonus = v, o.bonusGiven = true);
    else if (a == "--min-version") ok = number(o.minVersion, 0);
    else if (a == "--session-days") ok = number(o.sessionDays, 0.001);
    else if (a == "--rate") ok = number(o.rate, 0);
    else if (a == "--auth-rate") ok = number(o.authRate, 0);
    else if (a == "--hash-memory-mib") ok = number(o.hashMemoryMib, 1);
    else {
      error = "unknown option " + a;
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

std::unique_ptr<Store> OpenStore(const Options& o) {
  std::string error;
  std::unique_ptr<Store> store = Store::Open(o.db, o.postgres, error);
  if (!store)
    std::fprintf(stderr, "countersteer-server: cannot open the %s database: %s\n", o.postgres.empty() ? "SQLite" : "PostgreSQL",
                 error.c_str());
  return store;
}

ServiceOptions ServiceOptionsOf(const Options& o) {
  ServiceOptions s;
  // Mebibytes to bytes: the default 64 gives 67,108,864. The number of passes keeps its own
  // default.
  s.hashCost.memoryBytes = static_cast<size_t>(o.hashMemoryMib * 1024 * 1024);
  s.sessionSeconds = static_cast<int64_t>(o.sessionDays * 86400);
  s.minVersion = o.minVersion;
  s.ratePerSecond = o.rate;
  // Twice the rate, but at least 1: a rate of 50 allows bursts of 100, while 0.2 would give 0.4,
  // less than one whole request.
  s.rateBurst = std::max(1.0, o.rate * 2);
  s.authPerMinute = o.authRate;
  s.authBurst = std::max(1.0, o.authRate);
  // Without --outbox the folder goes beside the SQLite file: "data/cs.db" gives "data/outbox", and
  // a bare file name gives "outbox" in the working directory. With PostgreSQL there is no such
  // file, so the field keeps its default.
  if (!o.outbox.empty()) s.outbox = o.outbox;
  else if (o.postgres.empty()) s.outbox = std::filesystem::path(o.db).parent_path() / "outbox";
  return s;
}

// Handles "event set" and "event show" on the database directly, with no HTTP server. args[0] is
// "event" and args[1] the action, so options start at index 2. Returns the process exit code.
int EventCommand(const std::vector<std::string>& args) {
  if (args.size() < 2 || (args[1] != "set" && args[1] != "show")) return Usage("event needs set or show");
  Options o;
  std::string error;
  if (!ParseArgs(args, 2, o, error)) return Usage(error);
  if (args[1] == "set" && (o.id.empty() || o.definition.empty())) return Usage("event set needs --id and --definition");
  std::unique_ptr<Store> store = OpenStore(o);
  if (!store) return 1;
  Service service(*store, ServiceOptionsOf(o));
  if (args[1] == "show") {
    std::optional<Event> e = store->CurrentEvent();
    nlohmann::ordered_json out;
    // With no current event, id and definition are null and bonus is "", so the output has the
    // same three keys either way.
    out["id"] = e ? nlohmann::ordered_json(e->id) : nlohmann::ordered_json(nullptr);
    out["bonus"] = e ? e->bonus : "";
    out["definition"] = e ? nlohmann::ordered_json::parse(e->definition, nullptr, false) : nlohmann::ordered_json(nullptr);
    // The replace handler puts U+FFFD in place of invalid UTF-8, where dump would otherwise throw.
    std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    return 0;
  }
  std::ifstream in(o.definition, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "countersteer-server: cannot read %s\n", o.definition.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!service.SetEvent({o.id, text.str(), o.bonus}, error)) {
    std::fprintf(stderr, "countersteer-server: event not set: %s\n", error.c_str());
    // The exit code depends on the wording of the message: "definition" or "event id" in it means
    // bad input (2), anything else a failure (1). Rewording SetEvent's errors can change what
    // scripts see.
    return error.find("definition") != std::string::npos || error.find("event id") != std::string::npos ? 2 : 1;
  }
  std::printf("{\"event\": \"set\", \"id\": %s}\n", nlohmann::json(o.id).dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looks through the arguments before any parsing, so --help and --version win wherever they
  // stand, also after "event set".
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("countersteer-server %s\n", CS_VERSION);
      return 0;
    }
  }
  if (!args.empty() && args[0] == "event") return EventCommand(args);

  Options o;
  std::string error;
  if (!ParseArgs(args, 0, o, error)) return Usage(error);
  // ParseArgs accepts the event options here too; refusing them keeps a forgotten "event set" from
  // starting a server.
  if (!o.id.empty() || !o.definition.empty() || o.bonusGiven) return Usage("--id, --definition and --bonus belong to \"event set\"");
  FrontOptions front;
  if (!ParseListen(o.listen, front.host, front.port)) return Usage("--listen needs HOST:PORT, got \"" + o.listen + "\"");

  // Signals are taken by one thread of their own, so the handler threads never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so it has to be set before any are started. sigwait below also
  // needs the signals blocked, or their default action would end the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Store> store = OpenStore(o);
  if (!store) return 1;
  // The mutex and the file are declared before the server, so they are destroyed after it: the log
  // callback holds references to both.
  std::mutex logMutex;
  std::ofstream logFile;
  if (!o.accessLog.empty()) {
    if (o.accessLog != "-") {
      logFile.open(o.accessLog, std::ios::app);
      if (!logFile) {
        std::fprintf(stderr, "countersteer-server: cannot write the access log %s\n", o.accessLog.c_str());
        return 1;
      }
    }
    // Handler threads call this concurrently; the lock keeps lines whole.
    front.accessLog = [&](const std::string& line) {
      std::lock_guard lock(logMutex);
      // The file is closed here just in the "-" case, as a failed open has already ended the
      // program.
      std::ostream& out = logFile.is_open() ? static_cast<std::ostream&>(logFile) : std::cerr;
      out << UtcText(NowSeconds()) << ' ' << line << '\n';
      out.flush();
    };
  }
  Service service(*store, ServiceOptionsOf(o));
  HttpFront server(service, front);
  if (!server.Bind(error)) {
    std::fprintf(stderr, "countersteer-server: %s\n", error.c_str());
    return 1;
  }
  // Comes after Bind because with port 0 the real port is known from then on.
  service.SetPublicUrl(o.publicUrl.empty() ? server.url() : o.publicUrl);
  std::printf("{\"listening\": %s}\n", nlohmann::json(server.url()).dump().c_str());
  // Standard output into a pipe is buffered, so without the flush a program waiting for this line
  // would not see it while the server runs.
  std::fflush(stdout);
  // Waits for SIGINT or SIGTERM and stops the server from an ordinary thread, where Stop is not
  // bound by the limits of a signal handler. Stop makes Run return in the main thread.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });
  server.Run();
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the waiter when the server ended first
  // Needed before leaving main: the thread uses locals of this function, and destroying an
  // unjoined std::thread terminates the process.
  stopper.join();
  return 0;
}

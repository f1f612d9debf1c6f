// The service's endpoints as plain functions of a request: no sockets here, so tests, the fuzzer
// and the benchmarks call it directly. Every reply is one JSON object with "errorCode" (0 for
// success) and, on success, "data" where the endpoint has any.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/accounts.h"
#include "server/params.h"
#include "server/rate_limit.h"
#include "server/store.h"

namespace csserver {

// The error codes the client receives (docs/online.md lists them with their meaning).
enum ErrorCode : int {
  kOk = 0,
  kBadRequest = -1,
  kSessionExpired = -2,
  kVersionRefused = -3,
  kEmailTaken = 1,
  kBadEmail = 2,
  kBadName = 3,
  kBadPassword = 4,
  kWrongLogin = 5,
  kTooManyRequests = 6,
  kTooLarge = 7,
  kBadGhost = 8,
  kNoEvent = 9,
  kBadResetCode = 10,
  kNoGhost = 400,
  kInternal = 500,
};

struct ServiceOptions {
  HashCost hashCost;                 // per password hash
  int64_t sessionSeconds = 30 * 86400;  // how long a session token lives
  double minVersion = 0;             // client versions below this are refused (-3); 0 = none
  size_t maxGhostBytes = 1u << 20;   // Base64 text of one ghost
  size_t maxProfileBytes = 1u << 20; // JSON text of one profile snapshot
  double ratePerSecond = 50, rateBurst = 100;     // every request, per address
  double authPerMinute = 20, authBurst = 20;      // register, login, restore, reset, per address
  std::filesystem::path outbox = "outbox";        // where forgotten-password mails are written
  std::string publicUrl = "http://127.0.0.1:8650";  // how players reach this service (mail links)
  double rankingSeconds = 2;         // a leaderboard may be this old when another process wrote
};

struct Request {
  std::string method;   // "GET", "POST"
  std::string path;     // without the query
  std::string remote;   // the peer's address
  Params query;
  Params form;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

class Service {
 public:
  Service(Store& store, ServiceOptions options);

  Reply Handle(const Request& request);

  // Makes `event` current (the command line's "event set").
  bool SetEvent(const Event& event, std::string& error);

  const ServiceOptions& options() const { return options_; }
  // Before serving: the address the mail links name.
  void SetPublicUrl(std::string url) { options_.publicUrl = std::move(url); }

 private:
  struct Session {
    int code = kOk;  // kOk, kSessionExpired, kVersionRefused or kInternal
    int64_t userId = 0;
  };
  // The "token" value: a session token, "$", a platform letter and the client version.
  Session CheckToken(const std::optional<std::string>& token);

  Reply Register(const Request& r);
  Reply Login(const Request& r);
  Reply Restore(const Request& r);
  Reply ResetPassword(const Request& r);
  Reply ResetPage(const Request& r);
  Reply Change(const Request& r);
  Reply GetProfile(const Request& r);
  Reply Settings(const Request& r);
  Reply SendTrack(const Request& r);
  Reply GetTrack(const Request& r);
  Reply TopList(const Request& r);

  // The event's ranking, from the cache when it is fresh enough.
  struct Ranking {
    std::string eventId;
    double builtAt = -1;
    std::vector<Run> runs;  // best first
    std::unordered_map<int64_t, size_t> index;  // user -> position in runs
  };
  std::shared_ptr<const Ranking> RankingOf(const std::string& eventId);
  void NoteRun(const std::string& eventId, int64_t userId, int score);
  std::optional<Event> CurrentEvent();

  Store& store_;
  ServiceOptions options_;
  RateLimiter all_, auth_;
  std::mutex rankingMutex_;
  std::shared_ptr<const Ranking> ranking_;
  std::mutex eventMutex_;
  std::optional<Event> event_;
  double eventReadAt_ = -1;
  std::atomic<double> lastSweep_{-1};  // steady s of the last sweep of expired rows
};

// {"errorCode": code}
Reply ErrorReply(int code);
// {"errorCode": 0, "data": data} with `data` already JSON text; or {"errorCode": 0} when empty.
Reply DataReply(const std::string& dataJson);
double SteadySeconds();

}  // namespace csserver

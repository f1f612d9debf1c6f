/*
 * Takes a request through the rate limits and the route table to its endpoint, and holds what the
 * endpoints share: the token check, the current event and the cached leaderboard. Event and
 * leaderboard are copies of what the store holds, each under its own mutex and read again when too
 * old or when a write in this process drops them. Intervals are measured on the steady clock,
 * while times handed to the store come from NowSeconds.
 */
#include "server/service.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace csserver {

// The HTTP status stays 200 for these errors; the client tells them apart by "errorCode" alone.
Reply ErrorReply(int code) { return {200, "{\"errorCode\":" + std::to_string(code) + "}"}; }

Reply DataReply(const std::string& dataJson) {
  if (dataJson.empty()) return {200, "{\"errorCode\":0}"};
  return {200, "{\"errorCode\":0,\"data\":" + dataJson + "}"};
}

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The limiters read options_, not the moved-from parameter, which works because options_ is
// declared before them. authPerMinute becomes a rate per second: 20 a minute is one request every
// 3 s once the burst is used up.
Service::Service(Store& store, ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      all_(options_.ratePerSecond, options_.rateBurst),
      auth_(options_.authPerMinute / 60.0, options_.authBurst) {
  InitCrypto();
}

Reply Service::Handle(const Request& r) {
  if (!all_.Allow(r.remote)) return ErrorReply(kTooManyRequests);
  // Expired sessions and reset codes go now and then, not on every request.
  if (double now = SteadySeconds(), last = lastSweep_.load(); now - last > 600 &&
                                                               lastSweep_.compare_exchange_strong(last, now))
    store_.DropExpired(NowSeconds());
  const bool post = r.method == "POST", get = r.method == "GET";
  struct Route {
    const char* path;
    bool post;
    bool auth;  // counts against the login budget
    Reply (Service::*handler)(const Request&);
  };
  static const Route kRoutes[] = {
      {"/v1/register", true, true, &Service::Register},  {"/v1/login", true, true, &Service::Login},
      {"/v1/restore", true, true, &Service::Restore},    {"/v1/reset", true, true, &Service::ResetPassword},
      {"/v1/reset", false, false, &Service::ResetPage},  {"/v1/change", true, false, &Service::Change},
      {"/v1/get", false, false, &Service::GetProfile},   {"/v1/settings", false, false, &Service::Settings},
      {"/v1/send_track", true, false, &Service::SendTrack}, {"/v1/get_track", false, false, &Service::GetTrack},
      {"/v1/top_list", false, false, &Service::TopList},
  };
  // Tells a wrong method (405) from an unknown path (404).
  bool pathKnown = false;
  for (const Route& route : kRoutes) {
    if (r.path != route.path) continue;
    pathKnown = true;
    // Goes on instead of failing, because a path can have one entry per method, as /v1/reset does.
    if (route.post ? !post : !get) continue;
    // Taken only once path and method match, and on top of the general budget already charged
    // above.
    if (route.auth && !auth_.Allow(r.remote)) return ErrorReply(kTooManyRequests);
    return (this->*route.handler)(r);
  }
  if (pathKnown) return {405, "{\"errorCode\":-1}"};
  return {404, "{\"errorCode\":-1}"};
}

Service::Session Service::CheckToken(const std::optional<std::string>& token) {
  Session s;
  std::string value = token.value_or("");
  // In "abc$a1.23" the last "$" splits the secret "abc" from the tag "a1.23". Without a "$",
  // substr gets npos and the whole value is the secret.
  size_t dollar = value.rfind('$');
  std::string secret = value.substr(0, dollar);
  std::optional<int64_t> user;
  if (!secret.empty()) user = store_.SessionUser(TokenHash(secret), NowSeconds());
  if (!user) {
    s.code = kSessionExpired;
    return s;
  }
  s.userId = *user;
  // "$a1.23": a platform letter, then the version with one dot after its first digit.
  if (options_.minVersion > 0) {
    std::string tag = dollar == std::string::npos ? "" : value.substr(dollar + 1);
    char* end = nullptr;
    // Parsing starts after the platform letter: "a1.23" gives 1.23. Text left over after the
    // number, as in "a1.2x", leaves end short of the terminator and the version is refused.
    double version = tag.size() >= 2 ? std::strtod(tag.c_str() + 1, &end) : 0;
    bool readable = tag.size() >= 2 && std::isalpha(static_cast<unsigned char>(tag[0])) && end && *end == '\0';
    if (!readable || version < options_.minVersion) s.code = kVersionRefused;
  }
  return s;
}

std::optional<Event> Service::CurrentEvent() {
  // Read again at most once a second: several processes may share the store, and "event set"
  // writes to it from outside.
  std::lock_guard lock(eventMutex_);
  double now = SteadySeconds();
  if (eventReadAt_ < 0 || now - eventReadAt_ >= 1) {
    event_ = store_.CurrentEvent();
    eventReadAt_ = now;
  }
  return event_;
}

bool Service::SetEvent(const Event& event, std::string& error) {
  // With exceptions off, malformed text gives a discarded value, which is not an object and fails
  // the next check.
  nlohmann::json definition = nlohmann::json::parse(event.definition, nullptr, false);
  if (!definition.is_object()) {
    error = "the definition is not a JSON object";
    return false;
  }
  if (event.id.empty() || event.id.size() > 64) {
    error = "the event id must have 1 to 64 characters";
    return false;
  }
  if (!store_.SetEvent(event, NowSeconds())) {
    error = store_.lastError();
    return false;
  }
  std::lock_guard lock(eventMutex_);
  // A negative time makes the next CurrentEvent read the store, even within the same second.
  eventReadAt_ = -1;
  return true;
}

std::shared_ptr<const Service::Ranking> Service::RankingOf(const std::string& eventId) {
  {
    std::lock_guard lock(rankingMutex_);
    if (ranking_ && ranking_->eventId == eventId && SteadySeconds() - ranking_->builtAt < options_.rankingSeconds)
      return ranking_;
  }
  // The store is read without the lock, so a slow query does not hold up requests that find a
  // fresh cache. Several threads may build a ranking at once; the last one to finish is kept.
  // Callers hold a shared_ptr, so a list stays valid after it is replaced.
  std::optional<std::vector<Run>> runs = store_.Ranking(eventId);
  if (!runs) return nullptr;
  auto fresh = std::make_shared<Ranking>();
  fresh->eventId = eventId;
  fresh->builtAt = SteadySeconds();
  fresh->runs = std::move(*runs);
  fresh->index.reserve(fresh->runs.size());
  // Positions count from 0: the best run's player maps to 0.
  for (size_t i = 0; i < fresh->runs.size(); ++i) fresh->index.emplace(fresh->runs[i].userId, i);
  std::lock_guard lock(rankingMutex_);
  ranking_ = fresh;
  return fresh;
}

void Service::NoteRun(const std::string& eventId, int64_t userId, int score) {
  // A run this process stored is in the next leaderboard it serves, however fresh the cache.
  std::lock_guard lock(rankingMutex_);
  if (ranking_ && ranking_->eventId == eventId) ranking_ = nullptr;
}

}  // namespace csserver

// Online costs: leaderboard reads on a service with 100,000 players, and what the client adds to
// a frame while requests are in flight.
// Targets: >= 5,000 leaderboard reads per second on one core; < 50 us per frame with 10 requests
// in flight.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "online/register_online.h"
#include "online/user_service.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/log.h"
#include "platform/net/http_client.h"
#include "server/http_front.h"
#include "server/service.h"

namespace {

namespace fs = std::filesystem;
using namespace csserver;

constexpr int kPlayers = 100'000;
constexpr int kSessions = 1'000;  // players whose reads are timed, spread over the ranking

// A SQLite service whose current event has kPlayers runs, and session tokens for some of them.
struct BigService {
  fs::path dir = fs::temp_directory_path() / ("cs-bench-online-" + std::to_string(::getpid()));
  std::unique_ptr<Store> store;
  std::unique_ptr<Service> service;
  std::vector<std::string> tokens;

  BigService() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    store = Store::Open((dir / "cs.db").string(), "", error);
    ServiceOptions o;
    o.ratePerSecond = 0;
    o.authPerMinute = 0;
    o.rankingSeconds = 1e9;  // one ranking for the whole run, as between two submissions
    service = std::make_unique<Service>(*store, o);
    service->SetEvent({"1", R"({"SceneName": "track_1"})", "CarID 2"}, error);
    store->Exec("BEGIN", {});
    for (int i = 1; i <= kPlayers; ++i) {
      store->Exec("INSERT INTO accounts (id, email, name, password_hash, created) VALUES ($1, $2, $3, 'x', 'now')",
                  {i, "p" + std::to_string(i) + "@x.org", "Pilot " + std::to_string(i)});
      store->Exec("INSERT INTO runs (event_id, user_id, score, tag, multiplier, ghost, submitted) "
                  "VALUES ('1', $1, $2, '{\"Platform\":11}', 1, 'AAAA', $3)",
                  {i, (i * 7919) % 1'000'000, i});
    }
    for (int i = 0; i < kSessions; ++i) {
      std::string token = NewToken();
      store->Exec("INSERT INTO sessions (token_hash, user_id, expires) VALUES ($1, $2, $3)",
                  {TokenHash(token), 1 + i * (kPlayers / kSessions), NowSeconds() + 86400});
      tokens.push_back(token + "$i1.23");
    }
    store->Exec("COMMIT", {});
  }
  ~BigService() {
    service.reset();
    store.reset();
    fs::remove_all(dir);
  }
};

BigService& Big() {
  static BigService big;
  return big;
}

void BM_LeaderboardRead100kPlayers(benchmark::State& state) {
  BigService& big = Big();
  size_t i = 0;
  for (auto _ : state) {
    Request r;
    r.method = "GET";
    r.path = "/v1/top_list";
    r.remote = "127.0.0.1";
    r.query.Add("token", big.tokens[i++ % big.tokens.size()]);
    Reply reply = big.service->Handle(r);
    benchmark::DoNotOptimize(reply.body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeaderboardRead100kPlayers)->Unit(benchmark::kMicrosecond)->MinTime(2);

// The same reads over HTTP from one keep-alive client (parsing, sockets and the thread hand-off).
void BM_LeaderboardRead100kPlayersHttp(benchmark::State& state) {
  BigService& big = Big();
  FrontOptions fo;
  fo.port = 0;
  HttpFront front(*big.service, fo);
  std::string error;
  if (!front.Bind(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::thread serving([&] { front.Run(); });
  httplib::Client client("127.0.0.1", front.port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);  // as curl, the game's client, does
  size_t i = 0;
  for (auto _ : state) {
    auto res = client.Get(("/v1/top_list?token=" + big.tokens[i++ % big.tokens.size()]).c_str());
    if (!res || res->status != 200) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
  client.stop();
  front.Stop();
  serving.join();
}
BENCHMARK(BM_LeaderboardRead100kPlayersHttp)->Unit(benchmark::kMicrosecond)->MinTime(2)->UseRealTime();

// One frame of a headless engine while the client has 10 requests in flight (the service holds
// its replies), against the same frame with none.
void FrameWithRequests(benchmark::State& state, int inFlight) {
  std::atomic<bool> release{false};
  httplib::Server hold;
  hold.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.set_content("{\"errorCode\":0,\"data\":[]}", "application/json");
  });
  int port = hold.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { hold.listen_after_bind(); });
  engine::Log::SetEcho(false);
  engine::HeadlessBackend backend;
  engine::Engine::SetBackend(&backend);
  RegisterOnlineTypes();
  RestRequeser::TimeLimit = 1e9f;
  UserService::ServerBase = "http://127.0.0.1:" + std::to_string(port);
  auto* go = engine::GameObject::Create("UserService");
  UserService* client = go->AddComponent<UserService>();
  client->UrlGetTopList = "http://x/v1/top_list";
  UserService::Token = "t";
  for (int i = 0; i < inFlight; ++i) client->GetTopList();
  // Let the connections open before timing.
  for (int i = 0; i < 50; ++i) {
    backend.runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (auto _ : state) backend.runFrames(1);
  state.counters["in_flight"] = static_cast<double>(engine::Http::InFlight());
  release = true;
  engine::Http::Shutdown();
  engine::Engine::ResetWorld();
  engine::Engine::SetBackend(nullptr);
  hold.stop();
  serving.join();
}
void BM_FrameWith10RequestsInFlight(benchmark::State& state) { FrameWithRequests(state, 10); }
void BM_FrameWithNoRequest(benchmark::State& state) { FrameWithRequests(state, 0); }
BENCHMARK(BM_FrameWith10RequestsInFlight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithNoRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

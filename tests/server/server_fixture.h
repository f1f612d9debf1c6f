// The service over a fresh store of either backend: a SQLite file in a temporary folder, or a
// throwaway PostgreSQL cluster. Requests go straight to Service::Handle.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "pg_cluster.h"
#include "server/service.h"
#include "server/store.h"

namespace servertest {

using namespace csserver;
using nlohmann::json;

// Runs the service in this process over SQLite or PostgreSQL, so that the same test body checks
// both. SetUp opens the store and builds a service on it; Call turns encoded fields into a
// Request, hands it to Handle and parses the JSON reply, and the other request helpers go through
// Call. A test that changes the options must call Restart for them to count; accounts and runs
// survive that, as the store stays open.
enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class ServiceTest : public ::testing::TestWithParam<Backend> {
 protected:
  std::filesystem::path dir;
  std::unique_ptr<cstest::PgCluster> pg;
  std::unique_ptr<Store> store;
  std::unique_ptr<Service> service;
  ServiceOptions options;

  void SetUp() override {
    char tmpl[] = "/tmp/countersteer-server-test-XXXXXX";
    dir = mkdtemp(tmpl);
    options.hashCost = HashCost::Minimum();
    options.outbox = dir / "outbox";
    // Zero turns the limits off, so bursts of requests from one address are not refused; the
    // budget test sets its own.
    options.ratePerSecond = 0;
    options.authPerMinute = 0;
    std::string conninfo;
    if (GetParam() == Backend::Postgres) {
      pg = std::make_unique<cstest::PgCluster>();
      // A missing PostgreSQL fails the test rather than skipping it; the fatal failure here also
      // keeps the test body from running.
      ASSERT_TRUE(pg->available()) << pg->why();
      conninfo = pg->conninfo();
    }
    std::string error;
    store = Store::Open((dir / "cs.db").string(), conninfo, error);
    ASSERT_NE(store, nullptr) << error;
    Restart();
  }
  void TearDown() override {
    // Users go before what they use: the service refers to the store, and the store may be
    // connected to the cluster.
    service.reset();
    store.reset();
    pg.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A new service on the same store, with the current options.
  void Restart() { service = std::make_unique<Service>(*store, options); }

  json Call(const std::string& method, const std::string& path, const std::string& fields,
            const std::string& remote = "127.0.0.1") {
    Request r;
    r.method = method;
    r.path = path;
    r.remote = remote;
    (method == "GET" ? r.query : r.form).Parse(fields);
    Reply reply = service->Handle(r);
    // Service errors also arrive with status 200, so a test reads them with Code().
    EXPECT_EQ(reply.status, 200) << path;
    return json::parse(reply.body, nullptr, false);
  }
  json Post(const std::string& path, const std::string& fields) { return Call("POST", path, fields); }
  json Get(const std::string& path, const std::string& fields) { return Call("GET", path, fields); }
  // A reply without an errorCode yields 12345, which no test expects, so it cannot pass for
  // success.
  static int Code(const json& reply) { return reply.value("errorCode", 12345); }

  // Registers an account; its token with a version tag, as the client sends it.
  std::string Register(const std::string& email, const std::string& name = "Pilot", const std::string& pw = "pw") {
    // The arguments are joined unescaped, so callers pass them already encoded, as in "a%40x.org".
    json r = Post("/v1/register", "name=" + name + "&email=" + email + "&password=" + pw);
    EXPECT_EQ(Code(r), 0) << r.dump();
    return r["data"].value("token", "") + "$i1.23";
  }
  void SetEvent(const std::string& id, const std::string& bonus = "") {
    std::string error;
    ASSERT_TRUE(service->SetEvent({id, R"({"SceneName": "track_3"})", bonus}, error)) << error;
  }
};

}  // namespace servertest

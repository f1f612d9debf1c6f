// The service on arbitrary requests: "METHOD PATH?QUERY", a newline, then the form body. A fresh
// in-memory store per process; the fuzzer's first inputs register an account whose token later
// inputs cannot know, so most paths also run their refusals.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/service.h"
#include "server/store.h"

namespace {

csserver::Service& TheService() {
  static std::unique_ptr<csserver::Store> store = [] {
    std::string error;
    return csserver::Store::Open(":memory:", "", error);
  }();
  static std::unique_ptr<csserver::Service> service = [] {
    csserver::ServiceOptions o;
    o.hashCost = csserver::HashCost::Minimum();
    o.outbox = "/tmp/countersteer-fuzz-outbox";
    o.ratePerSecond = 0;
    o.authPerMinute = 0;
    auto s = std::make_unique<csserver::Service>(*store, o);
    std::string error;
    s->SetEvent({"1", R"({"SceneName": "track_1"})", "CarID 2"}, error);
    return s;
  }();
  return *service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t newline = input.find('\n');
  std::string head = input.substr(0, newline);
  std::string body = newline == std::string::npos ? "" : input.substr(newline + 1);
  size_t space = head.find(' ');
  csserver::Request r;
  r.method = head.substr(0, space);
  std::string target = space == std::string::npos ? "" : head.substr(space + 1);
  size_t q = target.find('?');
  r.path = target.substr(0, q);
  r.remote = "127.0.0.1";
  if (q != std::string::npos) r.query.Parse(target.substr(q + 1));
  r.form.Parse(body);
  TheService().Handle(r);
  return 0;
}

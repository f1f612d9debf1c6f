// A scripted HTTP server on 127.0.0.1 (a free port) for client tests: each path answers with the
// status, body and delay it was given, and every request is recorded with its raw query and body.
// Needs cpp-httplib (link PkgConfig::HTTPLIB).
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cstest {

class ScriptedServer {
 public:
  struct Seen {
    std::string method, path, query, body, contentType;
  };
  struct Answer {
    int status = 200;
    std::string body = "{\"errorCode\": 0}";
    int delayMs = 0;
  };

  ScriptedServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      Answer a;
      {
        std::lock_guard lock(mutex_);
        size_t q = req.target.find('?');
        seen_.push_back({req.method, req.path, q == std::string::npos ? "" : req.target.substr(q + 1), req.body,
                         req.get_header_value("Content-Type")});
        auto once = once_.find(req.path);
        if (once != once_.end() && !once->second.empty()) {
          a = once->second.front();
          once->second.erase(once->second.begin());
        } else if (auto it = answers_.find(req.path); it != answers_.end()) {
          a = it->second;
        }
      }
      if (a.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
      res.status = a.status;
      res.set_content(a.body, "application/json");
    };
    server_.set_keep_alive_max_count(1);  // no idle connection holds stop() up
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ScriptedServer() {
    server_.stop();
    thread_.join();
  }
  ScriptedServer(const ScriptedServer&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  // Every request to `path` from now on.
  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
  }
  // The next request to `path` only (queued after earlier ones).
  void answerOnce(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    once_[path].push_back(std::move(a));
  }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, std::vector<Answer>> once_;
  std::vector<Seen> seen_;
};

}  // namespace cstest

// The service on HTTP (cpp-httplib): one listening address, a pool of handler threads, a body
// limit, and an access log line per request that names the path but never its query (tokens
// travel there) nor any body.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/service.h"

namespace csserver {

struct FrontOptions {
  std::string host = "127.0.0.1";  // loopback unless told otherwise
  int port = 8650;                 // 0: any free port
  size_t maxBodyBytes = size_t{3} << 20;  // larger requests get HTTP 413
  std::function<void(const std::string&)> accessLog;  // null: none
};

class HttpFront {
 public:
  HttpFront(Service& service, FrontOptions options);
  ~HttpFront();
  // Binds the address; false with `error` when it cannot.
  bool Bind(std::string& error);
  int port() const { return port_; }
  // "http://host:port" as a client reaches it.
  std::string url() const;
  // Serves until Stop (from another thread or a signal handler's thread).
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  FrontOptions options_;
  int port_ = 0;
};

// Splits "HOST:PORT", "[V6]:PORT" or ":PORT"; false when it is not one.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace csserver

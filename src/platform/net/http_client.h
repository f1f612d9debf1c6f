// HTTP requests that never hold a frame: libcurl's multi interface, advanced once per frame
// (before Update) by an engine hook installed with the first request. A request is a shared
// handle the caller polls (`isDone`) and may abort; replies are read whole into memory.
//
// Safety the game relies on: redirects are not followed, TLS peers and host names are verified,
// only http and https are spoken, no transfer is traced, replies are capped (`maxReplyBytes`),
// and nothing here logs an address's path or query, a body or a reply. A plain-http address that
// is not loopback gets one warning per origin.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/net/url_encode.h"

namespace engine {

struct HttpLimits {
  size_t maxReplyBytes = size_t{8} << 20;  // bytes; a longer reply is a transport error
  // ms; a request nobody aborts ends here (the game's own limits are shorter and abort it).
  long backstopTimeoutMs = 60'000;
};

class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;

  // True once the transfer ended: finished, failed or aborted.
  bool isDone() const { return done_; }
  // "" when the service answered with a 2xx status; else the transport error in words ("HTTP
  // 500", "Connection refused", "reply larger than 8388608 bytes", "aborted"). Never holds the
  // address's path or query.
  const std::string& error() const { return error_; }
  long status() const { return status_; }  // HTTP status; 0 when none arrived
  const std::string& text() const { return body_; }  // the reply's bytes (also on an HTTP error)

  // Ends the transfer now (it counts as done, with the error "aborted"); later calls do nothing.
  void Abort();

 private:
  friend class Http;
  HttpRequest() = default;
  void* easy_ = nullptr;  // the curl easy handle while in flight
  bool done_ = false;
  bool tooLarge_ = false;
  long status_ = 0;
  size_t cap_ = 0;
  std::string error_;
  std::string body_;
  std::string postBody_;
  char errorBuffer_[256] = {};
  static size_t Write(char* data, size_t size, size_t count, void* self);
};

class Http {
 public:
  // Starts a GET of `url`. A request that cannot even start (malformed address) comes back done
  // with its error.
  static std::shared_ptr<HttpRequest> Get(const std::string& url);
  // Starts a POST of the fields as "application/x-www-form-urlencoded", in their order.
  static std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields);

  // Advances every transfer without waiting and finishes those that ended. The frame hook calls
  // it; tests and tools without a frame loop may call it themselves.
  static void Poll();
  // Transfers still running.
  static size_t InFlight();
  // Aborts every transfer (quit, tests).
  static void AbortAll();
  // Aborts every transfer and closes the connections kept open for reuse (quit; tests whose
  // server is about to stop).
  static void Shutdown();

  // The longest one Poll may wait for network activity while transfers run, ms (default 0: it
  // never waits). A headless run sets its frame time here, so its frames keep pace with the
  // network instead of racing through time-outs.
  static void SetWaitPerPoll(int ms);

  static void SetLimits(const HttpLimits& limits);  // for requests started from now on
  static HttpLimits Limits();

 private:
  static std::shared_ptr<HttpRequest> Start(const std::string& url, const FormFields* form);
};

}  // namespace engine

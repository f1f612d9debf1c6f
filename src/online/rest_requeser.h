// Builds the client's web requests and waits for them, frame by frame, on real time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/routine.h"
#include "platform/net/http_client.h"

class RestRequeser {
 public:
  using Request = std::shared_ptr<engine::HttpRequest>;

  // How long a request may run, s of real time (unaffected by pause or slow motion).
  static inline float TimeLimit = 5.f;

  static Request Get(const std::string& url);
  // The (name, value) pairs become a URL-encoded form in their order.
  static Request Post(const std::string& url, const engine::FormFields& fields);

  // Once per frame, while the request runs: adds the frame's unscaled time; at TimeLimit it logs
  // "Time out: {0}", aborts the transfer (a late reply is never read), calls `OnTimeOut` and ends
  // without `OnCompleet`. A finished request logs "Compleet: {0}" and goes to `OnCompleet`.
  static engine::Routine WaitForRequest(Request request, std::function<void(const Request&)> OnCompleet,
                                        std::function<void()> OnTimeOut);
};

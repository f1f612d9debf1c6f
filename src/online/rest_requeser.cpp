/*
 * Starts web requests through engine::Http and waits for one in a routine that reports either
 * completion or a timeout, not both.
 */
#include "online/rest_requeser.h"

#include "platform/core/log.h"
#include "platform/core/time.h"

RestRequeser::Request RestRequeser::Get(const std::string& url) { return engine::Http::Get(url); }

RestRequeser::Request RestRequeser::Post(const std::string& url, const engine::FormFields& fields) {
  return engine::Http::PostForm(url, fields);
}

engine::Routine RestRequeser::WaitForRequest(Request request, std::function<void(const Request&)> OnCompleet,
                                             std::function<void()> OnTimeOut) {
  float t = 0;
  while (!request->isDone()) {
    co_await engine::NextFrame();
    // Tested again after the frame, so a request that finished during it counts as complete even
    // if that frame would have reached TimeLimit.
    if (request->isDone()) break;
    t += engine::Time::unscaledDeltaTime;
    if (t >= TimeLimit) {
      engine::Log::Info("Time out: {0}", t);
      request->Abort();
      if (OnTimeOut) OnTimeOut();
      co_return;
    }
  }
  engine::Log::Info("Compleet: {0}", t);
  if (OnCompleet) OnCompleet(request);
}

/*
 * Runs HTTP transfers side by side on one curl multi handle, without a thread of its own. Start
 * sets up an easy handle, adds it to the multi handle and files the request in `running`; Poll,
 * hooked before each frame, moves the transfers on, and takes finished ones out and marks them
 * done. Abort takes one out early. The shared MultiState has no lock, so all calls belong on one
 * thread.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <map>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace engine {
namespace {

struct MultiState {
  CURLM* multi = nullptr;
  // Holds a reference to each request in flight, because curl keeps raw pointers into it. A caller
  // may therefore drop its own pointer and the transfer still runs to its end.
  std::map<CURL*, std::shared_ptr<HttpRequest>> running;
  std::set<std::string> warnedOrigins;
  HttpLimits limits;
  int waitPerPollMs = 0;
  bool hooked = false;
};

MultiState& State() {
  static MultiState s;
  return s;
}

CURLM* Multi() {
  MultiState& s = State();
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  // Null at first use and again after Shutdown, so a later request gets a new handle. The hook is
  // added only once; with nothing running, Poll returns before it touches a null handle.
  if (!s.multi && initialised) s.multi = curl_multi_init();
  if (!s.hooked) {
    s.hooked = true;
    Engine::AddHook(HookPoint::BeforeFrame, [] { Http::Poll(); });
  }
  return s.multi;
}

// A session token travels in the query of plain-http requests to any host a player configures;
// say so once per origin, without the query.
void WarnIfPlainRemote(const std::string& url) {
  std::string origin = UrlOrigin(url);
  if (origin.rfind("http://", 0) != 0 || IsLoopbackHost(UrlHost(url))) return;
  if (State().warnedOrigins.insert(origin).second)
    Log::Warning("The online service at {0} is reached over plain http: session tokens cross the network unencrypted",
                 origin);
}

}  // namespace

HttpRequest::~HttpRequest() = default;

size_t HttpRequest::Write(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  size_t n = size * count;
  // Checked before appending, so body_ never exceeds the cap: with a cap of 10 and 8 bytes held, 2
  // more fit and 3 end the transfer. tooLarge_ lets Poll tell this from other write errors.
  if (r->body_.size() + n > r->cap_) {
    r->tooLarge_ = true;
    return 0;  // curl ends the transfer with a write error
  }
  r->body_.append(data, n);
  return n;
}

void HttpRequest::Abort() {
  if (done_) return;
  MultiState& s = State();
  if (easy_) {
    CURL* easy = static_cast<CURL*>(easy_);
    curl_multi_remove_handle(s.multi, easy);
    curl_easy_cleanup(easy);
    easy_ = nullptr;
    done_ = true;
    error_ = "aborted";
    s.running.erase(easy);  // may release this object: nothing below touches it
    return;
  }
  done_ = true;
  error_ = "aborted";
}

namespace {

void Configure(CURL* easy, const std::string& url, const HttpLimits& limits) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.backstopTimeoutMs);
  // Lets curl refuse a reply by its declared length; Write counts the bytes for replies that
  // declare none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Countersteer");
}

}  // namespace

std::shared_ptr<HttpRequest> Http::Get(const std::string& url) { return Start(url, nullptr); }

std::shared_ptr<HttpRequest> Http::PostForm(const std::string& url, const FormFields& fields) {
  return Start(url, &fields);
}

std::shared_ptr<HttpRequest> Http::Start(const std::string& url, const FormFields* form) {
  CURLM* multi = Multi();
  MultiState& s = State();
  std::shared_ptr<HttpRequest> r(new HttpRequest());
  // Copied per request, so a later SetLimits does not change a transfer already started.
  r->cap_ = s.limits.maxReplyBytes;
  CURL* easy = curl_easy_init();
  if (!easy) {
    r->done_ = true;
    r->error_ = "the HTTP client could not start a transfer";
    return r;
  }
  WarnIfPlainRemote(url);
  Configure(easy, url, s.limits);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::Write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
  if (form) {
    // curl does not copy CURLOPT_POSTFIELDS, so the body must live in the request until the handle
    // is cleaned up.
    r->postBody_ = FormBody(*form);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->postBody_.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->postBody_.c_str());
  }
  // Also fails when Multi() returned null. The caller still gets a request, already done and with
  // an error, never a null pointer.
  if (CURLMcode rc = curl_multi_add_handle(multi, easy); rc != CURLM_OK) {
    curl_easy_cleanup(easy);
    r->done_ = true;
    r->error_ = curl_multi_strerror(rc);
    return r;
  }
  r->easy_ = easy;
  s.running[easy] = r;
  return r;
}

void Http::Poll() {
  MultiState& s = State();
  if (s.running.empty()) return;
  int still = 0;
  if (s.waitPerPollMs > 0) curl_multi_poll(s.multi, nullptr, 0, s.waitPerPollMs, nullptr);
  curl_multi_perform(s.multi, &still);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(s.multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    // Both fields are copied out first: the message is no longer valid once its handle is removed
    // below.
    CURL* easy = m->easy_handle;
    CURLcode result = m->data.result;
    auto it = s.running.find(easy);
    if (it == s.running.end()) continue;
    // Taken before the erase, which may drop the last other reference; the handle still points
    // into the request until its cleanup.
    std::shared_ptr<HttpRequest> r = it->second;
    s.running.erase(it);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r->status_);
    // Tested first, since a transfer stopped by Write would otherwise be reported as a plain write
    // error.
    if (r->tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
      r->error_ = "reply larger than " + std::to_string(r->cap_) + " bytes";
    } else if (result != CURLE_OK) {
      r->error_ = r->errorBuffer_[0] ? r->errorBuffer_ : curl_easy_strerror(result);
    } else if (r->status_ < 200 || r->status_ > 299) {
      // Redirects are not followed, so a 302 ends here as "HTTP 302".
      r->error_ = "HTTP " + std::to_string(r->status_);
    }
    curl_multi_remove_handle(s.multi, easy);
    curl_easy_cleanup(easy);
    r->easy_ = nullptr;
    r->done_ = true;
  }
}

size_t Http::InFlight() { return State().running.size(); }

void Http::AbortAll() {
  auto running = State().running;  // Abort edits the map
  for (auto& [easy, r] : running) r->Abort();
}

void Http::Shutdown() {
  AbortAll();
  MultiState& s = State();
  if (s.multi) {
    curl_multi_cleanup(s.multi);  // closes the pooled connections
    s.multi = nullptr;
  }
}

void Http::SetWaitPerPoll(int ms) { State().waitPerPollMs = ms > 0 ? ms : 0; }

void Http::SetLimits(const HttpLimits& limits) { State().limits = limits; }
HttpLimits Http::Limits() { return State().limits; }

}  // namespace engine

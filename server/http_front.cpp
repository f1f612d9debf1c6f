/*
 * Translates between HTTP and the Service. The constructor registers catch-all GET and POST
 * handlers that fill a Request, pass it to Service::Handle and copy the Reply back. Bind must
 * succeed before Run, which blocks until Stop, and before url, which needs the bound port. The
 * handlers keep a reference to the service, so it must outlive the serving.
 */
#include "server/http_front.h"

#include <httplib.h>

#include <chrono>

namespace csserver {

struct HttpFront::Impl {
  httplib::Server server;
};

HttpFront::HttpFront(Service& service, FrontOptions options) : impl_(std::make_unique<Impl>()), options_(std::move(options)) {
  auto handle = [&service](const httplib::Request& req, const std::string& body, httplib::Response& res) {
    Request r;
    r.method = req.method;
    r.path = req.path;
    r.remote = req.remote_addr;
    // Takes the query from the raw target, not from the library's parsed parameters: "/a?x=1"
    // gives "x=1".
    if (size_t q = req.target.find('?'); q != std::string::npos) r.query.Parse(std::string_view(req.target).substr(q + 1));
    if (req.method == "POST") r.form.Parse(body);
    Reply reply = service.Handle(r);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
  };
  httplib::Server& s = impl_->server;
  s.Get(".*", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, std::string(), res); });
  // The library refuses a URL-encoded form it parses itself beyond 8 KiB (HTTP 413), less than
  // one recorded run: posts read their body here, still within the payload limit, and the
  // service parses the form.
  s.Post(".*", [handle](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    std::string body;
    if (!read([&body](const char* data, size_t length) {
          body.append(data, length);
          return true;
        })) {
      // Keeps an error status the library has already set, such as 413, and falls back to 400.
      if (res.status < 400) res.status = 400;
      return;
    }
    handle(req, body, res);
  });
  s.set_payload_max_length(options_.maxBodyBytes);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  s.set_keep_alive_timeout(5);
  // Small JSON replies on kept-alive connections: without this, Nagle and delayed ACKs add tens
  // of milliseconds to every second request.
  s.set_tcp_nodelay(true);
  if (options_.accessLog) {
    auto log = options_.accessLog;
    // Runs on the handler threads, so accessLog must cope with concurrent calls.
    s.set_logger([log](const httplib::Request& req, const httplib::Response& res) {
      log(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " +
          std::to_string(res.body.size()));
    });
  }
}

HttpFront::~HttpFront() = default;

bool HttpFront::Bind(std::string& error) {
  httplib::Server& s = impl_->server;
  if (options_.port == 0) {
    // The system picks the port; port_ keeps the one it chose, so url() does not show 0.
    port_ = s.bind_to_any_port(options_.host);
    if (port_ <= 0) {
      error = "cannot listen on " + options_.host;
      return false;
    }
    return true;
  }
  if (!s.bind_to_port(options_.host, options_.port)) {
    error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    return false;
  }
  port_ = options_.port;
  return true;
}

std::string HttpFront::url() const {
  std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return "http://" + host + ":" + std::to_string(port_);
}

void HttpFront::Run() { impl_->server.listen_after_bind(); }
void HttpFront::Stop() { impl_->server.stop(); }

bool ParseListen(const std::string& text, std::string& host, int& port) {
  // Splits at the last colon, as an IPv6 address has its own: "[::1]:8650" gives "::1" and 8650,
  // and ":8650" falls back to loopback. host and port are written on success alone.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon), p = text.substr(colon + 1);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) h = "127.0.0.1";
  // Five digits at most, so stoi cannot overflow: 99999 still parses and then fails the range
  // check. 0 is allowed and means any free port.
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  int v = std::stoi(p);
  if (v > 65535) return false;
  host = h;
  port = v;
  return true;
}

}  // namespace csserver

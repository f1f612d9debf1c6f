// A blocking TCP exchange with a hard limit: resolve, connect, read until the peer closes. Used by
// the daytime time query, which blocks its caller by design; the limit keeps that bounded.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

struct TcpReadResult {
  bool ok = false;     // the peer closed the connection after sending (or sending nothing)
  std::string text;    // what arrived, at most `maxBytes`
  std::string error;   // why it failed, when !ok
};

// Everything the peer at host:port sends until it closes the connection. The whole exchange
// (resolution included) ends after `timeoutMs`; more than `maxBytes` is a failure.
TcpReadResult TcpReadUntilClose(const std::string& host, int port, int timeoutMs, size_t maxBytes);

}  // namespace engine

// The date and time from public Internet time servers over the daytime protocol (TCP port 13).
// Blocking by design; nothing in the game calls it on the frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/time.h"

namespace online {

struct DaytimeServers {
  std::vector<std::string> hosts;  // tried in a shuffled order, the first `tries` of them
  int port = 13;
  int tries = 5;
  int limitMs = 2000;     // per host, resolution included
  size_t maxBytes = 256;  // a daytime reply is one short line
};

// Ten public NIST daytime servers on port 13.
DaytimeServers DefaultDaytimeServers();

// The UTC moment of a NIST daytime reply ("\nJJJJJ YR-MO-DA HH:MM:SS TT L H msADV UTC(NIST) OTM"),
// accepted only when the server's health flag (sixth field) is "0".
std::optional<engine::DateTime> ParseDaytime(std::string_view reply);

// Local date and time from the first healthy server; DateTime{} (year 1) when none answered.
engine::DateTime QueryDate(const DaytimeServers& servers);

}  // namespace online

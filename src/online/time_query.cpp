/*
 * Gets the current date from public NIST time servers, so the device's own date is not relied on.
 * UserService::GetDate gives the default hosts to QueryDate, which asks them in random order until
 * ParseDaytime accepts a reply, then shifts the UTC time by the device's offset. When no attempt
 * succeeds the result is a default DateTime, which callers have to treat as no answer.
 */
#include "online/time_query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "online/user_service.h"
#include "platform/net/tcp_client.h"

namespace online {
namespace {

std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(by, start);
    // Neighbouring separators give empty parts, so a doubled space moves the later parts up by one
    // index.
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool Number(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

DaytimeServers DefaultDaytimeServers() {
  DaytimeServers s;
  s.hosts = {"time-a-g.nist.gov",   "time-b-g.nist.gov",   "time-c-g.nist.gov",   "time-d-g.nist.gov",
             "time-a-wwv.nist.gov", "time-b-wwv.nist.gov", "time-c-wwv.nist.gov", "time-d-wwv.nist.gov",
             "time-a-b.nist.gov",   "time-b-b.nist.gov"};
  return s;
}

std::optional<engine::DateTime> ParseDaytime(std::string_view reply) {
  std::vector<std::string_view> parts = Split(reply, ' ');
  // Part 1 is the date, part 2 the time and part 5 the server's health digit; a reply with a digit
  // other than 0 is refused.
  if (parts.size() < 6 || parts[5] != "0") return std::nullopt;
  std::vector<std::string_view> date = Split(parts[1], '-');
  std::vector<std::string_view> time = Split(parts[2], ':');
  int y, mo, d, h, mi, s;
  if (date.size() != 3 || time.size() != 3 || !Number(date[0], y) || !Number(date[1], mo) || !Number(date[2], d) ||
      !Number(time[0], h) || !Number(time[1], mi) || !Number(time[2], s))
    return std::nullopt;
  if (y < 0 || y > 99 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 ||
      s < 0)
    return std::nullopt;
  // Two-digit years count from 2000, so 25 becomes 2025. Second 60, a leap second, is accepted
  // above and stored as 59.
  return engine::DateTime::Make(2000 + y, mo, d, h, mi, std::min(s, 59));
}

engine::DateTime QueryDate(const DaytimeServers& servers) {
  std::vector<std::string> order = servers.hosts;
  std::shuffle(order.begin(), order.end(), std::mt19937(std::random_device{}()));
  // Capped by the host count, so the index stays inside the list.
  int tries = std::min<int>(servers.tries, static_cast<int>(order.size()));
  for (int i = 0; i < tries; ++i) {
    engine::TcpReadResult r = engine::TcpReadUntilClose(order[i], servers.port, servers.limitMs, servers.maxBytes);
    if (!r.ok || r.text.empty()) continue;
    if (auto utc = ParseDaytime(r.text)) {
      // The wall clock knows the device's offset from UTC.
      engine::TimeSpan offset = engine::Clock::Now() - engine::Clock::UtcNow();
      constexpr double kMinute = 60.0 * engine::TimeSpan::kTicksPerSecond;
      // The two clock reads happen moments apart, so their difference can miss a whole minute
      // slightly: 3599.9999 s is rounded to 3600 s, exactly one hour.
      return *utc + engine::TimeSpan{static_cast<int64_t>(std::llround(offset.ticks / kMinute) * kMinute)};
    }
  }
  return engine::DateTime{};
}

}  // namespace online

engine::DateTime UserService::GetDate() { return online::QueryDate(online::DefaultDaytimeServers()); }

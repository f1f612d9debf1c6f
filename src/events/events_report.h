// The event pages as one JSON line, for `countersteer --events` and the tests that check it.
#pragma once

#include <string>

class SpecialEvents;
class ProEvents;

// {"now": …, "special": {…}, "pro": {…}}; a page that is absent reports null.
std::string EventsReportJson(const SpecialEvents* special, const ProEvents* pro);

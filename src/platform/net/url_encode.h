// Percent-encoding of query and form values, and the few facts about an address the client needs
// (its origin, whether it is loopback) without ever handing its path or query to a log.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) and "$" becomes %XX
// (upper-case hex). "$" stays because the service's version tags ("$a1.23") travel in it and the
// service has always received it bare.
std::string PercentEncode(std::string_view value);

// "name=value&name=value" in the given order, names and values percent-encoded.
std::string FormBody(const FormFields& fields);

// The inverse of PercentEncode ("+" read as a space, as forms send it). A "%" not followed by two
// hex digits is kept as it stands.
std::string PercentDecode(std::string_view text);

// "scheme://host[:port]" of `url` (lower-case scheme), or "" when it has none.
std::string UrlOrigin(std::string_view url);
// The host of `url` without brackets or port; "" when none.
std::string UrlHost(std::string_view url);
// `url` with its origin replaced by `base` (which may carry a path prefix): "https://a/x/login"
// on "http://127.0.0.1:8650/p" gives "http://127.0.0.1:8650/p/x/login". `url` without an origin is
// appended to `base`.
std::string RebaseUrl(std::string_view url, std::string_view base);
// True for localhost, 127.0.0.0/8 and ::1.
bool IsLoopbackHost(std::string_view host);

}  // namespace engine

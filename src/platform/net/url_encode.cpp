/*
 * Builds and reads percent-encoded text and takes addresses apart by plain string search, keeping
 * no state between calls. FormBody runs its names and values through PercentEncode, and
 * PercentDecode reads such text back. UrlOrigin carries the address half: UrlHost cuts its result
 * down to the host, and RebaseUrl uses its length to find where the rest of the address starts.
 */
#include "platform/net/url_encode.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

bool Unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '$';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() + value.size() / 2);
  for (unsigned char c : value) {
    if (Unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high four bits pick the first digit and the low four the second: byte 0xE9 gives 14
      // and 9, so "%E9". The loop variable is unsigned so that bytes above 127 cannot turn into a
      // negative index.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string FormBody(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // An earlier field leaves at least its "=" in `out`, so even an empty name with an empty value
    // is followed by a separator.
    if (!out.empty()) out.push_back('&');
    out += PercentEncode(name);
    out.push_back('=');
    out += PercentEncode(value);
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string UrlOrigin(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return "";
  for (size_t i = 0; i < scheme; ++i)
    if (!std::isalpha(static_cast<unsigned char>(url[i]))) return "";
  size_t end = url.find_first_of("/?#", scheme + 3);
  std::string origin(url.substr(0, end == std::string_view::npos ? url.size() : end));
  std::transform(origin.begin(), origin.begin() + static_cast<long>(scheme), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

std::string UrlHost(std::string_view url) {
  std::string origin = UrlOrigin(url);
  if (origin.empty()) return "";
  std::string_view rest = std::string_view(origin).substr(origin.find("://") + 3);
  // User info goes first because it may hold a colon of its own: "u:p@[::1]:80" becomes
  // "[::1]:80", from which the bracket case returns "::1".
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    return std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

std::string RebaseUrl(std::string_view url, std::string_view base) {
  std::string b(base);
  while (!b.empty() && b.back() == '/') b.pop_back();
  std::string origin = UrlOrigin(url);
  std::string_view rest = url.substr(origin.size());
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?') b.push_back('/');
  return b + std::string(rest);
}

bool IsLoopbackHost(std::string_view host) {
  std::string h(host);
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (h == "localhost" || h == "::1") return true;
  // 127.0.0.0/8 as an address literal, not a name that merely starts with "127."
  return h.rfind("127.", 0) == 0 && h.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace engine

/*
 * Splits a query string or form body at "&", then each piece at its first "=", and only then
 * decodes both halves, so an escaped "&" or "=" stays inside its name or value. Parse appends the
 * pairs in the order of the text, and repeated names are kept. Get scans from the front, so the
 * earliest pair wins.
 */
#include "server/params.h"

namespace csserver {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
      // "%4a" gives 4 * 16 + 10 = 74, the letter "J"; the loop then skips both digits.
      out.push_back(static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool Params::Parse(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t amp = text.find('&', start);
    std::string_view piece = text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    start = amp == std::string_view::npos ? text.size() : amp + 1;
    if (piece.empty()) continue;
    if (fields_.size() == kMaxFields) return false;
    // Without "=" the whole piece is the name and the value is empty.
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    if (name.size() > kMaxNameBytes * 3) return false;  // even fully escaped it would be too long
    std::string decoded = Decode(name);
    if (decoded.size() > kMaxNameBytes) return false;
    fields_.emplace_back(std::move(decoded), eq == std::string_view::npos ? "" : Decode(piece.substr(eq + 1)));
  }
  return true;
}

std::optional<std::string> Params::Get(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (n == name) return v;
  return std::nullopt;
}

}  // namespace csserver

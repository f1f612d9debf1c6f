// Query strings and URL-encoded form bodies as the service reads them: ordered (name, value)
// pairs, percent-decoded, with limits on their number and size so a request cannot make the
// service keep much of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace csserver {

class Params {
 public:
  static constexpr size_t kMaxFields = 32;
  static constexpr size_t kMaxNameBytes = 64;

  // False when the text holds more fields or longer names than allowed; the fields read so far
  // are kept. Empty pieces ("a=1&&b=2") are skipped.
  bool Parse(std::string_view text);

  // The first value of `name`.
  std::optional<std::string> Get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  void Add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Percent-decoding with "+" as a space; a "%" without two hex digits stays as it is.
std::string Decode(std::string_view text);

}  // namespace csserver

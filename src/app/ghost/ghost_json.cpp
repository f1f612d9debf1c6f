/*
 * Converts a ghost record to JSON text and back, keeping float positions exact. Dump writes the
 * text directly, with Float choosing the shortest digits that read back to the same value. Read
 * parses through Builder into a JSON tree, then checks members one by one with Int32, Byte and
 * Sample, stopping at the first problem with a message that names it.
 */
#include "app/ghost/ghost_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/format.h"

namespace ghostjson {

namespace {

using Json = nlohmann::json;

std::string Float(float v) {
  // JSON readers take "-0" for the integer 0 and lose the sign; "-0.0" keeps it.
  if (v == 0 && std::signbit(v)) return "-0.0";
  // to_chars writes the shortest text that reads back to the same float, 0.1f as "0.1", which fits
  // well within 32 characters. It adds no terminator, so the length comes from res.ptr.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Builds the document as nlohmann's own parser would, except that every float is read as a
// single-precision value from its text: a double read first and narrowed afterwards could land
// one step off the float the text was written from.
struct Builder : nlohmann::json_sax<Json> {
  Json root;
  // The containers still being filled, innermost last. The pointers stay valid because only the
  // innermost one grows; its parent gets no new element until it is closed.
  std::vector<Json*> open;
  std::string pendingKey;
  std::string error;

  // Stores a value where the parse stands: as the root, at the end of the open array, or under
  // pendingKey in the open object. Returns its final place, which start_object and start_array
  // push onto `open`. A repeated key overwrites the earlier value.
  Json* put(Json v) {
    if (open.empty()) {
      root = std::move(v);
      return &root;
    }
    Json& top = *open.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    Json& slot = top[pendingKey];
    slot = std::move(v);
    return &slot;
  }
  bool null() override { put(nullptr); return true; }
  bool boolean(bool v) override { put(v); return true; }
  bool number_integer(number_integer_t v) override { put(v); return true; }
  bool number_unsigned(number_unsigned_t v) override { put(v); return true; }
  // Ignores the parser's double and reads the text again as a float. Widening that to double is
  // exact, so the cast back in Sample gives the same float. Text beyond float range, such as 1e39,
  // becomes infinity, which Sample refuses.
  bool number_float(number_float_t, const string_t& s) override {
    put(static_cast<double>(std::strtof(s.c_str(), nullptr)));
    return true;
  }
  bool string(string_t& v) override { put(v); return true; }
  bool binary(binary_t&) override { put(nullptr); return true; }
  bool start_object(std::size_t) override { open.push_back(put(Json::object())); return true; }
  bool key(string_t& k) override { pendingKey = k; return true; }
  bool end_object() override { open.pop_back(); return true; }
  bool start_array(std::size_t) override { open.push_back(put(Json::array())); return true; }
  bool end_array() override { open.pop_back(); return true; }
  // Returning false ends the parse; the message is kept for Read to report.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }
};

// The value of a whole JSON number, or false when it is none or beyond long long.
bool Whole(const Json& v, long long& out) {
  // Tested first because is_number_integer is also true for unsigned values, and reading one above
  // the long long maximum as signed would turn it negative.
  if (v.is_number_unsigned()) {
    if (v.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    out = static_cast<long long>(v.get<unsigned long long>());
    return true;
  }
  if (!v.is_number_integer()) return false;
  out = v.get<long long>();
  return true;
}

// Looks the member up with contains first, as at() throws on a missing key. 2147483647 passes;
// 2147483648 is refused, and so is 7.0, because it was parsed as a float. `out` is written only on
// success.
bool Int32(const Json& j, const char* name, std::int32_t& out, std::string& error) {
  long long x = 0;
  if (!j.contains(name) || !Whole(j.at(name), x) || x < std::numeric_limits<std::int32_t>::min() ||
      x > std::numeric_limits<std::int32_t>::max()) {
    error = std::string("\"") + name + "\" must be a whole number within int32";
    return false;
  }
  out = static_cast<std::int32_t>(x);
  return true;
}

bool Byte(const Json& v, const std::string& what, std::uint8_t& out, std::string& error) {
  long long x = 0;
  if (!Whole(v, x) || x < 0 || x > 255) {
    error = what + " must be a whole number 0 to 255";
    return false;
  }
  out = static_cast<std::uint8_t>(x);
  return true;
}

// Fills `s` from element `i`, which otherwise serves only the messages. Each member is required
// and unknown ones are refused. After a failure `s` may be partly filled.
bool Sample(const Json& j, std::size_t i, ghostrec::Sample& s, std::string& error) {
  const std::string at = "samples[" + std::to_string(i) + "]";
  if (!j.is_object()) {
    error = at + " must be an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "smoke" && it.key() != "brakeLight" && it.key() != "dt" && it.key() != "pos" && it.key() != "rot") {
      error = at + " has an unknown member \"" + it.key() + "\"";
      return false;
    }
  for (const char* flag : {"smoke", "brakeLight"})
    if (!j.contains(flag) || !j.at(flag).is_boolean()) {
      error = at + "." + flag + " must be true or false";
      return false;
    }
  s.smoke = j.at("smoke").get<bool>();
  s.brakeLight = j.at("brakeLight").get<bool>();
  // A missing dt is passed on as JSON null, which Byte refuses with the same message as a wrong
  // value.
  if (!Byte(j.contains("dt") ? j.at("dt") : Json(), at + ".dt", s.dt, error)) return false;
  if (!j.contains("pos") || !j.at("pos").is_array() || j.at("pos").size() != 3) {
    error = at + ".pos must be three numbers";
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    const Json& v = j.at("pos")[k];
    if (!v.is_number()) {
      error = at + ".pos must be three numbers";
      return false;
    }
    // Whole numbers are rounded once, from their exact value; floats were read as floats.
    long long whole = 0;
    // A whole number too large for long long, such as 9223372036854775808, is set to infinity so
    // that the finite check below rejects it.
    s.pos[k] = v.is_number_float() ? static_cast<float>(v.get<double>())
               : Whole(v, whole)    ? static_cast<float>(whole)
                                    : std::numeric_limits<float>::infinity();
    if (!std::isfinite(s.pos[k])) {
      error = at + ".pos[" + std::to_string(k) + "] is not a finite float";
      return false;
    }
  }
  if (!j.contains("rot") || !j.at("rot").is_array() || j.at("rot").size() != 3) {
    error = at + ".rot must be three bytes";
    return false;
  }
  for (int k = 0; k < 3; ++k)
    if (!Byte(j.at("rot")[k], at + ".rot[" + std::to_string(k) + "]", s.rot[k], error)) return false;
  return true;
}

}  // namespace

// The byte counts come from `info` and describe the binary form the record was decoded from; Read
// does not need them.
std::string Dump(const ghostrec::Record& r, const ghostrec::DecodeInfo& info) {
  std::string out;
  // Only an estimate to save reallocations; the string still grows if names or numbers run longer.
  out.reserve(200 + r.samples.size() * 110);
  out += "{\"score\": " + std::to_string(r.score) + ", \"name\": " + engine::JsonQuoted(r.name) +
         ", \"side\": " + std::to_string(r.side) + ", \"car\": " + std::to_string(r.car) +
         ", \"wheel\": " + std::to_string(r.wheel) + ", \"paint\": " + std::to_string(r.paint) +
         ", \"headerBytes\": " + std::to_string(info.headerBytes) +
         ", \"sampleCount\": " + std::to_string(r.samples.size()) +
         ", \"trailingBytes\": " + std::to_string(info.trailingBytes) + ", \"samples\": [";
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    const ghostrec::Sample& s = r.samples[i];
    if (i) out += ", ";
    out += "{\"smoke\": ";
    out += s.smoke ? "true" : "false";
    out += ", \"brakeLight\": ";
    out += s.brakeLight ? "true" : "false";
    out += ", \"dt\": " + std::to_string(s.dt) + ", \"pos\": [" + Float(s.pos[0]) + ", " + Float(s.pos[1]) + ", " +
           Float(s.pos[2]) + "], \"rot\": [" + std::to_string(s.rot[0]) + ", " + std::to_string(s.rot[1]) + ", " +
           std::to_string(s.rot[2]) + "]}";
  }
  out += "]}";
  return out;
}

// Clears `out` first and fills it as the checks pass, so after false it may hold part of a record
// and should not be used.
bool Read(const std::string& text, ghostrec::Record& out, std::string& error) {
  out = ghostrec::Record{};
  Builder b;
  if (!Json::sax_parse(text, &b)) {
    error = "not JSON: " + b.error;
    return false;
  }
  const Json& j = b.root;
  if (!j.is_object()) {
    error = "the record must be a JSON object";
    return false;
  }
  // headerBytes, sampleCount and trailingBytes are accepted so that Dump's own output reads back,
  // but their values are ignored: the number of samples is the length of the array.
  static const char* kKnown[] = {"score", "name", "side", "car", "wheel", "paint", "headerBytes", "sampleCount", "trailingBytes", "samples"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : kKnown) known |= it.key() == k;
    if (!known) {
      error = "unknown member \"" + it.key() + "\"";
      return false;
    }
  }
  if (!Int32(j, "score", out.score, error) || !Int32(j, "side", out.side, error) || !Int32(j, "car", out.car, error) ||
      !Int32(j, "wheel", out.wheel, error) || !Int32(j, "paint", out.paint, error))
    return false;
  if (!j.contains("name") || !j.at("name").is_string()) {
    error = "\"name\" must be a string";
    return false;
  }
  out.name = j.at("name").get<std::string>();
  if (!j.contains("samples") || !j.at("samples").is_array()) {
    error = "\"samples\" must be an array";
    return false;
  }
  const Json& samples = j.at("samples");
  out.samples.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (!Sample(samples[i], i, out.samples[i], error)) return false;
  return true;
}

}  // namespace ghostjson
